#include "console/LineQueue.h"

#include "console/LineReading.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <ostream>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <readline/history.h>
#include <readline/readline.h>

namespace {

// Lines a stream's reader reads ahead of the main loop: some, so that a pass carries out
// several, and few, so that at most a megabyte is held.
constexpr std::size_t maxHeldLines = 16;

// The terminal's modes before readline changed them, put back by a signal that ends the
// process while a line is edited (readline's own handlers are off: they would only act
// inside its calls). A signal the program already handles itself (the window ends its loop
// on one, and the destructor puts the modes back) is left to it.
int terminalFd = -1;
termios terminalModes{};
const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previousActions[std::size(endingSignals)];
bool handled[std::size(endingSignals)]; // the queue's handler is installed for this signal

extern "C" void restoreTerminalAndEnd(int signal)
{
    tcsetattr(terminalFd, TCSANOW, &terminalModes);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

LineQueue::LineQueue(std::istream& in, std::ostream& out) : shared(std::make_shared<Shared>()), streamOut(&out)
{
    // A few lines are held at most: input that comes faster than it is carried out waits
    // where it is.
    std::thread([state = shared, &in] {
        std::string line;
        for (int number = 1;; ++number) {
            const LineRead read = readBoundedLine(in, line);
            std::unique_lock<std::mutex> lock(state->mutex);
            if (read == LineRead::TooLong)
                state->problem = lineTooLongMessage(number) + "; the console reads no further";
            if (read != LineRead::Line || state->stopping)
                break;
            state->lines.push_back(std::move(line));
            state->carried.wait(lock, [&state] { return state->lines.size() < maxHeldLines || state->stopping; });
        }
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->ended = true;
    }).detach();
}

LineQueue::LineQueue(std::FILE* in, std::FILE* out, const std::string& prompt)
    : shared(std::make_shared<Shared>()), terminalOut(out)
{
    terminalFd = fileno(in);
    tcgetattr(terminalFd, &terminalModes);
    struct sigaction action {};
    action.sa_handler = restoreTerminalAndEnd;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
        sigaction(endingSignals[i], nullptr, &previousActions[i]);
        handled[i] = previousActions[i].sa_handler == SIG_DFL;
        if (handled[i])
            sigaction(endingSignals[i], &action, nullptr);
    }
    terminalReader = std::thread([state = shared, in, out, prompt] { readTerminal(*state, in, out, prompt); });
}

LineQueue::~LineQueue()
{
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->stopping = true;
    }
    shared->carried.notify_all();
    if (!terminalReader.joinable())
        return;
    terminalReader.join();
    tcsetattr(terminalFd, TCSANOW, &terminalModes);
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        if (handled[i])
            sigaction(endingSignals[i], &previousActions[i], nullptr);
}

void LineQueue::readTerminal(Shared& state, std::FILE* in, std::FILE* out, const std::string& prompt)
{
    // readline calls back a plain function: the state goes to it through here.
    static Shared* current;
    current = &state;
    rl_instream = in;
    rl_outstream = out;
    rl_catch_signals = 0;
    rl_catch_sigwinch = 0;
    bool promptShown = true;
    rl_callback_handler_install(prompt.c_str(), [](char* text) {
        Shared& s = *current;
        std::unique_lock<std::mutex> lock(s.mutex);
        if (!text) {
            s.ended = true; // end of input: the console is done, the window goes on
            rl_callback_handler_remove();
            return;
        }
        if (*text)
            add_history(text);
        s.lines.emplace_back(text);
        std::free(text);
        ++s.unfinished;
        // readline shows the prompt as soon as this returns: after the command's output.
        s.carried.wait(lock, [&s] { return s.unfinished == 0 || s.stopping; });
        if (s.stopping)
            rl_callback_handler_remove();
    });
    for (;;) {
        std::string announced;
        {
            const std::lock_guard<std::mutex> lock(state.mutex);
            if (state.ended || state.stopping) {
                promptShown = !state.lines.empty() || state.ended || state.unfinished == 0;
                break;
            }
            announced.swap(state.announced);
        }
        if (!announced.empty()) {
            // Over the prompt and the line so far, which come back under the text as they were.
            rl_clear_visible_line();
            std::fputs(announced.c_str(), out);
            rl_on_new_line();
            rl_redisplay();
            std::fflush(out);
        }
        pollfd ready{fileno(in), POLLIN, 0};
        const int polled = poll(&ready, 1, 50);
        if (polled > 0) {
            rl_callback_read_char();
        } else if (polled < 0 && errno != EINTR) {
            const std::lock_guard<std::mutex> lock(state.mutex);
            state.ended = true;
        }
    }
    rl_callback_handler_remove();
    if (promptShown)
        std::fputs("\n", out); // the shell's prompt starts on a line of its own
    std::fflush(out);
}

std::optional<std::string> LineQueue::take()
{
    std::string line;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        if (shared->lines.empty())
            return std::nullopt;
        line = std::move(shared->lines.front());
        shared->lines.pop_front();
    }
    if (streamOut)
        shared->carried.notify_all(); // a stream's reader goes on to the next line
    return line;
}

std::string LineQueue::takeProblem()
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    std::string problem;
    problem.swap(shared->problem);
    return problem;
}

void LineQueue::carriedOut()
{
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        if (!shared->lines.empty())
            return;
        shared->unfinished = 0;
    }
    shared->carried.notify_all();
}

void LineQueue::announce(const std::string& text)
{
    if (streamOut) {
        *streamOut << text << std::flush;
        return;
    }
    const std::lock_guard<std::mutex> lock(shared->mutex);
    if (!shared->ended && !shared->stopping) {
        shared->announced += text; // the reader shows it between two keys
        return;
    }
    std::fputs(text.c_str(), terminalOut);
    std::fflush(terminalOut);
}

bool LineQueue::ended()
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->ended && shared->lines.empty();
}
