// The workbook engine on a 50,000-row translation workbook, as .xlsx (/0) and as .xls (/1) side
// by side: reading every displayed text, opening, changing one column and saving, and saving a
// workbook held in memory; then the parts of reading .xlsx one by one (unpacking the two large
// parts, opening, taking the texts of an open workbook), to see where the time goes.

#include "workbook_generator.h"

#include "excel/Workbook.h"
#include "platform/Path.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The same workbook as .xls, written once from the .xlsx.
const std::string& BenchWorkbookXls() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "tq_bench_translation.xls").string();
        CWorkbook book;
        if (!book.Open(BenchWorkbook()) || !book.SaveAs(p)) std::abort();
        return p;
    }();
    return path;
}

// The bench workbook in the format the benchmark's argument names: 0 .xlsx, 1 .xls.
const std::string& BenchWorkbookIn(const benchmark::State& state) {
    return state.range(0) == 0 ? BenchWorkbook() : BenchWorkbookXls();
}
std::string ScratchFileIn(const benchmark::State& state, const char* szName) {
    return (std::filesystem::temp_directory_path() /
            (std::string(szName) + (state.range(0) == 0 ? ".xlsx" : ".xls")))
        .string();
}

std::size_t ReadRowTexts(const CWorksheet& sheet) {
    CRangeRef used = sheet.GetUsedRange();
    std::size_t bytes = 0;
    std::vector<std::string> texts;
    for (int row = 1; row <= used.iLastRow; ++row) {
        sheet.GetRowTexts(row, 1, used.iLastCol, texts);
        for (const std::string& text : texts) bytes += text.size();
    }
    return bytes;
}

void BM_ReadEveryDisplayedText(benchmark::State& state) {
    const std::string& path = BenchWorkbookIn(state);
    for (auto _ : state) {
        CWorkbook book;
        if (!book.Open(path)) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(ReadRowTexts(*book.GetWorksheet(1)));
    }
}
BENCHMARK(BM_ReadEveryDisplayedText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenChangeColumnSave(benchmark::State& state) {
    const std::string& path = BenchWorkbookIn(state);
    const std::string out = ScratchFileIn(state, "tq_bench_changed");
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
BENCHMARK(BM_OpenChangeColumnSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing alone: a workbook read from .xlsx saved as a new file of either format.
void BM_SaveAs(benchmark::State& state) {
    CWorkbook book;
    if (!book.Open(BenchWorkbook())) std::abort();
    const std::string out = ScratchFileIn(state, "tq_bench_saved");
    for (auto _ : state)
        if (!book.SaveAs(out)) state.SkipWithError("save failed");
    std::filesystem::remove(out);
}
BENCHMARK(BM_SaveAs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening: unpacking and scanning the shared strings and the sheet, on two threads.
void BM_Open(benchmark::State& state) {
    const std::string& path = BenchWorkbook();
    for (auto _ : state) {
        CWorkbook book;
        if (!book.Open(path)) state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime();

// The displayed texts of a workbook already open.
void BM_DisplayedTexts(benchmark::State& state) {
    CWorkbook book;
    if (!book.Open(BenchWorkbook())) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(ReadRowTexts(*book.GetWorksheet(1)));
}
BENCHMARK(BM_DisplayedTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
