/*
 * Checks the conflict search, which sorts a workbook by its English column and reports pairs of
 * rows where one English text has different translations, or one translation belongs to different
 * English texts. Most cases run the window command through the shared fixture and compare the
 * result rows, then the saved workbook's order and fills. The last case calls CheckConflicts()
 * directly, because it needs a small bound on the findings and access to the marked workbook in
 * memory.
 */
#include "workbook/ConflictCheck.h"

#include "TranslationCheckFixture.h"
#include "excel/Workbook.h"
#include "platform/ProgressState.h"

namespace {

class ConflictCheckTest : public CTranslationCheckTest {};

TEST_F(ConflictCheckTest, FindsThePairsOfTheSortedRowsAndMarksTheLaterOne) {
    // Column G has no header: its note must move with its row, and the numbers go to H.
    const std::string szBook = WriteWorkbook(m_folder, "book.xlsx",
                                             {kFixtureHeader,
                                              {"a", "甲", "OK", "ОК", "x", "V1"},
                                              {"b", "乙", "Cancel", "Отмена", "", "V1", "note b"},
                                              {"c", "丙", "OK ", "Да", "", "V1"},
                                              {"d", "丁", "ok", "ОК", "", "V1"},
                                              {"e", "戊", "OK", "Хорошо", "", "V1"},
                                              {"f", "己", "", "ОК", "", "V1"}});
    // Languages count from 0 at the Chinese column B, so 2 is Russian in column D. The fixture's
    // window command saves the sorted and marked table back into the same file.
    const auto rows = Run(&CMainWindow::OnExcelConflicts, szBook, 2);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstItemLists.at(0).back()), "3:德语");  // no item for every language
    // Sorted by column C, letter case counting, lower case first, the empty text last, row 1 kept:
    // b Cancel, d ok, a OK, e OK, c "OK ", f "".
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "翻译冲突 失败 英语不同,俄语翻译相同\n俄语为：ОК\n冲突的英语分别为:ok(3)、OK(4)",
                        "翻译冲突 失败 英语不同,俄语翻译相同\n俄语为：ОК\n冲突的英语分别为:ok(3)、(7)",
                        "翻译冲突 失败 英语相同,俄语翻译不同\n英语为:OK\n冲突的翻译分别为:ОК(4)、Хорошо(5)",
                        "翻译冲突 失败 英语相同,俄语翻译不同\n英语为:OK\n冲突的翻译分别为:ОК(4)、Да(6)",
                        "翻译冲突 失败 英语不同,俄语翻译相同\n俄语为：ОК\n冲突的英语分别为:OK(4)、(7)",
                        "翻译冲突 失败 英语相同,俄语翻译不同\n英语为:OK\n冲突的翻译分别为:Хорошо(5)、Да(6)",
                        "检查冲突 完成 " + szBook}));
    const auto saved = ReadWorkbook(szBook, 8);
    std::vector<std::string> lstKeys, lstNumbers;
    for (const auto& row : saved) lstKeys.push_back(row[0]), lstNumbers.push_back(row[7]);
    EXPECT_EQ(lstKeys, (std::vector<std::string>{"key", "b", "d", "a", "e", "c", "f"}));
    // Column H holds each row's number from before the sort, so the old order can be restored: b
    // came from row 3, d from row 5, a from row 2.
    EXPECT_EQ(lstNumbers, (std::vector<std::string>{"1", "3", "5", "2", "6", "4", "7"}));
    EXPECT_EQ(saved[1][6], "note b");
    // Equal English: the later translation; equal translations: the later English.
    for (auto [iRow, iCol] : {std::pair{4, 3}, {7, 3}, {5, 4}, {6, 4}})
        EXPECT_EQ(FillOf(szBook, iRow, iCol), kRed) << iRow << "," << iCol;
    // Row 3 takes part in two findings but is the earlier row in both, so it stays unmarked.
    for (auto [iRow, iCol] : {std::pair{3, 3}, {3, 4}, {4, 4}, {1, 3}})
        EXPECT_EQ(FillOf(szBook, iRow, iCol), kNoColour) << iRow << "," << iCol;
}

TEST_F(ConflictCheckTest, TextsGbkCannotHoldStillCompareAsThemselves) {
    // In GBK both Hebrew words would be "?????" and look equal.
    const std::string szBook =
        WriteWorkbook(m_folder, "book.xlsx",
                      {{"key", "中文（简体中文）", "English（英文）", "עברית（希伯来语）"},
                       {"a", "甲", "OK", "אישור"},
                       {"b", "乙", "OK", "ביטול"},
                       {"c", "丙", "Cancel", "ביטול"}});
    // After sorting, c is row 2, and a and b keep their order as rows 3 and 4. Characters outside
    // GBK are shown by code point in the results, while the comparison uses the real texts.
    EXPECT_EQ(
        Run(&CMainWindow::OnExcelConflicts, szBook, 2),
        (std::vector<std::string>{
            "翻译冲突 失败 英语不同,希伯来语翻译相同\n希伯来语为：<U+05D1><U+05D9><U+05D8><U+05D5><U+05DC>\n"
            "冲突的英语分别为:Cancel(2)、OK(4)",
            "翻译冲突 失败 英语相同,希伯来语翻译不同\n英语为:OK\n冲突的翻译分别为:"
            "<U+05D0><U+05D9><U+05E9><U+05D5><U+05E8>(3)、<U+05D1><U+05D9><U+05D8><U+05D5><U+05DC>(4)",
            "检查冲突 完成 " + szBook}));
}

// A single data row has nothing to be paired with, so only the closing row appears. The other runs
// each stop with one failed row: no file chosen, no language chosen, and a file that does not
// exist.
TEST_F(ConflictCheckTest, EndsWithoutFindingsOrWithTheRowThatSaysWhy) {
    const std::string szOneRow =
        WriteWorkbook(m_folder, "one.xlsx", {kFixtureHeader, {"a", "甲", "OK", "ОК", "", "V1"}});
    EXPECT_EQ(Run(&CMainWindow::OnExcelConflicts, szOneRow, 2),
              std::vector<std::string>{"检查冲突 完成 " + szOneRow});
    EXPECT_EQ(Run(&CMainWindow::OnExcelConflicts, "", 2),
              std::vector<std::string>{"检查冲突 失败 未选择需要检查的文件"});
    EXPECT_EQ(Run(&CMainWindow::OnExcelConflicts, szOneRow, -1),
              std::vector<std::string>{"检查冲突 失败 未选择语言!"});
    // rfind() with position 0 can match only at the start, so this is a prefix test; what follows
    // the colon is left open.
    EXPECT_EQ(Run(&CMainWindow::OnExcelConflicts, m_folder.PathOf("none.xlsx"), 2)
                  .at(0)
                  .rfind("检查冲突 失败 无法打开EXCEL文件:", 0),
              0u);
}

TEST_F(ConflictCheckTest, BeyondTheBoundPairsAreCountedAndStillMarked) {
    // One English text with six translations: fifteen pairs, each later row's translation marked.
    std::vector<std::vector<std::string>> lstRows = {kFixtureHeader};
    for (const char* szTranslation : {"А", "Б", "В", "Г", "Д", "Е"})
        lstRows.push_back({"k", "甲", "OK", szTranslation, "", "V1"});
    const std::string szBook = WriteWorkbook(m_folder, "many.xlsx", lstRows);
    // The caller owns the workbook because the marks are made in memory and are read after the
    // lambda has returned.
    auto check = [&](std::size_t nBound, CWorkbook& book) {
        // An ASSERT macro returns without a value, so it cannot be used in a lambda that returns a
        // result.
        EXPECT_TRUE(book.Open(szBook));
        CTranslationCheckRequest request;
        request.pBook = &book;
        request.iLanguage = 2;  // Russian
        request.iMarkColour = 0xFF0000;
        CTranslationCheckResult result;
        result.cap = CFindingCap(nBound);
        CProgressState progress;
        EXPECT_EQ(CheckConflicts(request, result, progress).status, EWorkbookStatus::Done);
        return result;
    };
    // Each run opens its own copy of the file, so marks from the unbounded run cannot show up in
    // the bounded one.
    CWorkbook whole, capped;
    const CTranslationCheckResult all = check(100, whole);
    const CTranslationCheckResult some = check(4, capped);
    ASSERT_EQ(all.lstFindings.size(), 15u);
    EXPECT_EQ(some.lstFindings,
              std::vector<std::string>(all.lstFindings.begin(), all.lstFindings.begin() + 4));
    // Six rows give 6 * 5 / 2 = 15 pairs; with 4 kept, 11 are only counted.
    EXPECT_EQ(some.cap.LeftOut(), 11u);
    EXPECT_EQ(some.FoundCount(), 15u);
    for (int r = 3; r <= 7; ++r)
        EXPECT_EQ(capped.GetWorksheet(1)->GetStyle(r, 4).iFillColour,
                  whole.GetWorksheet(1)->GetStyle(r, 4).iFillColour)
            << r;
    // The four kept findings pair row 2 with rows 3 to 6. Row 7 first appears in the fifth pair,
    // so its mark proves that marking goes on past the bound.
    EXPECT_EQ(capped.GetWorksheet(1)->GetStyle(7, 4).iFillColour, 0xFF0000);
}

}  // namespace
