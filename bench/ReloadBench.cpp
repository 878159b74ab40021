#include <benchmark/benchmark.h>

#include "bench/LargeSource.h"
#include "platform/FileWatcher.h"
#include "session/Session.h"
#include "vm/Profile.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <stdlib.h>

namespace {

// The large source saved in a scratch folder, and a session running it on XO-CHIP (its program
// is 53 KB), as the window's would after loading it.
class SavedSource {
public:
    explicit SavedSource(benchmark::State& state)
    {
        char pattern[] = "/tmp/chip8vm-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            state.SkipWithError("no scratch folder");
            return;
        }
        folder = pattern;
        path = folder + "/large.8o";
        save();
        session.overrides.profile = Chip8::findProfile("xochip");
        session.onMessage = [this](Session::MessageKind, const std::string& text) { said = text; };
        if (!session.openProgramFile(path))
            state.SkipWithError(said.c_str());
    }
    ~SavedSource()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes the source over the file, as an editor's save in place does.
    void save() { std::ofstream(path, std::ios::binary) << source; }

    // The program assembled again and its first frame run; false (the benchmark skipped) on a fault.
    bool reloadAndRun(benchmark::State& state)
    {
        if (!session.reload() || !session.runFrame()) {
            state.SkipWithError(said.c_str());
            return false;
        }
        return true;
    }

    const std::string source = LargeSource::largeSource();
    std::string folder;
    std::string path;
    Session session;
    std::string said;
};

// What a reload costs once the save is known: the source read and assembled again, the
// program loaded on the same setup, and its first frame run.
void reloadLargeSource(benchmark::State& state)
{
    SavedSource saved(state);
    for (auto _ : state)
        if (!saved.reloadAndRun(state))
            return;
    state.counters["source_KB"] = static_cast<double>(saved.source.size()) / 1000;
}
BENCHMARK(reloadLargeSource)->Unit(benchmark::kMillisecond);

// The whole way from a save (the file written and closed) to the new program's first frame:
// inotify, the watcher's quiet time (the argument, in ms: 0, and the window's), the reload and
// a frame. The watcher is polled every 0.2 ms here; the window polls it once a pass, which
// adds up to one frame (16.7 ms) to these.
void saveToFirstFrame(benchmark::State& state)
{
    SavedSource saved(state);
    Platform::FileWatcher watcher;
    watcher.quiet = std::chrono::milliseconds(state.range(0));
    if (!watcher.watch(saved.path)) {
        state.SkipWithError("cannot watch the source");
        return;
    }
    double toldSeconds = 0;
    for (auto _ : state) {
        saved.save();
        const auto savedAt = std::chrono::steady_clock::now();
        const auto giveUp = savedAt + std::chrono::seconds(5);
        while (!watcher.poll()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                state.SkipWithError("the save was not told within 5 s");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const auto toldAt = std::chrono::steady_clock::now();
        if (!saved.reloadAndRun(state))
            return;
        const auto ranAt = std::chrono::steady_clock::now();
        toldSeconds += std::chrono::duration<double>(toldAt - savedAt).count();
        state.SetIterationTime(std::chrono::duration<double>(ranAt - savedAt).count());
    }
    state.counters["told_ms"] = toldSeconds * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(saveToFirstFrame)
    ->Arg(0)
    ->Arg(Platform::FileWatcher().quiet.count())
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

} // namespace
