/*
 * Drives the window's compare command from the dialog to the saved file, then reads the difference
 * workbook back and checks its layout, fills, result rows and messages. The fixture writes two
 * small workbooks into a temporary folder. Compare() must queue the file answers and dialog steps
 * before it runs the command, because the scripted front end plays them back while the command is
 * running. One test calls CompareWorkbooks() directly to reach its difference count and
 * cancellation, and the last one checks ParseRangeCell() by itself.
 */
#include "workbook/CompareWorkbooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "WorkbookFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "platform/ProgressState.h"

namespace {

// Fill colours read back as 0xRRGGBB, so red is the top byte. Cells without a difference are
// expected to be white, even where the source cell had another fill.
constexpr int kRed = 0xFF0000;
constexpr int kWhite = 0xFFFFFF;

// GoogleTest builds a new object for each test, so the lists start empty. Within one test they
// keep growing across Compare() calls, so a check has to clear a list first or look at the right
// entry.
class CompareWorkbooksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Because the second table starts in column B, a cell here is matched by the one a column
        // further right there: C3 "OK" against D3 "Ok", and D4 "Zeit" against E4 "Uhrzeit".
        m_szFirst = WriteWorkbook(m_folder, "first.xlsx",
                                  {{"key", "中文", "English", "Deutsch"},
                                   {"[preview]", "[preview]", "[preview]", "[preview]"},
                                   {"pv_ok", "确定", "OK", "OK"},
                                   {"pv_time", "时间", "12:00", "Zeit"},
                                   {"pv_x", "关", "X", "#N/A"},
                                   {"pv_new", "全新", "Brand new", "neu"}});
        // The same table one column to the right, with two texts changed and one row fewer.
        m_szSecond = WriteWorkbook(m_folder, "second.xlsx",
                                   {{"", "key", "中文", "English", "Deutsch"},
                                    {"", "[preview]", "[preview]", "[preview]", "[preview]"},
                                    {"", "pv_ok", "确定", "Ok", "OK"},
                                    {"", "pv_time", "时间", "12:00", "Uhrzeit"},
                                    {"", "pv_x", "关", "X", "#N/A"}});
        m_szDiff = m_folder.PathOf("diff.xlsx");
    }

    // Runs "比较差异": each step opens both workbooks through the dialog's "打开", sets the save
    // path and then the fields as the step says, and presses "确定". Gives the item and status
    // of the rows.
    std::vector<std::string> Compare(std::vector<std::function<void(CCompareDialogAnswer&)>> lstSteps) {
        CMainWindow window(m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini")));
        for (auto& setFields : lstSteps) {
            // Two file answers per step, queued in the order in which the step opens its sides:
            // index 0 takes the first workbook, index 1 the second.
            m_frontEnd.m_lstFileAnswers.push_back({m_szFirst});
            m_frontEnd.m_lstFileAnswers.push_back({m_szSecond});
            // This only queues the step; it runs inside OnExcelCompare(). The closure holds its
            // own copy of setFields, so it does not depend on the loop variable.
            m_frontEnd.m_lstCompareSteps.push_back([this, setFields](CCompareDialogRequest& request) {
                for (int i = 0; i < 2; ++i) request.answer.sides[i] = request.openWorkbook(i);
                // Recorded before setFields changes anything, so that a test can check what
                // opening a workbook filled in by itself.
                m_lstOpened.push_back(request.answer.sides);
                // The default path is set before setFields runs, which lets a step replace it with
                // a path of its own.
                request.answer.szSavePath = m_szDiff;
                setFields(request.answer);
            });
        }
        // The queued steps have been played by the time this returns, so the rows read below cover
        // all the comparisons of the run.
        window.OnExcelCompare();
        std::vector<std::string> lstRows;
        for (const CResultRow& row : window.GetRows())
            lstRows.push_back(GbkToUtf8(row.szItem + " " + row.szStatus));
        return lstRows;
    }
    // Gives an empty text when nothing was reported, so a missing message shows up as a failed
    // comparison instead of back() being called on an empty vector.
    std::string LastMessage() const {
        return m_frontEnd.m_lstMessages.empty() ? "" : GbkToUtf8(m_frontEnd.m_lstMessages.back().szText);
    }

    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
    std::string m_szFirst, m_szSecond, m_szDiff;
    // One entry per showing that ran a step, indexed first by step and then by side.
    std::vector<std::array<CCompareDialogSide, 2>> m_lstOpened;  // the groups as "打开" filled them
};

// Takes the cells as the user would type them, so bad input can be passed through unchanged to the
// command.
void SetRanges(CCompareDialogAnswer& answer, const char* szFrom1, const char* szTo1, const char* szFrom2,
               const char* szTo2) {
    answer.sides[0].szFrom = szFrom1;
    answer.sides[0].szTo = szTo1;
    answer.sides[1].szFrom = szFrom2;
    answer.sides[1].szTo = szTo2;
}

int FillOf(const CWorksheet& sheet, int iRow, int iCol) {
    return sheet.GetStyle(iRow, iCol).iFillColour;
}

// The ranges differ in size on purpose: 4 columns by 10 rows against 5 by 5. The smaller width and
// height count, which leaves out column F of the second workbook and everything below row 5 of the
// first.
TEST_F(CompareWorkbooksTest, ByRowsPairsTheRowsOfTheSmallerBlockAndMarksBothCellsOfADifference) {
    const auto rows =
        Compare({[](CCompareDialogAnswer& answer) { SetRanges(answer, "A1", "D10", "B1", "F5"); }});
    // "打开" offers the worksheets and the table's range of each.
    ASSERT_EQ(m_lstOpened.size(), 1u);
    const CCompareDialogSide& opened = m_lstOpened[0][0];
    ASSERT_EQ(opened.lstSheets.size(), 3u);
    EXPECT_EQ(opened.lstSheets[0].szName, "Sheet1");
    EXPECT_EQ(opened.iSheet, 0);
    EXPECT_EQ(opened.szFrom + ":" + opened.szTo, "A1:D6");
    EXPECT_EQ(m_lstOpened[0][1].szTo, "E5");

    // W = 4 (A..D of the first, B..E of the second), H = 5: rows 3k + 1 and 3k + 2, one empty between.
    EXPECT_EQ(rows, std::vector<std::string>{"比较差异 差异"});
    CWorkbook diff;
    ASSERT_TRUE(diff.Open(m_szDiff));
    const CWorksheet& sheet = *diff.GetWorksheet(1);
    // Counting pairs from k = 0, the fifth pair (k = 4) takes rows 13 and 14, and no empty row
    // follows it.
    EXPECT_EQ(sheet.GetLastRow(), 14);
    EXPECT_EQ(sheet.GetLastColumn(), 4);
    const auto texts = ReadWorkbook(m_szDiff, 4);
    // The vector counts from 0 and the sheet from 1: texts[6] is sheet row 7, which is 3k + 1 for
    // k = 2 and so holds row 3 of the first workbook. texts[7] is its partner from the second.
    EXPECT_EQ(texts[6], (std::vector<std::string>{"pv_ok", "确定", "OK", "OK"}));
    EXPECT_EQ(texts[7], (std::vector<std::string>{"pv_ok", "确定", "Ok", "OK"}));
    EXPECT_EQ(texts[8], (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(texts[12], (std::vector<std::string>{"pv_x", "关", "X", "#N/A"}));
    // "OK" / "Ok" and "Zeit" / "Uhrzeit" differ: both cells of each pair are marked, the rest white.
    EXPECT_EQ(FillOf(sheet, 7, 3), kRed);
    EXPECT_EQ(FillOf(sheet, 8, 3), kRed);
    EXPECT_EQ(FillOf(sheet, 10, 4), kRed);
    EXPECT_EQ(FillOf(sheet, 11, 4), kRed);
    EXPECT_EQ(FillOf(sheet, 7, 2), kWhite);
    EXPECT_EQ(FillOf(sheet, 13, 4), kWhite);  // #N/A against #N/A
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstCompareOutcomes.back()), "比较完成：2处差异，已保存到" + m_szDiff);
}

// Two comparisons in one run of the command. They save to different files, so the result of the
// first can still be read after the second has finished.
TEST_F(CompareWorkbooksTest, ByColumnsEachWorkbookIsReadFromItsOwnFirstCellAndTheDialogStaysForTheNext) {
    const std::string szColumns = m_folder.PathOf("columns.xlsx");
    const auto rows = Compare({[&](CCompareDialogAnswer& answer) {
                                   // Letters are given in mixed case, which must make no
                                   // difference. The blocks are 2 by 2 and 2 by 3 cells, so row 5
                                   // of the second workbook has no partner and is dropped.
                                   SetRanges(answer, "A5", "b6", "b3", "C5");
                                   answer.bByColumns = true;
                                   answer.szSavePath = szColumns;
                               },
                               [](CCompareDialogAnswer& answer) {
                                   // Both cells hold "12:00", so this pair has no difference. The
                                   // save path stays the one Compare() put in, and only this step
                                   // asks for the file to be opened afterwards.
                                   SetRanges(answer, "C4", "C4", "D4", "D4");
                                   answer.bOpenAfter = true;
                               }});
    EXPECT_EQ(rows, (std::vector<std::string>{"比较差异 差异", "比较差异 完成"}));
    // Three showings: the first without an outcome, then each with how the comparison before ended.
    ASSERT_EQ(m_frontEnd.m_lstCompareOutcomes.size(), 3u);
    EXPECT_EQ(m_frontEnd.m_lstCompareOutcomes[0], "");
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstCompareOutcomes[1]), "比较完成：4处差异，已保存到" + szColumns);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstCompareOutcomes[2]), "比较完成：没有差异，已保存到" + m_szDiff);
    EXPECT_EQ(m_frontEnd.m_lstOpenedFolders, std::vector<std::string>{m_szDiff});  // "比较结束后打开文件"

    // Rows 5..6 of A..B against rows 3..4 of B..C (H = 2, W = 2): the first workbook's rows are
    // not moved up to the second's.
    const auto texts = ReadWorkbook(szColumns, 5);
    ASSERT_EQ(texts.size(), 2u);
    // By columns, pair k takes columns 3k + 1 and 3k + 2 and leaves the next one empty: A5 "pv_x"
    // stands beside B3 "pv_ok", then B5 "关" beside C3 "确定". None of the four pairs agree, hence
    // the 4 in the outcome above.
    EXPECT_EQ(texts[0], (std::vector<std::string>{"pv_x", "pv_ok", "", "关", "确定"}));
    EXPECT_EQ(texts[1], (std::vector<std::string>{"pv_new", "pv_time", "", "全新", "时间"}));
    CWorkbook diff;
    ASSERT_TRUE(diff.Open(szColumns));
    EXPECT_EQ(FillOf(*diff.GetWorksheet(1), 2, 4), kRed);
    EXPECT_EQ(FillOf(*diff.GetWorksheet(1), 2, 5), kRed);
}

TEST_F(CompareWorkbooksTest, EqualDisplayedTextsAreNotMarkedWhateverTheirFormatsAndFormulasBecomeValues) {
    CWorkbook first, second;
    CWorksheet& a = *first.GetWorksheet(1);
    CWorksheet& b = *second.GetWorksheet(1);
    // The number 0.5 under the format "0%" is displayed as "50%", the very text the other workbook
    // stores as a string. Comparing stored values instead of displayed texts would mark this pair.
    a.SetValue(1, 1, CCellValue::Number(0.5));
    CStyleChange percent;
    percent.szNumberFormat = "0%";
    a.ApplyStyle(CRangeRef::Cell(1, 1), percent);
    b.SetValue(1, 1, CCellValue::Text("50%"));
    CStyleChange yellow;
    yellow.iFillColour = 0xFFFF00;
    yellow.bBold = true;
    a.SetValue(1, 2, CCellValue::Text("same"));
    a.ApplyStyle(CRangeRef::Cell(1, 2), yellow);
    b.SetValue(1, 2, CCellValue::Text("same"));
    a.SetFormula(1, 3, "=A1*2");
    b.SetValue(1, 3, CCellValue::Text("x"));
    // Saves over the workbooks from SetUp(), since Compare() opens these two paths.
    ASSERT_TRUE(first.SaveAs(m_szFirst));
    ASSERT_TRUE(second.SaveAs(m_szSecond));

    Compare({[](CCompareDialogAnswer& answer) { SetRanges(answer, "A1", "C1", "A1", "C1"); }});
    CWorkbook diff;
    ASSERT_TRUE(diff.Open(m_szDiff));
    const CWorksheet& sheet = *diff.GetWorksheet(1);
    EXPECT_EQ(sheet.GetText(1, 1), "50%");  // the format came along
    EXPECT_EQ(FillOf(sheet, 1, 1), kWhite);
    EXPECT_EQ(FillOf(sheet, 2, 1), kWhite);
    // Bold is kept while the yellow fill gives way to white. A source fill carried over could be
    // mistaken for a difference mark.
    EXPECT_TRUE(sheet.GetStyle(1, 2).bBold);
    EXPECT_EQ(FillOf(sheet, 1, 2), kWhite);
    // A formula moved to the difference sheet would refer to other cells: it comes as its value.
    EXPECT_EQ(sheet.GetFormula(1, 3), "");
    EXPECT_EQ(FillOf(sheet, 1, 3), kRed);
}

// Each pair uses three columns, so 225 pairs reach column 3 * 225 = 675, which is YY (25 * 26 +
// 25). With 300 pairs the output needs three-letter columns.
TEST_F(CompareWorkbooksTest, ByColumnsMoreThan225ColumnsGoPastColumnYY) {
    CWorkbook first, second;
    for (int c = 1; c <= 300; ++c) {
        first.GetWorksheet(1)->SetValue(1, c, CCellValue::Number(c));
        // Only the last column differs, so a single mark far to the right shows whether the wide
        // columns are addressed correctly.
        second.GetWorksheet(1)->SetValue(1, c, CCellValue::Number(c == 300 ? 0 : c));
    }
    ASSERT_TRUE(first.SaveAs(m_szFirst));
    ASSERT_TRUE(second.SaveAs(m_szSecond));
    const auto rows = Compare({[](CCompareDialogAnswer& answer) {
        SetRanges(answer, "A1", "KN1", "A1", "KN1");  // KN is column 300
        answer.bByColumns = true;
    }});
    EXPECT_EQ(rows, std::vector<std::string>{"比较差异 差异"});
    CWorkbook diff;
    ASSERT_TRUE(diff.Open(m_szDiff));
    const CWorksheet& sheet = *diff.GetWorksheet(1);
    EXPECT_EQ(sheet.GetLastColumn(), 899);  // pair 299 in columns 898 and 899
    EXPECT_EQ(sheet.GetText(1, 898), "300");
    EXPECT_EQ(FillOf(sheet, 1, 898), kRed);
    // The pair before the last sits in columns 895 and 896 and holds 299 on both sides, so the
    // mark must not spill over to it.
    EXPECT_EQ(FillOf(sheet, 1, 895), kWhite);
}

// Two kinds of ending are told apart. Input refused before the comparison starts gives a message
// and no result row, while a failure met during the comparison gives a message and a failed row.
TEST_F(CompareWorkbooksTest, RefusalsAndFailuresWriteNothing) {
    const std::string szUnreadable = m_folder.Write("broken.xlsx", "not a workbook");
    // szMessage is only the beginning of the expected message. The row limit is judged from the
    // typed range, not from the filled cells: 400000 rows would need 3 * 399999 + 2 = 1199999
    // output rows, more than the 1048576 of an .xlsx sheet, although the test tables have only a
    // few rows.
    const struct {
        const char* szCase;
        std::function<void(CCompareDialogAnswer&)> setFields;
        std::string szMessage;
        std::vector<std::string> lstRows;
    } cases[] = {
        {"digits only", [](auto& a) { SetRanges(a, "12", "D5", "A1", "D5"); }, "请正确选择比较区域!", {}},
        {"one letter", [](auto& a) { SetRanges(a, "A1", "D5", "A1", "B"); }, "请正确选择比较区域!", {}},
        {"reversed", [](auto& a) { SetRanges(a, "D5", "A1", "A1", "D5"); }, "请正确选择比较区域!", {}},
        {"no workbook", [](auto& a) { a.sides[1] = {}; }, "请选择需要比较的文件!", {}},
        {"missing sheet",
         [](auto& a) { a.sides[1].iSheet = 4; },
         "EXCEL文件中没有选择的工作表:",
         {"比较差异 失败"}},
        {"over a compared file",
         [this](auto& a) { a.szSavePath = m_szFirst; },
         "差异文件不能为待比较的文件，请重新选择保存路径!",
         {}},
        {"too many rows",
         [](auto& a) { SetRanges(a, "A1", "B400000", "A1", "B400000"); },
         "比较区域太大，差异文件的工作表容纳不下!",
         {}},
        {"too many columns for .xls",
         [this](auto& a) {
             // CV is column 100, so the output would need 3 * 99 + 2 = 299 columns. An .xls sheet
             // has 256; an .xlsx sheet would have room.
             SetRanges(a, "A1", "CV2", "A1", "CV2");
             a.bByColumns = true;
             a.szSavePath = m_folder.PathOf("diff.xls");
         },
         "比较区域太大，.xls文件容纳不下，请保存为.xlsx文件!",
         {}},
        {"unreadable second workbook",
         [&](auto& a) { a.sides[1].szPath = szUnreadable; },
         "无法打开EXCEL文件:",
         {"比较差异 失败"}},
    };
    // The bytes are kept because one case names this very workbook as the save path; comparing
    // them at the end shows that it was not overwritten.
    const std::string szFirstBefore = m_folder.Read("first.xlsx");
    for (const auto& test : cases) {
        // Without this, a case that reported nothing could pass on the message of the case before
        // it.
        m_frontEnd.m_lstMessages.clear();
        EXPECT_EQ(Compare({test.setFields}), test.lstRows) << test.szCase;
        EXPECT_EQ(LastMessage().substr(0, test.szMessage.size()), test.szMessage) << test.szCase;
        EXPECT_FALSE(std::filesystem::exists(m_szDiff)) << test.szCase;
        EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("diff.xls"))) << test.szCase;
    }
    EXPECT_EQ(m_folder.Read("first.xlsx"), szFirstBefore);

    // "打开" on an unreadable file says why and leaves the group empty.
    CMainWindow window(m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini")));
    // One answer for two openings: the second call finds none left, which stands for a cancelled
    // file dialog.
    m_frontEnd.m_lstFileAnswers = {{szUnreadable}};
    m_frontEnd.m_lstCompareSteps.push_back([this](CCompareDialogRequest& request) {
        // Elements in braces are evaluated from left to right, so side 0 is sure to get the
        // unreadable file and side 1 the cancelled dialog.
        m_lstOpened.push_back({request.openWorkbook(0), request.openWorkbook(1)});
    });
    m_frontEnd.m_lstMessages.clear();
    window.OnExcelCompare();
    ASSERT_FALSE(m_frontEnd.m_lstMessages.empty());
    // The expected beginning is 24 bytes long in UTF-8: six Chinese characters of 3 bytes, "EXCEL"
    // and the colon.
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages[0].szText).substr(0, 24), "无法打开EXCEL文件:");
    EXPECT_EQ(m_lstOpened.back()[0].szPath, "");
    EXPECT_EQ(m_lstOpened.back()[1].lstSheets.size(), 0u);  // cancelled
}

TEST_F(CompareWorkbooksTest, ACancelledComparisonWritesNothing) {
    CCompareRequest request;
    // Sheets count from 1 here, unlike iSheet in the dialog. The block is first row, first column,
    // last row, last column: A1:D5 against B1:E5 of the second workbook.
    request.first = {m_szFirst, 1, {1, 1, 5, 4}};
    request.second = {m_szSecond, 1, {1, 2, 5, 5}};
    request.szDiffPath = m_szDiff;
    CProgressState progress;
    int iDifferences = 0;
    EXPECT_EQ(CompareWorkbooks(request, progress, iDifferences).status, EWorkbookStatus::Done);
    EXPECT_EQ(iDifferences, 2);
    // The completed run above created the file. It has to go, or the last check could not tell
    // whether the cancelled run wrote one.
    std::filesystem::remove(m_szDiff);
    progress.RequestCancel();
    EXPECT_EQ(CompareWorkbooks(request, progress, iDifferences).status, EWorkbookStatus::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(m_szDiff));
}

// One or two letters in either case give the column (AB is 1 * 26 + 2 = 28), and the digits give a
// row from 1 to 1048576. Some stray characters drop out: "A1x2" reads as column A, row 12, and
// "A-B7" as AB7. A text with no letter, no digit, three leading letters or a leading "$" is turned
// down, as is a row number too long for an int.
TEST(ParseRangeCellTest, LettersThenTheRow) {
    const struct {
        const char* szText;
        bool bParsed;
        int iRow;
        int iCol;
    } cases[] = {
        {"B12", true, 12, 2},
        {"b12", true, 12, 2},
        {"AB3", true, 3, 28},
        {"yy1", true, 1, 675},
        {"A1x2", true, 12, 1},
        {"A-B7", true, 7, 28},
        {"A1048576", true, 1048576, 1},
        {"12", false, 0, 0},
        {"B", false, 0, 0},
        {"BC", false, 0, 0},
        {"ABC1", false, 0, 0},
        {"$A$1", false, 0, 0},
        {"A0", false, 0, 0},
        {"A1048577", false, 0, 0},
        {"A99999999999999999999", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& test : cases) {
        int iRow = 0, iCol = 0;
        EXPECT_EQ(ParseRangeCell(test.szText, iRow, iCol), test.bParsed) << test.szText;
        // After a refusal the outputs are not looked at, so the zeros in those table rows are
        // fillers and not expected results.
        if (!test.bParsed) continue;
        EXPECT_EQ(iRow, test.iRow) << test.szText;
        EXPECT_EQ(iCol, test.iCol) << test.szText;
    }
}

}  // namespace
