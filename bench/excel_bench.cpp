// The workbook engine on a 50,000-row translation workbook: reading every displayed text, and
// opening, changing one column and saving.

#include "workbook_generator.h"

#include "excel/Workbook.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string& BenchWorkbook() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "tq_bench_translation.xlsx").string();
        if (!GenerateTranslationWorkbook(p, 50000)) std::abort();
        return p;
    }();
    return path;
}

void BM_ReadEveryDisplayedText(benchmark::State& state) {
    const std::string& path = BenchWorkbook();
    for (auto _ : state) {
        CWorkbook book;
        if (!book.Open(path)) state.SkipWithError("open failed");
        const CWorksheet& sheet = *book.GetWorksheet(1);
        CRangeRef used = sheet.GetUsedRange();
        std::size_t bytes = 0;
        std::vector<std::string> texts;
        for (int row = 1; row <= used.iLastRow; ++row) {
            sheet.GetRowTexts(row, 1, used.iLastCol, texts);
            for (const std::string& text : texts) bytes += text.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadEveryDisplayedText)->Unit(benchmark::kMillisecond);

void BM_OpenChangeColumnSave(benchmark::State& state) {
    const std::string& path = BenchWorkbook();
    const std::string out = (std::filesystem::temp_directory_path() / "tq_bench_changed.xlsx").string();
    for (auto _ : state) {
        CWorkbook book;
        if (!book.Open(path)) state.SkipWithError("open failed");
        CWorksheet& sheet = *book.GetWorksheet(1);
        for (int row = 2; row <= sheet.GetLastRow(); ++row)
            sheet.SetValue(row, 3, CCellValue::Text("changed " + std::to_string(row)));
        if (!book.SaveAs(out)) state.SkipWithError("save failed");
    }
    std::filesystem::remove(out);
}
BENCHMARK(BM_OpenChangeColumnSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
