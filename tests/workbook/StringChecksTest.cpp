/*
 * Runs the main window's workbook check end to end on a small workbook written afresh for each
 * test. Run, from the base fixture, scripts the file and language answers and returns the result
 * rows as UTF-8. The tests then reopen the workbook for cell values and fill colours, or compare
 * its bytes where a run must refuse.
 */
#include "workbook/StringChecks.h"

#include "TranslationCheckFixture.h"

namespace {

class StringChecksTest : public CTranslationCheckTest {
  protected:
    void SetUp() override {
        // Columns 3, 4 and 5 hold English, Greek and Romanian, and k1 to k6 sit in rows 2 to 7.
        // Row 3 is empty in all three, so it must give no finding.
        m_szBook = WriteWorkbook(m_folder, "book.xlsx",
                                 {{"key", "中文（简体中文）", "English（英文）", "Ελληνικά（希腊）",
                                   "Română（罗马尼亚语）", "版本"},
                                  {"k1", "甲", "%d items", "%s στοιχεία", "%s elemente", "V1"},
                                  {"k2", "乙", "", "", "", "V1"},
                                  {"k3", "丙", "Close", "   ", "Închide", "V1"},
                                  {"k4", "丁", "Line", "Γραμμή\n", "Linie\nnouă", "V1"},
                                  {"k5", "戊", "Close", "Κλείσιμο 关闭", "关闭", "V1"},
                                  {"k6", "己", "Missing", "#N/A", "Lipsă", "V1"}});
    }
    std::string m_szBook;
};

TEST_F(StringChecksTest, AllLanguagesChecksEachLanguageButChineseAndEnglishAndMarksTheCells) {
    const auto rows = Run(&CMainWindow::OnExcelCheck, m_szBook, 4);
    ASSERT_EQ(m_frontEnd.m_lstItemLists.size(), 1u);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstItemLists[0].back()), "全部");
    // Order counts here: Greek's findings by row, then Romanian's. The row 5 finding names no
    // language, and only the colour check below ties it to column 5.
    EXPECT_EQ(
        rows,
        (std::vector<std::string>{
            "检查EXCEL 失败 希腊的翻译中%s%d的格式与英文中不一致,\n行号:2\n当前格式为:%s\n英文格式为:%d",
            "检查EXCEL 失败 希腊有未翻译的字符串:\n行号为:4\n英文为:Close",
            // A character GBK lacks is named, not turned into "?".
            "检查EXCEL 失败 希腊的翻译中包含非当前语言字符集的字符:\n行号为:6\n翻译为:Κλε<U+03AF>σιμο 关闭",
            "检查EXCEL 失败 希腊有未翻译的字符串:\n行号为:7\n英文为:Missing",
            "检查EXCEL 失败 罗马尼亚语的翻译中%s%d的格式与英文中不一致,\n行号:2\n当前格式为:%s\n英文格式为:%d",
            "检查EXCEL 失败 \n行号:5含有特殊字符", "检查EXCEL 完成 " + m_szBook}));
    EXPECT_EQ(ValueOf(m_szBook, 4, 4), CCellValue::Error("#N/A"));  // blanks only: untranslated
    for (auto [iRow, iCol] : {std::pair{2, 4}, {4, 4}, {6, 4}, {7, 4}, {2, 5}, {5, 5}})
        EXPECT_EQ(FillOf(m_szBook, iRow, iCol), kYellow) << iRow << "," << iCol;
    // In row 5 the Greek text merely ends in a line break and stays unmarked, while the Romanian
    // one has its break inside and is marked.
    for (auto [iRow, iCol] : {std::pair{3, 4}, {5, 4}, {6, 5}, {2, 2}})
        EXPECT_EQ(FillOf(m_szBook, iRow, iCol), kNoColour) << iRow << "," << iCol;
}

TEST_F(StringChecksTest, OneLanguageIsTheLanguageColumnOfThatItem) {
    const auto rows = Run(&CMainWindow::OnExcelCheck, m_szBook, 0);  // Simplified Chinese, code page 936
    EXPECT_EQ(
        rows,
        (std::vector<std::string>{
            "检查EXCEL 失败 简体中文的翻译中%s%d的格式与英文中不一致,\n行号:2\n当前格式为:\n英文格式为:%d",
            "检查EXCEL 完成 " + m_szBook}));
}

TEST_F(StringChecksTest, RefusalsWriteNothing) {
    const std::string szBefore = m_folder.Read("book.xlsx");
    const std::string szNoEnglish = WriteWorkbook(
        m_folder, "no-english.xlsx", {{"key", "中文（简体中文）", "Deutsch（德语）"}, {"a", "甲", "A"}});
    EXPECT_EQ(Run(&CMainWindow::OnExcelCheck, szNoEnglish, 0),
              std::vector<std::string>{"检查EXCEL 失败 EXCEL表中未找到英文列,故无法检查!"});
    // Run starts with a new front end, so an empty list shows that this run ended before asking
    // for a language.
    EXPECT_TRUE(m_frontEnd.m_lstItemLists.empty());
    EXPECT_EQ(Run(&CMainWindow::OnExcelCheck, m_szBook, -1),
              std::vector<std::string>{"检查EXCEL 失败 未选择语言!"});
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), "请至少选择一种语言!");
    EXPECT_EQ(m_folder.Read("book.xlsx"), szBefore);
}

}  // namespace
