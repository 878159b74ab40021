#pragma once

#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Lines read from a stream on a thread of their own, handed to the main loop, which takes
// them between its passes: the window never waits for the terminal.
class LineQueue {
public:
    // Starts reading `in` (which must outlive the process's use of it) line by line.
    explicit LineQueue(std::istream& in);

    LineQueue(const LineQueue&) = delete;
    LineQueue& operator=(const LineQueue&) = delete;

    // The next line read, if one is waiting.
    std::optional<std::string> take();
    // True once the stream has ended and every line was taken.
    bool ended();

private:
    // Shared with the reading thread, which may outlive the queue: a read cannot be cut short.
    struct Shared {
        std::mutex mutex;
        std::deque<std::string> lines;
        bool ended = false;
    };
    std::shared_ptr<Shared> shared;
};
