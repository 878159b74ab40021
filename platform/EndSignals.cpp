/*
 * Notes ending signals in one file-wide flag that the handler sets and received() reads.
 */
#include "platform/EndSignals.h"

#include <csignal>
#include <iterator>

namespace Platform {

namespace {

const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Shared by the whole process, so only one EndSignals may live at a time; a second would save the
// first one's handler here.
struct sigaction previousActions[std::size(endingSignals)];
volatile std::sig_atomic_t endSignal = 0;

extern "C" void noteEndSignal(int signal)
{
    endSignal = signal;
}

} // namespace

EndSignals::EndSignals()
{
    // Cleared before the handlers go in, so a signal arriving during the loop is kept.
    endSignal = 0;
    struct sigaction action {};
    action.sa_handler = noteEndSignal;
    action.sa_flags = SA_RESETHAND; // the second one is not caught
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &action, &previousActions[i]);
}

EndSignals::~EndSignals()
{
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &previousActions[i], nullptr);
}

int EndSignals::received() const
{
    return endSignal;
}

} // namespace Platform
