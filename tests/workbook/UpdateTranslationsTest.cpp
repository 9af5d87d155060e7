/*
 * Tests copying translations from a source workbook into a target workbook, mostly through the
 * main window's update command. Update scripts the answers, runs the command in a new window,
 * keeps the result rows in m_lstRows and returns the target as read back from disk. The front end
 * and both files live as long as the test, so a second Update works on what the first one saved,
 * and the front end's messages accumulate. The cancel case calls UpdateTranslations directly,
 * because it needs its own progress state.
 */
#include "workbook/UpdateTranslations.h"

#include <gtest/gtest.h>

#include "WorkbookFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "platform/ProgressState.h"

namespace {

class UpdateTranslationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The section name fills a whole row, so pv_ok is row 3 of the sheet and rows[2] in the
        // vectors the tests read.
        m_szTarget = WriteWorkbook(m_folder, "target.xlsx",
                                   {kFixtureHeader,
                                    {"[preview]", "[preview]", "[preview]", "[preview]", "[preview]", "V1"},
                                    {"pv_ok", "确定", "OK", "old", "alt", "V1"},
                                    {"pv_time", "时间", "12:00", "old", "alt", "V1"},
                                    {"pv_gone", "旧", "Gone", "keep me", "alt", "V1"},
                                    {"pv_case", "取消", "CANCEL", "old", "alt", "V1"}});
        // Each source row sets a trap: pv_time comes first under [menu] with text that must not be
        // taken, OK occurs twice with different translations, and Cancel differs from the target's
        // CANCEL in letter case. The version V2 must not reach the target.
        m_szSource = WriteWorkbook(m_folder, "source.xlsx",
                                   {kFixtureHeader,
                                    {"[menu]", "[menu]", "[menu]", "[menu]", "[menu]", "V2"},
                                    {"pv_time", "时间", "12:00", "wrong section", "falsch", "V2"},
                                    {"[preview]", "[preview]", "[preview]", "[preview]", "[preview]", "V2"},
                                    {"pv_ok", "确定", "OK", "ОК", "#N/A", "V2"},
                                    {"pv_ok2", "确定", "OK", "second", "zweite", "V2"},
                                    {"pv_time", "时间", "12:00", "Время", "Zeit", "V2"},
                                    {"pv_case", "取消", "Cancel", "Отмена", "Abbrechen", "V2"}});
    }
    // Runs the command with the language item answered; gives the target's rows.
    std::vector<std::vector<std::string>> Update(int iLanguageItem) {
        CMainWindow window(m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini")));
        // The answers are used in order, the target first and the source second; swapping them
        // would update the wrong file.
        m_frontEnd.m_lstFileAnswers = {{m_szTarget}, {m_szSource}};
        m_frontEnd.m_lstItemAnswers = {iLanguageItem};
        window.OnExcelUpdate();
        m_lstRows.clear();
        for (const CResultRow& row : window.GetRows())
            m_lstRows.push_back(GbkToUtf8(row.szItem + " " + row.szStatus));
        // Reading the file again, not the window's state, proves that the changes were saved.
        return ReadWorkbook(m_szTarget, 6);
    }
    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
    std::string m_szTarget, m_szSource;
    std::vector<std::string> m_lstRows;
};

TEST_F(UpdateTranslationsTest, AllLanguagesTakeTheFirstMatchAndKeepWhatMatchesNothing) {
    const auto rows = Update(4);  // " 0:简体中文", " 1:英文", " 2:俄语", " 3:德语", "全部"
    ASSERT_EQ(m_frontEnd.m_lstItemLists.size(), 1u);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstItemLists[0][2]), " 2:俄语");
    EXPECT_EQ(m_lstRows, std::vector<std::string>{"更新EXCEL 结束"});
    // The German cell of the first OK row is an error, and the search does not go on to pv_ok2,
    // which would have given "zweite".
    EXPECT_EQ(rows[2], (std::vector<std::string>{"pv_ok", "确定", "OK", "ОК", "alt",
                                                 "V1"}));  // an error keeps the old text
    EXPECT_EQ(rows[3], (std::vector<std::string>{"pv_time", "时间", "12:00", "Время", "Zeit",
                                                 "V1"}));  // by key in its section
    EXPECT_EQ(rows[4], (std::vector<std::string>{"pv_gone", "旧", "Gone", "keep me", "alt", "V1"}));
    // CANCEL finds Cancel despite the letter case, yet with all languages chosen the English cell
    // keeps its own spelling.
    EXPECT_EQ(rows[5], (std::vector<std::string>{"pv_case", "取消", "CANCEL", "Отмена", "Abbrechen", "V1"}));
}

TEST_F(UpdateTranslationsTest, OneLanguageOnlyAndTheEnglishColumnItself) {
    auto rows = Update(2);
    EXPECT_EQ(rows[2][3], "ОК");
    EXPECT_EQ(rows[2][4], "alt");  // German untouched
    // The target already holds the Russian texts from the run above; this run is checked for the
    // English and Chinese columns only.
    rows = Update(1);
    EXPECT_EQ(rows[5][2], "Cancel");  // the English column takes the source's spelling
    EXPECT_EQ(rows[5][1], "取消");
}

TEST_F(UpdateTranslationsTest, RefusalsLeaveTheTargetAsItWas) {
    const std::string szBefore = m_folder.Read("target.xlsx");
    // The same file twice.
    CMainWindow window(m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini")));
    // No language answer is scripted, as the refusal is due once both paths are known.
    m_frontEnd.m_lstFileAnswers = {{m_szTarget}, {m_szTarget}};
    window.OnExcelUpdate();
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), "源文件和目标文件相同，请重新开始!");
    // No language chosen.
    Update(-1);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), "请至少选择一种语言!");
    EXPECT_EQ(m_lstRows, std::vector<std::string>{"更新EXCEL 失败"});
    // A language the source lacks.
    m_szSource = WriteWorkbook(m_folder, "source.xlsx",
                               {{"key", "中文（简体中文）", "English（英文）"}, {"a", "甲", "A"}});
    // Item 2 is Russian in the target's header, while the source now has only Chinese and English.
    Update(2);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), "源文件中未找到选择的语言，请检查源文件!");
    EXPECT_EQ(m_folder.Read("target.xlsx"), szBefore);

    // Cancelled: nothing is saved.
    CWorkbook target;
    ASSERT_TRUE(target.Open(m_szTarget));
    CProgressState progress;
    // Cancelling before the call makes the outcome independent of timing. The target is open in
    // memory here, so the byte comparison below shows that nothing was written back to its file.
    progress.RequestCancel();
    CUpdateRequest request;
    request.pTarget = &target;
    request.szSourcePath = m_szSource;
    request.iLanguage = kAllLanguages;
    EXPECT_EQ(UpdateTranslations(request, progress).status, EWorkbookStatus::Cancelled);
    EXPECT_EQ(m_folder.Read("target.xlsx"), szBefore);
}

TEST_F(UpdateTranslationsTest, WithoutKeysRowsToMatchByKeyAreListedToVerify) {
    m_szSource = WriteWorkbook(m_folder, "source.xlsx",
                               {{"中文（简体中文）", "English（英文）", "Русский（俄语）"},
                                {"时间", "12:00", "Время"},
                                {"确定", "OK", "ОК"}});
    // This source has neither a key column nor section rows, and its Russian is column 3 where the
    // target's is column 4. The run still ends normally, with two rows left for the user to
    // settle.
    Update(2);
    EXPECT_EQ(m_lstRows, (std::vector<std::string>{"更新EXCEL 结束", "手动验证 待定",
                                                   "手动验证 待定"}));  // rows 2 and 3
}

}  // namespace
