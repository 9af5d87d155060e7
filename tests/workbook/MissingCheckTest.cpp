/*
 * Checks the search for missing translations, and the saving and cancelling behaviour it shares
 * with the conflict and string checks. Run from the fixture starts a command on a workbook with a
 * language item and returns the result rows, findings first and the closing row last. Marks are
 * verified by reading the workbook file again, so a test on marks also covers the save. The cancel
 * test calls the check functions directly on a workbook that it opens itself.
 */
#include "workbook/MissingCheck.h"

#include "TranslationCheckFixture.h"
#include "workbook/ConflictCheck.h"
#include "workbook/StringChecks.h"
#include "platform/ProgressState.h"

namespace {

class MissingCheckTest : public CTranslationCheckTest {
  protected:
    void SetUp() override {
        // The Russian column 4 has one case per row: empty on 2, empty without an English text on
        // 3, blanks on 4, the text "#N/A" on 5 and a real translation on 6.
        m_szBook = WriteWorkbook(m_folder, "book.xlsx",
                                 {kFixtureHeader,
                                  {"a", "甲", "OK", "", "x", "V1"},
                                  {"b", "乙", "", "", "", "V1"},
                                  {"c", "丙", "Cancel", "  ", "", "V1"},
                                  {"d", "丁", "Yes", "#N/A", "", "V1"},
                                  {"e", "戊", "No", "Нет", "", "V1"}});
    }
    std::string m_szBook;
};

TEST_F(MissingCheckTest, ReportsEmptyBlankAndNotApplicableTranslationsAndMarksThem) {
    // Item 2 is Russian, counted from Chinese as 0, so it stands in column 4. Row 3 is not
    // reported, as it has no English text to translate.
    EXPECT_EQ(Run(&CMainWindow::OnExcelMissing, m_szBook, 2),
              (std::vector<std::string>{"未翻译 失败 俄语有未翻译的字符串:\n行号为:2\n英文为:OK",
                                        "未翻译 失败 俄语有未翻译的字符串:\n行号为:4\n英文为:Cancel",
                                        "未翻译 失败 俄语有未翻译的字符串:\n行号为:5\n英文为:Yes",
                                        "未翻译 完成 " + m_szBook}));
    for (int r : {2, 4, 5}) {
        EXPECT_EQ(ValueOf(m_szBook, r, 4), CCellValue::Error("#N/A")) << r;
        EXPECT_EQ(FillOf(m_szBook, r, 4), kYellow) << r;
    }
    EXPECT_EQ(FillOf(m_szBook, 3, 4), kNoColour);
    // A second run finds the same cells: its own mark does not hide them.
    EXPECT_EQ(Run(&CMainWindow::OnExcelMissing, m_szBook, 2).size(), 4u);
}

TEST_F(MissingCheckTest, WithoutAllowModifyNothingIsWrittenAndTheTextSaysSo) {
    Settings().WriteInt(ESetting::AllowModify, 0);
    const std::string szBefore = m_folder.Read("book.xlsx");
    const auto rows = Run(&CMainWindow::OnExcelMissing, m_szBook, 2);
    // Without permission to mark, the finding has another wording, and the closing row names no
    // file because none was saved.
    EXPECT_EQ(rows.front(), "未翻译 失败 俄语有没有翻译的字符串:\n行号为:2\n英文为:OK");
    EXPECT_EQ(rows.back(), "未翻译 完成");
    EXPECT_EQ(m_folder.Read("book.xlsx"), szBefore);
    EXPECT_FALSE(AskedToSave());
}

// The three checks alike: marks need "allowmodify"; "autosaved" saves, else the user is asked.
TEST_F(MissingCheckTest, SavesFollowTheSettings) {
    const struct {
        void (CMainWindow::*command)();
        int iItem;
    } commands[] = {{&CMainWindow::OnExcelMissing, 2},
                    {&CMainWindow::OnExcelConflicts, 2},
                    {&CMainWindow::OnExcelCheck, 2}};
    // The last case shows that saving automatically has no effect by itself: without permission to
    // modify there are no marks, so nothing is asked or written.
    const struct {
        int iAllowModify, iAutoSaved;
        std::deque<EMessageAnswer> lstAnswers;
        bool bAsked, bChanged;
    } cases[] = {
        {1, 1, {}, false, true},
        {1, 0, {EMessageAnswer::No}, true, false},
        {1, 0, {EMessageAnswer::Yes}, true, true},
        {0, 1, {}, false, false},
    };
    const std::string szOriginal = m_folder.Read("book.xlsx");
    for (const auto& command : commands) {
        for (const auto& test : cases) {
            // Cases that save leave marks in the file, so the original bytes are put back before
            // each run.
            m_folder.Write("book.xlsx", szOriginal);
            Settings().WriteInt(ESetting::AllowModify, test.iAllowModify);
            Settings().WriteInt(ESetting::AutoSaved, test.iAutoSaved);
            const auto rows = Run(command.command, m_szBook, command.iItem, test.lstAnswers);
            EXPECT_EQ(AskedToSave(), test.bAsked) << rows.back();
            EXPECT_EQ(m_folder.Read("book.xlsx") != szOriginal, test.bChanged) << rows.back();
            // The remark about the unsaved file belongs to one case: the user was asked and
            // answered No.
            EXPECT_EQ(rows.back().find("未保存，文件未改变") != std::string::npos,
                      test.bAsked && !test.bChanged)
                << rows.back();
        }
    }
}

TEST_F(MissingCheckTest, ACancelledCheckStopsBeforeItFindsAnything) {
    using FCheck =
        CWorkbookOutcome (*)(const CTranslationCheckRequest&, CTranslationCheckResult&, CProgressState&);
    // The cast gives the three functions one pointer type, so that the list can hold them.
    for (FCheck check :
         {FCheck(CheckMissingTranslations), FCheck(CheckConflicts), FCheck(CheckWorkbookStrings)}) {
        CWorkbook book;
        ASSERT_TRUE(book.Open(m_szBook));
        CTranslationCheckRequest request;
        // The request holds just a pointer, so the workbook has to outlive the check.
        request.pBook = &book;
        request.iLanguage = 2;
        CTranslationCheckResult result;
        CProgressState progress;
        // Cancelled before the check starts. The workbook does have missing translations, so an
        // empty list of findings means that the check stopped in time.
        progress.RequestCancel();
        EXPECT_EQ(check(request, result, progress).status, EWorkbookStatus::Cancelled);
        EXPECT_TRUE(result.lstFindings.empty());
    }
}

}  // namespace
