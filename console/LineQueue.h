#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Lines read on a thread of their own, handed to the main loop, which takes them between its
// passes: the window never waits for the input. From a terminal the lines are edited with
// GNU readline (keys, history) and its prompt shows again once the main loop has carried out
// the line before, so that the command's output comes before it.
class LineQueue {
public:
    // Starts reading `in` (which must outlive the process's use of it) line by line, a few
    // lines ahead of the main loop and each at most maxLineLength long; what is announced
    // goes to `out`.
    LineQueue(std::istream& in, std::ostream& out);
    // Starts reading the terminal `in` with line editing and history, writing `prompt` and the
    // edited line to `out`. One such queue at a time: readline's state is the process's.
    LineQueue(std::FILE* in, std::FILE* out, const std::string& prompt);
    // Stops reading (a stream's reader at its next line) and gives a terminal its modes back.
    ~LineQueue();

    LineQueue(const LineQueue&) = delete;
    LineQueue& operator=(const LineQueue&) = delete;

    // The next line read, if one is waiting.
    std::optional<std::string> take();
    // The lines taken so far have been carried out: a terminal shows its prompt again.
    void carriedOut();
    // True once the input has ended and every line was taken.
    bool ended();
    // Why a stream's input ended early (a line longer than maxLineLength), once; "" when
    // it did not, or was told already.
    std::string takeProblem();
    // Shows `text` (whole lines) that comes unasked, such as where a playing machine stopped:
    // on a terminal above the prompt and the line being typed, which are shown again under it.
    void announce(const std::string& text);

private:
    // Shared with the reading thread; a stream's may outlive the queue (a read cannot be cut short).
    struct Shared {
        std::mutex mutex;
        std::condition_variable carried; // a reader waits on it: a terminal's for its line's end, a stream's for room for its next line
        std::deque<std::string> lines;
        std::string announced; // for a terminal's reader to show above its prompt
        std::string problem;   // why a stream's input ended early
        std::size_t unfinished = 0; // a terminal's lines given and not yet carried out
        bool ended = false;
        bool stopping = false; // the queue is going: a terminal's reader ends
    };
    // Reads the terminal until its end or until the queue stops it.
    static void readTerminal(Shared& state, std::FILE* in, std::FILE* out, const std::string& prompt);

    std::shared_ptr<Shared> shared;
    std::ostream* streamOut = nullptr; // a stream's queue: where announcements go
    std::FILE* terminalOut = nullptr;  // a terminal's: where they go once its reader has ended
    std::thread terminalReader; // joined by the destructor
};
