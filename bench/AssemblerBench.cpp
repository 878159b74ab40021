/*
 * Times the assembler on one large generated source, built once before the timed loop, and reports
 * throughput in source bytes with the source and program sizes as counters.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "assembler/Assembler.h"
#include "bench/LargeSource.h"

namespace {

// Assembling the large source whole: text to bytes and debug information.
void assembleLargeSource(benchmark::State& state)
{
    const std::string source = LargeSource::largeSource();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Assembler::Result result = Assembler::assemble(source, "large.8o");
        // A fault ends the benchmark as skipped with the assembler's own message, so a failed run
        // gives no timing.
        if (!result) {
            state.SkipWithError(result.fault().text().c_str());
            return;
        }
        bytes = result.program().bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
    state.counters["source_KB"] = static_cast<double>(source.size()) / 1000;
    state.counters["program_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(assembleLargeSource)->Unit(benchmark::kMillisecond);

} // namespace
