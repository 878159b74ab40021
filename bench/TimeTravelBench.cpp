#include <benchmark/benchmark.h>

#include "debugger/WriteProbe.h"
#include "session/Session.h"
#include "session/SessionInternals.h"
#include "vm/Profile.h"

#include <limits>
#include <memory>
#include <vector>

namespace {

// Random sprites and registers every loop, a draw every few instructions: V0 to V2 change all
// the time, V3 to VF and most of memory never do.
const std::vector<std::uint8_t> randomDrawer = {0xC0, 0x3F, 0xC1, 0x1F, 0xC2, 0xFF, 0xA0, 0x00, 0xD0, 0x15, 0x12, 0x00};

// A session paused after 60 s (3,600 frames) of native frames of 1,000 instructions.
std::unique_ptr<Session> sixtySeconds()
{
    auto session = std::make_unique<Session>();
    session->overrides.profile = &Chip8::nativeProfile;
    session->overrides.instructionsPerFrame = 1000;
    session->fixSeed(1);
    session->loadProgram(randomDrawer);
    session->play();
    for (int frame = 0; frame < 3600; ++frame)
        session->runFrame();
    session->pause();
    return session;
}

void backToTheEnd(Session& session)
{
    SessionInternals::history(session).stepForward(SessionInternals::machine(session),
                                                   std::numeric_limits<std::uint64_t>::max());
}

// reverse-continue over the whole history with a breakpoint that nothing meets, alone (0) and
// with a write watchpoint on bytes never written (1), which has every instruction's memory
// worked out as a forward run with it does: every instruction of the 60 s is replayed and
// checked, and the machine ends at the oldest point.
void reverseContinueWholeHistory(benchmark::State& state)
{
    const auto session = sixtySeconds();
    session->debugger.breakpoints.addBreakpoint(0x300);
    if (state.range(0))
        session->debugger.breakpoints.addMemoryWatch(0xE00, 0xE0F, false, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(session->reverseContinue());
        state.PauseTiming();
        backToTheEnd(*session);
        state.ResumeTiming();
    }
    state.counters["framesHeld"] = static_cast<double>(session->history().framesHeld());
    state.counters["MiB"] = static_cast<double>(session->history().bytesUsed()) / (1 << 20);
}
BENCHMARK(reverseContinueWholeHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// last-write of a register written a few instructions ago (the common question), and of one
// never written (the whole history replayed).
void lastWrite(benchmark::State& state)
{
    const auto session = sixtySeconds();
    WriteTarget target;
    target.which = state.range(0) ? Register{0xE} : Register{0x1};
    for (auto _ : state) {
        WriteProbe probe(target, session->machine());
        benchmark::DoNotOptimize(session->findBack(probe, false));
    }
}
BENCHMARK(lastWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
