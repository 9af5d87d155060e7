/*
 * Runs the workbook generation of CMainWindow with scripted dialog answers and checks the new
 * workbook's cells, then the refusals. SetUp writes a main configuration file and a base workbook
 * into a temporary folder. A test queues paths in the front end before it calls OnExcelGenerate,
 * which takes them in the order main file, base, new file. The outcome is read from the window's
 * rows, the recorded messages and the file on disk. Window texts are GBK, so they are turned into
 * UTF-8 before they meet the literals here.
 */
#include <gtest/gtest.h>

#include "WorkbookFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"

namespace {

class GenerateWorkbookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_szMain = m_folder.Write("1024x768.cfg", Utf8ToGbk(WithCrLf(kFixtureMainFile)));
        // "OK" stands on rows 3 and 4 and the key pv_time on rows 5 and 8, with different
        // translations, so the expected rows show which of two candidates was taken.
        m_szBase = WriteWorkbook(m_folder, "base.xlsx",
                                 {kFixtureHeader,
                                  {"[preview]", "[preview]", "[preview]", "[preview]", "[preview]", "V1"},
                                  {"pv_ok", "确定", "OK", "ОК-1", "OK-1", "V1"},
                                  {"other_ok", "确定", "OK", "ОК-2", "OK-2", "V2"},
                                  {"pv_time", "时间", "12:00", "Время", "Zeit", "V1"},
                                  {"pv_x", "关", "X", "Закрыть", "", "V1"},
                                  {"[menu]", "[menu]", "[menu]", "[menu]", "[menu]", "V1"},
                                  {"pv_time", "时间", "12:00", "Время-2", "Zeit-2", "V1"}});
    }
    std::vector<std::string> Rows(const CMainWindow& window) const {
        std::vector<std::string> texts;
        for (const CResultRow& row : window.GetRows())
            texts.push_back(GbkToUtf8(row.szItem + " " + row.szStatus + " " + row.szRemark));
        return texts;
    }
    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
    std::string m_szMain, m_szBase;
};

TEST_F(GenerateWorkbookTest, RowsFollowTheMainFileAndTakeTheBaseTranslations) {
    CMainWindow window(m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini")));
    const std::string szNew = m_folder.PathOf("new.xlsx");
    m_frontEnd.m_lstFileAnswers = {{m_szMain}, {m_szBase}, {szNew}};
    window.OnExcelGenerate();
    // Row 10 is st_c, the last row of the table below: one header, then nine rows from the main
    // file. pv_new on row 6 lacks translations too but is not listed, as its section [preview] is
    // in the base.
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"生成EXCEL 结束 " + szNew, "手动验证 待定 行号:10"}));

    const std::vector<std::vector<std::string>> expected = {
        kFixtureHeader,
        // A section row carries its name in every column but the last.
        {"[preview]", "[preview]", "[preview]", "[preview]", "[preview]", "V1"},
        {"pv_ok", "确定", "OK", "ОК-1", "OK-1", "V1"},        // the upper of two equal texts
        {"pv_time", "时间", "12:00", "Время", "Zeit", "V1"},  // by key, from its section down
        {"pv_x", "关", "X", "Закрыть", "", "V1"},             // by key: one letter; an empty cell stays empty
        {"pv_new", "全新", "Brand new", "#N/A", "#N/A", "#N/A"},
        {"[menu]", "[menu]", "[menu]", "[menu]", "[menu]", "V1"},
        {"mn_ok", "确定", "ok", "ОК-1", "OK-1", "V1"},  // letter case aside
        {"[setup]", "[setup]", "[setup]", "[setup]", "[setup]", "#N/A"},
        // Its window is not in the base: it keeps the text match and is listed to verify.
        {"st_c", "丙", "C", "#N/A", "#N/A", "#N/A"},
    };
    EXPECT_EQ(ReadWorkbook(szNew, 6), expected);

    CWorkbook book;
    // Styles and cell kinds do not show in the strings compared above, so the file is opened again
    // as a workbook.
    ASSERT_TRUE(book.Open(szNew));
    const CWorksheet& sheet = *book.GetWorksheet(1);
    EXPECT_EQ(book.GetWorksheetCount(), 3);
    EXPECT_EQ(sheet.GetStyle(2, 2).iFillColour, 0x99CCFF);  // section rows light blue
    EXPECT_EQ(sheet.GetStyle(3, 2).iFillColour, 0xFFFFFF);
    EXPECT_EQ(sheet.GetStyle(3, 2).szFontName, "宋体");
    EXPECT_EQ(sheet.GetStyle(3, 3).szFontName, "Times New Roman");
    EXPECT_EQ(sheet.GetColumnWidth(3), 20);
    // Row 6 is pv_new and column 4 its Russian cell: it must hold a real error value, not the text
    // "#N/A".
    EXPECT_EQ(sheet.GetValue(6, 4), CCellValue::Error("#N/A"));
}

TEST_F(GenerateWorkbookTest, RefusesTheBaseAsNewFileAndLanguageFiles) {
    CMainWindow window(m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini")));
    // The third answer repeats the base path, so the new file would replace its own source.
    m_frontEnd.m_lstFileAnswers = {{m_szMain}, {m_szBase}, {m_szBase}};
    window.OnExcelGenerate();
    // back() on an empty list is undefined, so the test stops here if no message came.
    ASSERT_FALSE(m_frontEnd.m_lstMessages.empty());
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), "新文件不能覆盖原已存在文件，请重新开始!");

    CMainWindow other(m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini")));
    const std::string szLanguage = m_folder.Write("gui_value1.cfg", "Русский\r\n[preview]\r\nx\r\n");
    m_frontEnd.m_lstFileAnswers = {{szLanguage}};
    other.OnExcelGenerate();
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), "请选择主配置文件!");

    // A base without a key column stops before anything is written, and says why.
    const std::string szNoKey =
        WriteWorkbook(m_folder, "nokey.xlsx", {{"x", "中文（简体中文）", "English（英文）"}});
    // The queue is replaced, not extended, so answers left over from the refused runs cannot shift
    // this one.
    m_frontEnd.m_lstFileAnswers = {{m_szMain}, {szNoKey}, {m_folder.PathOf("out.xlsx")}};
    CMainWindow third(m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini")));
    third.OnExcelGenerate();
    EXPECT_EQ(Rows(third), std::vector<std::string>{"生成EXCEL 失败 基础EXCEL文件中未找到key、中文或英文列"});
    EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("out.xlsx")));
}

}  // namespace
