/*
 * Covers three commands that rewrite a translation table: filtering repeated English texts,
 * merging two tables, and normalizing the cell colours. Each test queues file answers in the order
 * the command asks for them, runs the command in a new window and compares the result rows with
 * the saved workbook. Refused input leaves no result row, so those cases check the last message
 * instead. The settings file in the temporary folder links the test to the window: values must be
 * written before Run().
 */
#include <gtest/gtest.h>

#include "WorkbookFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "app/WorkbookQuestions.h"
#include "platform/ProgramText.h"

namespace {

class FilterMergeNormalizeTest : public ::testing::Test {
  protected:
    std::vector<std::string> Run(void (CMainWindow::*command)()) {
        // A new window for each run, so its rows hold nothing from an earlier command and it works
        // with the settings as they stand now.
        CMainWindow window(m_frontEnd, Settings());
        (window.*command)();
        std::vector<std::string> rows;
        for (const CResultRow& row : window.GetRows())
            rows.push_back(GbkToUtf8(row.szItem + " " + row.szStatus));
        return rows;
    }
    // Builds a new store over the same file at each call, so a value written through one is found
    // by the next.
    CSettingsStore Settings() const { return CSettingsStore(m_folder.PathOf("SysCfg.ini")); }
    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
};

TEST_F(FilterMergeNormalizeTest, FilterKeepsTheFirstRowOfEachEnglishText) {
    const std::string szSource = WriteWorkbook(m_folder, "a.xlsx",
                                               {{"key", "中文（简体中文）", "English（英文）", "版本"},
                                                {"k1", "确定", "OK", "V1"},
                                                {"k2", "好", "ok", "V2"},  // letter case aside: a repeat
                                                {"k3", "取消", "Cancel", "V1"},
                                                {"k4", "确认", "OK", "V3"}});
    // The source comes first, then the file to write.
    m_frontEnd.m_lstFileAnswers = {{szSource}, {m_folder.PathOf("out.xlsx")}};
    EXPECT_EQ(Run(&CMainWindow::OnExcelFilter), std::vector<std::string>{"重复翻译过滤 完成"});
    // Both later rows fall away, k2 because case is ignored and k4 as an exact repeat, although
    // their versions differ from k1's. The header row stays in place.
    EXPECT_EQ(ReadWorkbook(m_folder.PathOf("out.xlsx"), 4),
              (std::vector<std::vector<std::string>>{{"key", "中文（简体中文）", "English（英文）", "版本"},
                                                     {"k1", "确定", "OK", "V1"},
                                                     {"k3", "取消", "Cancel", "V1"}}));
    // The new file may not be the source; a name without extension gets the first filter's.
    m_frontEnd.m_lstFileAnswers = {{szSource}, {szSource}};
    EXPECT_TRUE(Run(&CMainWindow::OnExcelFilter).empty());
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), "新文件不能为将要过滤的文件，请重新开始!");
    m_frontEnd.m_lstFileAnswers = {{szSource}, {m_folder.PathOf("plain")}};
    Run(&CMainWindow::OnExcelFilter);
    EXPECT_TRUE(std::filesystem::exists(m_folder.PathOf("plain.xls")));
}

TEST_F(FilterMergeNormalizeTest, MergePutsTheWiderTableFirst) {
    const std::string szNarrow = WriteWorkbook(
        m_folder, "narrow.xlsx",
        {{"key", "中文（简体中文）", "English（英文）"}, {"n1", "确定", "OK"}, {"n2", "新", "New"}});
    const std::string szWide =
        WriteWorkbook(m_folder, "wide.xlsx",
                      {{"key", "中文（简体中文）", "English（英文）", "Русский（俄语）", "版本"},
                       {"w1", "确定", "OK", "ОК", "V2"}});
    // The narrow table is chosen first on purpose, so the expected order can only come from
    // comparing the widths, 3 columns against 5.
    m_frontEnd.m_lstFileAnswers = {{szNarrow}, {szWide}, {m_folder.PathOf("m.xlsx")}};
    EXPECT_EQ(Run(&CMainWindow::OnExcelMerge), std::vector<std::string>{"文件合并 完成"});
    // Rows n1 and w1 share the English text "OK". As the wider table goes first, w1 is the one
    // kept and n1 is dropped as the repeat.
    EXPECT_EQ(ReadWorkbook(m_folder.PathOf("m.xlsx"), 5),
              (std::vector<std::vector<std::string>>{
                  {"key", "中文（简体中文）", "English（英文）", "Русский（俄语）", "版本"},
                  {"w1", "确定", "OK", "ОК", "V2"},  // the wider table's row wins
                  {"n2", "新", "New", "", ""}}));    // one header row; the narrow rows' extra columns empty
    // No save path is queued, because the command must stop as soon as the second choice turns out
    // to be the first file again.
    m_frontEnd.m_lstFileAnswers = {{szNarrow}, {szNarrow}};
    EXPECT_TRUE(Run(&CMainWindow::OnExcelMerge).empty());
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), "不能合并同一文件，请重新开始!");
}

TEST_F(FilterMergeNormalizeTest, NormalizeColoursSectionCellsAndSavesAsTheSettingsSay) {
    const std::string szBook = WriteWorkbook(m_folder, "n.xlsx",
                                             {{"key", "中文（简体中文）", "English（英文）", "版本"},
                                              {"[preview]", " [preview] ", "[preview]", "V1"},
                                              {"k1", "确定", "[OK]", "V1"}});
    // The setting keeps red in the lowest byte: 0x00FFEE is red EE, green FF and blue 00, which a
    // style shows as 0xEEFF00.
    Settings().WriteInt(ESetting::ReleaseColor, 0x00FFEE);  // 0x00BBGGRR: yellow-ish
    // With automatic saving off, the command has to ask before it writes the workbook.
    Settings().WriteInt(ESetting::AutoSaved, 0);
    m_frontEnd.m_lstFileAnswers = {{szBook}};
    m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::No};
    // Comparing whole files also catches a save that would change nothing visible in the cells.
    const std::string szBefore = m_folder.Read("n.xlsx");
    // Declining the save still counts as completed; only the file stays as it was.
    EXPECT_EQ(Run(&CMainWindow::OnExcelNormalize), std::vector<std::string>{"规范化EXCEL 完成"});
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), kAskSaveWorkbook);
    EXPECT_EQ(m_folder.Read("n.xlsx"), szBefore);  // not saved when the answer is no

    // The same workbook again, now with the save accepted, so the colours can be read from disk.
    m_frontEnd.m_lstFileAnswers = {{szBook}};
    m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::Yes};
    Run(&CMainWindow::OnExcelNormalize);
    CWorkbook book;
    ASSERT_TRUE(book.Open(szBook));
    const CWorksheet& sheet = *book.GetWorksheet(1);
    // Two colours are in play: the release colour from the settings for the header and version
    // cells, and 0x99CCFF for cells whose text is in square brackets.
    EXPECT_EQ(sheet.GetStyle(1, 1).iFillColour, 0xEEFF00);  // the header too
    EXPECT_EQ(sheet.GetStyle(2, 2).iFillColour, 0x99CCFF);  // blanks around a section name
    EXPECT_EQ(sheet.GetStyle(2, 4).iFillColour, 0xEEFF00);  // the version cell of a section row
    EXPECT_EQ(sheet.GetStyle(3, 3).iFillColour, 0x99CCFF);  // any bracketed text
    EXPECT_EQ(sheet.GetColumnWidth(2), 20);

    Settings().WriteInt(ESetting::AllowModify, 0);
    // Emptied so that the check below sees only requests made by the next run; a file dialog shown
    // there would leave an entry.
    m_frontEnd.m_lstFileRequests.clear();
    EXPECT_TRUE(Run(&CMainWindow::OnExcelNormalize).empty());
    EXPECT_TRUE(m_frontEnd.m_lstFileRequests.empty());  // nothing asked, nothing opened
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText),
              "请在菜单\"设置-EXCEL\"下选择允许修改EXCEL文档");
}

}  // namespace
