#include <benchmark/benchmark.h>

#include "console/Console.h"
#include "vm/Profile.h"

#include <cstdio>
#include <string>

#include <unistd.h>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// ALU words and a decimal store in a loop: registers and memory change every pass.
const std::vector<std::uint8_t> aluLoop = {0x60, 0x01, 0x71, 0x03, 0x82, 0x14, 0xA3, 0x00,
                                           0xF2, 0x33, 0x83, 0x20, 0x12, 0x02};

std::unique_ptr<Session> sessionAt(std::uint32_t perFrame)
{
    auto session = std::make_unique<Session>();
    session->fixSeed(1);
    session->loadProgram(aluLoop);
    session->chooseProfile(*Chip8::findProfile("modernChip8"), Session::Keep::ThisRun);
    session->setSpeed(perFrame, Session::Keep::ThisRun);
    return session;
}

// 1,000,000 instructions (100 frames of 10,000): 0 by the machine's runFrame alone, 1 by a
// script's `run 100` through the console and the session.
void scriptRun(benchmark::State& state)
{
    const std::unique_ptr<Session> session = sessionAt(10000);
    std::ostringstream out;
    Console console(*session, out);
    const ParsedConsoleLine run = Console::parse("run 100");
    session->machine.status = Chip8::Running;
    for (auto _ : state) {
        if (state.range(0))
            console.execute(*run.command);
        else
            for (int frame = 0; frame < 100; ++frame)
                session->machine.runFrame();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000000);
}
BENCHMARK(scriptRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One second of play (60 frames) at 1,000 instructions a frame, written to a trace file.
void traceSecond(benchmark::State& state)
{
    const std::unique_ptr<Session> session = sessionAt(1000);
    std::ostringstream out;
    Console console(*session, out);
    const std::string path = "/tmp/chip8vm-bench-trace-" + std::to_string(::getpid()) + ".txt";
    if (!console.tracer.open(path)) {
        state.SkipWithError("cannot write the trace file");
        return;
    }
    const ParsedConsoleLine run = Console::parse("run 60");
    for (auto _ : state)
        console.execute(*run.command);
    const bool written = static_cast<bool>(console.tracer.close());
    std::remove(path.c_str());
    if (!written)
        state.SkipWithError("the trace could not be written");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 60000);
}
BENCHMARK(traceSecond)->Unit(benchmark::kMillisecond);

} // namespace
