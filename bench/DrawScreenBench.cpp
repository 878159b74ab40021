#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "mainwindow/MainWindow.h"
#include "platform/ExecutableDirectory.h"
#include "ui/ApplicationFont.h"

namespace {

// The machine picture with all 8192 cells of the 128 x 64 view lit, drawn into the
// screen texture at the window's initial size. Needs an X display (xvfb-run -a).
void drawScreenAllCellsLit(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X display");
        return;
    }
    if (!applicationFont) {
        applicationFont = new sf::Font();
        applicationFont->loadFromFile(Platform::executableDirectory() + "/resources/luximb.ttf");
    }
    MainWindow window;
    const std::vector<std::uint8_t> cells(49152, 1);
    for (auto _ : state)
        window.drawScreen(cells.data(), 128, 64);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 128 * 64);
}
BENCHMARK(drawScreenAllCellsLit)->Unit(benchmark::kMicrosecond);

} // namespace
