// The parts of reading a workbook, below the engine's public face: how long unpacking one part
// alone takes, to set against reading the whole file (excel_bench). The only benchmark that
// reaches inside the engine.

#include "workbook_generator.h"

#include "excel/xlsx/PackageSource.h"
#include "platform/Path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Unpacking one part alone, as reading it does (pieces handed over from a second thread).
void UnpackPart(benchmark::State& state, const char* szPart) {
    std::string bytes;
    if (!ReadWholeFile(BenchWorkbook(), bytes)) std::abort();
    CPackageSource package;
    if (!package.Open(bytes)) std::abort();
    for (auto _ : state) {
        std::size_t size = 0;
        auto count = [&](std::string_view piece) {
            size += piece.size();
            return true;
        };
        if (!package.ReadChunks(szPart, 0, count, "")) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(size);
    }
}
void BM_UnpackSheetPart(benchmark::State& state) {
    UnpackPart(state, "xl/worksheets/sheet1.xml");
}
BENCHMARK(BM_UnpackSheetPart)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_UnpackSharedStrings(benchmark::State& state) {
    UnpackPart(state, "xl/sharedStrings.xml");
}
BENCHMARK(BM_UnpackSharedStrings)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
