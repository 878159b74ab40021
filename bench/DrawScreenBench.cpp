#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "mainwindow/MainWindow.h"

namespace {

// The machine picture with all 8192 cells of the 128 x 64 view lit, drawn into the
// screen texture at the window's initial size. Needs an X display (xvfb-run -a).
void drawScreenAllCellsLit(benchmark::State& state)
{
    if (!haveDisplay(state) || !useApplicationFont(state))
        return;
    auto session = std::make_unique<Session>();
    MainWindow window(*session);
    const std::vector<std::uint8_t> cells(49152, 1);
    for (auto _ : state)
        window.drawScreen(cells.data(), 128, 64);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 128 * 64);
}
BENCHMARK(drawScreenAllCellsLit)->Unit(benchmark::kMicrosecond);

} // namespace
