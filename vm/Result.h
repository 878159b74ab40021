#pragma once

#include <string>
#include <utility>

namespace Chip8 {

// What an operation that can fail gives back: success, or a failure with the message for the
// user. The class is [[nodiscard]], so every function returning one makes the compiler warn
// wherever a caller drops it: an error nobody looks at is a fault.
class [[nodiscard]] Result {
public:
    // Success.
    Result() = default;
    // A failure told by `message`.
    static Result failure(std::string message)
    {
        Result result;
        result.failed = true;
        result.text = std::move(message);
        return result;
    }

    // True on success.
    explicit operator bool() const { return !failed; }
    // Why it failed; "" on success.
    const std::string& message() const { return text; }

private:
    std::string text;
    bool failed = false;
};

} // namespace Chip8
