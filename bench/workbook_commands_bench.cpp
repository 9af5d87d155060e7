// The translation-workbook commands on inputs as large as real ones: generating a workbook for
// a main file of about 5,000 controls from a base of about 20,000 rows, updating every language
// of a 20,000-row target from a 20,000-row source, and exporting, splitting and normalizing a
// 50,000-row workbook of eighteen languages. Each iteration is the whole operation: opening,
// matching, writing and saving.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "TranslationSet.h"
#include "workbook_generator.h"
#include "cfg/CfgFile.h"
#include "excel/Workbook.h"
#include "platform/ProgressState.h"
#include "workbook/GenerateWorkbook.h"
#include "workbook/LanguageFilesExport.h"
#include "workbook/NormalizeWorkbook.h"
#include "workbook/SheetLayout.h"
#include "workbook/SplitTranslations.h"
#include "workbook/UpdateTranslations.h"

namespace {

namespace fs = std::filesystem;

// The inputs, written once per run into a temporary folder.
struct CInputs {
    // Initialized before the constructor body runs, which relies on it.
    fs::path folder = fs::temp_directory_path() / "tq_workbook_commands_bench";
    CInputs() {
        // Clears what an interrupted run may have left, since the destructor would not have run
        // then.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const CTranslationSet set = GenerateTranslationSet();
        std::ofstream(folder / "1024x768.cfg", std::ios::binary) << set.szMainFile;
        GenerateTranslationWorkbook((folder / "large.xlsx").string(), 50000);
        fs::create_directories(folder / "out");
        // Only the first entry spells out std::pair; the element type is deduced from it and the
        // other braces convert to it. The entries hold pointers, so the large row lists are not
        // copied.
        for (const auto& [szName, rows] : {std::pair{"base.xlsx", &set.base},
                                           {"target.xlsx", &set.target},
                                           {"source.xlsx", &set.source}}) {
            CWorkbook book;
            FillTranslationSheet(book, *rows);
            book.SaveAs((folder / szName).string());
        }
    }
    // The object is a function-local static, so this runs at normal program exit and also removes
    // the files the benchmarks wrote.
    ~CInputs() { fs::remove_all(folder); }
    std::string Path(const char* szName) const { return (folder / szName).string(); }
};

// Benchmarks take the inputs before their loop. The first call pays for writing them, outside the
// timing, and later calls get the same object.
const CInputs& Inputs() {
    static const CInputs s_inputs;
    return s_inputs;
}

void BM_GenerateFromMainFile(benchmark::State& state) {
    const CInputs& inputs = Inputs();
    for (auto _ : state) {
        // The same file is loaded twice, once per caption mode, and both loads are timed. The
        // request keeps only pointers, so both objects must outlive the GenerateWorkbook call.
        const CCfgFile file(inputs.Path("1024x768.cfg"), kCaptionChinese);
        const CCfgFile reference(inputs.Path("1024x768.cfg"), kCaptionEnglish);
        CGenerateRequest request;
        request.pFile = &file;
        request.pReference = &reference;
        request.szBasePath = inputs.Path("base.xlsx");
        request.szNewPath = inputs.Path("generated.xlsx");
        CProgressState progress;
        if (GenerateWorkbook(request, progress).status != EWorkbookStatus::Done)
            state.SkipWithError("generate failed");
    }
}
// UseRealTime measures by the clock on the wall; CPU time of the main thread alone would miss work
// done on other threads.
BENCHMARK(BM_GenerateFromMainFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateAllLanguages(benchmark::State& state) {
    const CInputs& inputs = Inputs();
    for (auto _ : state) {
        // Each iteration starts from a fresh copy of the target, since updating rows that are
        // already up to date would be different work. The copy is not timed, but opening it is.
        state.PauseTiming();
        fs::copy_file(inputs.Path("target.xlsx"), inputs.Path("updated.xlsx"),
                      fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        CWorkbook target;
        target.Open(inputs.Path("updated.xlsx"));
        CUpdateRequest request;
        request.pTarget = &target;
        request.szSourcePath = inputs.Path("source.xlsx");
        request.iLanguage = kAllLanguages;
        CProgressState progress;
        if (UpdateTranslations(request, progress).status != EWorkbookStatus::Done)
            state.SkipWithError("update failed");
    }
}
BENCHMARK(BM_UpdateAllLanguages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The request takes a path rather than an open workbook, so reading the file is part of the
// measured call. Every iteration exports into the same folder.
void BM_ExportAllLanguagesOf50000Rows(benchmark::State& state) {
    const CInputs& inputs = Inputs();
    for (auto _ : state) {
        CLanguageFilesRequest request;
        request.szWorkbookPath = inputs.Path("large.xlsx");
        request.szFolder = inputs.Path("out");
        CProgressState progress;
        if (ExportLanguageFiles(request, progress).outcome.status != EWorkbookStatus::Done)
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_ExportAllLanguagesOf50000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SplitAllLanguagesOf50000Rows(benchmark::State& state) {
    const CInputs& inputs = Inputs();
    for (auto _ : state) {
        CWorkbook book;
        book.Open(inputs.Path("large.xlsx"));
        const std::vector<std::string> lstHeader = ReadHeaderRow(*book.GetWorksheet(1));
        CSplitTranslationsRequest request;
        request.pSource = &book;
        // Fills both column numbers in the request from the header texts, so it must come before
        // the split.
        FindSplitColumns(lstHeader, request.iEnglishColumn, request.iChineseColumn);
        // Columns 1 to 3 are the key, Chinese and English; the other languages start at 4. With a
        // header of 19 entries, c runs from 4 to 18, giving 4.xlsx to 18.xlsx and leaving out the
        // version column 19.
        for (int c = 4; c < static_cast<int>(lstHeader.size()); ++c)
            request.lstWorkbooks.push_back({c, inputs.Path("out") + "/" + std::to_string(c) + ".xlsx"});
        CProgressState progress;
        if (SplitTranslations(request, progress).status != EWorkbookStatus::Done)
            state.SkipWithError("split failed");
    }
}
BENCHMARK(BM_SplitAllLanguagesOf50000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

// Normalizes the workbook in memory and saves it under another name, because the export and split
// benchmarks read the same large.xlsx and need it unchanged.
void BM_NormalizeAndSave50000Rows(benchmark::State& state) {
    const CInputs& inputs = Inputs();
    for (auto _ : state) {
        CWorkbook book;
        book.Open(inputs.Path("large.xlsx"));
        CProgressState progress;
        NormalizeWorkbook(book, 1, 0xFFFFFF, progress);
        book.SaveAs(inputs.Path("out") + "/normalized.xlsx");
    }
}
BENCHMARK(BM_NormalizeAndSave50000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
