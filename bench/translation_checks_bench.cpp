// The translation checks on a generated workbook of 50,000 rows in ten languages: the string
// check of every language and the conflict check of one (with the many findings the empty
// cells of section rows and gaps give: every pair of them with different English texts).
// "Check" times the check on the open workbook; "WholeOperation" opens, checks and saves.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "TranslationSet.h"
#include "excel/Workbook.h"
#include "platform/ProgressState.h"
#include "workbook/ConflictCheck.h"
#include "workbook/StringChecks.h"
#include "workbook/UpdateTranslations.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 50000;
constexpr int kEnglish = 1;  // in the language list: 简体中文, 英文, 俄语, ...
constexpr int kRussian = 2;

struct CInput {
    fs::path folder = fs::temp_directory_path() / "tq_translation_checks_bench";
    CInput() {
        fs::remove_all(folder);
        fs::create_directories(folder);
        CWorkbook book;
        FillTranslationSheet(book, GenerateLargeTranslationRows(kRows));
        book.SaveAs(Path("large.xlsx"));
    }
    ~CInput() { fs::remove_all(folder); }
    std::string Path(const char* szName) const { return (folder / szName).string(); }
};

const CInput& Input() {
    static const CInput s_input;
    return s_input;
}

using FCheck = CWorkbookOutcome (*)(const CTranslationCheckRequest&, CTranslationCheckResult&,
                                    CProgressState&);

void RunCheck(benchmark::State& state, FCheck check, int iLanguage, bool bWhole) {
    const CInput& input = Input();
    std::size_t iFindings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(input.Path("large.xlsx"), input.Path("checked.xlsx"),
                      fs::copy_options::overwrite_existing);
        CWorkbook book;
        if (!bWhole) book.Open(input.Path("checked.xlsx"));
        state.ResumeTiming();
        if (bWhole) book.Open(input.Path("checked.xlsx"));
        CTranslationCheckRequest request;
        request.pBook = &book;
        request.iLanguage = iLanguage;
        CTranslationCheckResult result;
        CProgressState progress;
        if (check(request, result, progress).status != EWorkbookStatus::Done)
            state.SkipWithError("check failed");
        if (bWhole && !book.Save()) state.SkipWithError("save failed");
        iFindings = result.FoundCount();
        state.PauseTiming();
        result = {};  // freeing the findings is not the check's time
        state.ResumeTiming();
    }
    state.counters["findings"] = static_cast<double>(iFindings);
}

void BM_StringCheckAllLanguages_Check(benchmark::State& state) {
    RunCheck(state, CheckWorkbookStrings, kAllLanguages, false);
}
void BM_StringCheckAllLanguages_WholeOperation(benchmark::State& state) {
    RunCheck(state, CheckWorkbookStrings, kAllLanguages, true);
}
void BM_ConflictCheck_Check(benchmark::State& state) {
    RunCheck(state, CheckConflicts, kRussian, false);
}
void BM_ConflictCheck_WholeOperation(benchmark::State& state) {
    RunCheck(state, CheckConflicts, kRussian, true);
}
// The English column against itself: no pair differs, what is left is the cost of the rows.
void BM_ConflictCheckWithoutFindings_Check(benchmark::State& state) {
    RunCheck(state, CheckConflicts, kEnglish, false);
}

BENCHMARK(BM_StringCheckAllLanguages_Check)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StringCheckAllLanguages_WholeOperation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConflictCheck_Check)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConflictCheck_WholeOperation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConflictCheckWithoutFindings_Check)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
