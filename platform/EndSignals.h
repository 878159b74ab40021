#pragma once

namespace Platform {

// While it lives, SIGTERM, SIGINT and SIGHUP no longer end the process where it stands (an
// instruction trace half written, a terminal left in raw mode): they are only noted, for the
// main loop to end the program as the user's own quit does. A second signal of the same kind
// ends the process at once, for a loop that no longer answers.
class EndSignals {
public:
    EndSignals();
    // Puts back what the signals did before.
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The signal that asked the program to end, or 0 when none came.
    int received() const;
};

} // namespace Platform
