/*
 * Exercises the two commands that take a translation workbook apart: the export to .cfg text files
 * in each language's code page, and the split into workbooks holding the rows still to be
 * translated. The fixture builds one workbook with finished, "#N/A" and empty cells, and Run()
 * starts a command with that workbook and a chosen language. Tests queue the save path or folder
 * before calling Run(), then compare the result rows and the files written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "WorkbookFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"

namespace {

class ExportSplitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Turns off opening the output folder before any window reads the settings.
        m_folder.Write("SysCfg.ini", "[set]\nautoopenfolder=0\n");
        m_szBook = WriteWorkbook(
            m_folder, "book.xlsx",
            {{"key", "中文（简体中文）GB2312-0", "English（英文）ISO8859-1", "Ελληνικά（希腊）ISO8859-7",
              "עברית（希伯来语）ISO8859-8", "Klingon（克林贡语）x", "版本"},
             {"[preview]", "[preview]", "[preview]", "[preview]", "[preview]", "[preview]", "V1"},
             {"ok", "确定", "OK", "Εντάξει ✓", "#N/A", "#N/A", "V1"},
             {"yes", "是", "Yes", "Ναι", "כן", "#N/A", "V1"},
             {"ok2", "好", "OK", "Εντάξει", "#N/A", "", "V1"}});
    }
    std::vector<std::string> Run(void (CMainWindow::*command)(), int iLanguage) {
        CMainWindow window(m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini")));
        // The workbook goes to the front because the command asks for it first; a save path queued
        // by the test stays behind it.
        m_frontEnd.m_lstFileAnswers.push_front({m_szBook});
        m_frontEnd.m_lstItemAnswers = {iLanguage};
        (window.*command)();
        std::vector<std::string> rows;
        for (const CResultRow& row : window.GetRows())
            rows.push_back(GbkToUtf8(row.szItem + " " + row.szStatus + " " + row.szRemark));
        return rows;
    }
    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
    std::string m_szBook;
};

TEST_F(ExportSplitTest, OneLanguageIsWrittenInItsCodePageWithLfLineEnds) {
    m_frontEnd.m_lstFileAnswers = {{m_folder.PathOf("greek.CFG")}};
    const std::vector<std::string> rows = Run(&CMainWindow::OnExcelExport, 2);
    ASSERT_EQ(m_frontEnd.m_lstItemLists.size(), 1u);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstItemLists[0].back()), "选择全部");
    EXPECT_EQ(m_frontEnd.m_lstFileRequests.back().szInitialName, "gui_value2.cfg");
    // An upper-case extension is no extension: ".cfg" is added.
    const std::string szPath = m_folder.PathOf("greek.CFG.cfg");
    // Code page 28597 is ISO 8859-7, which has no check mark. The character becomes "?" and the
    // warning names sheet row 3, but the export still completes.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "导出翻译 完成 " + szPath,
                        "导出翻译 警告 greek.CFG.cfg 行号:3 有代码页28597无法表示的字符，已写为?"}));
    // Each row gives one line, and the header is cut down to the language name in front of the
    // bracket.
    EXPECT_EQ(m_folder.Read("greek.CFG.cfg"),
              Utf8ToCodePage(28597, "Ελληνικά\n[preview]\nΕντάξει ?\nΝαι\nΕντάξει\n").szBytes);
}

TEST_F(ExportSplitTest, EveryLanguageGoesToItsFileAndHebrewIsReversed) {
    m_frontEnd.m_lstFolderAnswers = {m_folder.PathOf("out")};
    std::filesystem::create_directories(m_folder.PathOf("out"));
    // With all languages chosen, the command asks for a folder and names the files by language
    // number.
    const std::vector<std::string> rows = Run(&CMainWindow::OnExcelExport, 5);
    EXPECT_EQ(rows.front(), "导出翻译 完成 " + m_folder.PathOf("out"));
    for (int n = 0; n <= 4; ++n)
        EXPECT_TRUE(std::filesystem::exists(m_folder.PathOf("out/gui_value" + std::to_string(n) + ".cfg")))
            << n;
    EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("out/gui_value5.cfg")));  // the version column
    // These files end their lines with CR LF, unlike the single-language export, which uses LF
    // alone.
    EXPECT_EQ(m_folder.Read("out/gui_value1.cfg"), "English\r\n[preview]\r\nOK\r\nYes\r\nOK\r\n");
    // Visual order: each Hebrew line reversed (a Latin run keeps its order); the section line stays.
    EXPECT_EQ(m_folder.Read("out/gui_value3.cfg"),
              Utf8ToCodePage(1255, "תירבע\r\n[preview]\r\nN/A#\r\nןכ\r\nN/A#\r\n").szBytes);
}

// A row is still to translate when its cell is "#N/A" or empty. The "yes" row has a Hebrew text
// and is left out, and so is the section row.
TEST_F(ExportSplitTest, SplitKeepsTheRowsStillToTranslateOncePerEnglishText) {
    m_frontEnd.m_lstFileAnswers = {{m_folder.PathOf("he")}};
    std::vector<std::string> rows = Run(&CMainWindow::OnExcelSplit, 3);
    EXPECT_EQ(m_frontEnd.m_lstFileRequests.back().szInitialName, "3_Hebrew");
    EXPECT_EQ(rows, std::vector<std::string>{"分解翻译 完成 " + m_folder.PathOf("he.xls")});
    // The columns are English, Chinese and the chosen language, with "#N/A" replaced by an empty
    // cell to fill in. The Chinese text comes from the first of the two "OK" rows, 确定 and not 好.
    EXPECT_EQ(ReadWorkbook(m_folder.PathOf("he.xls"), 3),
              (std::vector<std::vector<std::string>>{
                  {"English（英文）ISO8859-1", "中文（简体中文）GB2312-0", "עברית（希伯来语）ISO8859-8"},
                  {"OK", "确定", ""}}));  // "OK" twice: once
    CWorkbook book;
    ASSERT_TRUE(book.Open(m_folder.PathOf("he.xls")));
    EXPECT_EQ(book.GetWorksheet(1)->GetColumnWidth(1), 50);
    EXPECT_EQ(book.GetWorksheet(1)->GetStyle(2, 2).szFontName, "宋体");

    // Every language: named by number and English name, or the Chinese name when it has none.
    m_frontEnd.m_lstFolderAnswers = {m_folder.PathOf("all")};
    std::filesystem::create_directories(m_folder.PathOf("all"));
    rows = Run(&CMainWindow::OnExcelSplit, 5);
    EXPECT_EQ(rows, std::vector<std::string>{"分解翻译 完成 " + m_folder.PathOf("all")});
    EXPECT_TRUE(std::filesystem::exists(m_folder.PathOf("all/2_Greece.xlsx")));
    EXPECT_TRUE(std::filesystem::exists(m_folder.PathOf("all/3_Hebrew.xlsx")));
    // Klingon has "#N/A" for OK and Yes and an empty cell for the second OK, which is a repeat, so
    // two data rows remain.
    EXPECT_EQ(ReadWorkbook(m_folder.PathOf("all/4_克林贡语.xlsx"), 1).size(), 3u);  // header, OK, Yes
    // Nothing to translate: the header, and the formatted empty row below it.
    EXPECT_EQ(ReadWorkbook(m_folder.PathOf("all/2_Greece.xlsx"), 1),
              (std::vector<std::vector<std::string>>{{"English（英文）ISO8859-1"}, {""}}));
}

TEST_F(ExportSplitTest, SplitNeedsTheEnglishAndChineseColumns) {
    m_szBook = WriteWorkbook(m_folder, "noenglish.xlsx",
                             {{"key", "中文（简体中文）", "Ελληνικά（希腊）"}, {"a", "甲", "#N/A"}});
    // The language number passed here is not used, since the command ends before it asks for one.
    EXPECT_EQ(Run(&CMainWindow::OnExcelSplit, 0),
              std::vector<std::string>{"分解翻译 失败 EXCEL表中未找到英文列,故无法导出!"});
    EXPECT_TRUE(m_frontEnd.m_lstItemLists.empty());  // stopped before the language choice
}

}  // namespace
