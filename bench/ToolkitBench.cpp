#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "ui/Label.h"

#include <SFML/Graphics/RenderTexture.hpp>

#include <memory>
#include <string>

namespace
{
// The two labels of the "VM" tab that pull their text every frame, placed as the side panel places them.
struct VmTabLabels
{
    UI::Label status{[] { return std::string("Mode: Chip8\nStatus: Running\nSpeed: 1000 Hz"); }};
    UI::Label delayTimer{[] { return std::string("Delay timer:\n0(1/60th s)"); }};

    VmTabLabels()
    {
        status.minimumSize = {0, 100};
        status.setBounds({985, 80}, {290, 100});
        delayTimer.setBounds({985, 420}, {290, 40});
    }
};

// One frame's worth of the labels: fetch, re-wrap and draw both.
void vmTabLabelsFrame(benchmark::State& state)
{
    if (!useApplicationFont(state))
        return;
    sf::RenderTexture target;
    if (!target.create(1280, 720))
    {
        state.SkipWithError("no render texture (run under a display, e.g. xvfb-run -a)");
        return;
    }
    VmTabLabels labels;
    for (auto _ : state)
    {
        labels.status.draw(target);
        labels.delayTimer.draw(target);
    }
    // Let the GL work queued by the draws finish outside the timing.
    target.display();
}
BENCHMARK(vmTabLabelsFrame)->Unit(benchmark::kMicrosecond);

// The same without the graphics: fetching and re-wrapping only.
void vmTabLabelsRewrap(benchmark::State& state)
{
    if (!useApplicationFont(state))
        return;
    VmTabLabels labels;
    for (auto _ : state)
    {
        for (UI::Label* label : {&labels.status, &labels.delayTimer})
        {
            label->text = label->textSource();
            label->rebuildLines();
        }
        benchmark::DoNotOptimize(labels.status.lines.data());
    }
}
BENCHMARK(vmTabLabelsRewrap)->Unit(benchmark::kMicrosecond);
}  // namespace
