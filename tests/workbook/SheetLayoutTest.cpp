/*
 * Checks how the header row of a sheet is understood: language and native names cut out of heading
 * texts, column letters, code pages by language, and the layout that ReadSheetLayout derives from
 * a whole sheet. The last test builds its sheet in memory, so no file is involved. Rows and
 * columns count from 1, languages from 0.
 */
#include "workbook/SheetLayout.h"

#include <gtest/gtest.h>

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "workbook/ColumnNames.h"
#include "workbook/LanguageTables.h"

namespace {

std::string Gbk(const char* szUtf8) {
    return Utf8ToGbk(szUtf8);
}

TEST(SheetLayoutTest, HeaderTextsGiveLanguageAndNativeNames) {
    // The language name stands between the brackets and the native name before the opening one. A
    // heading without brackets is its own language name and has no native name.
    const struct {
        const char* szHeader;
        const char* szLanguage;
        const char* szNative;
    } cases[] = {
        {"Русский（俄语）ISO8859-5", "俄语", "Русский"},
        {"（俄语）", "（俄语）", ""},            // a bracket at byte 0: no language of its own
        {"x）y（z", "", "x）y"},                 // the closing bracket first: an empty name
        {"Deutsch(德语)ISO8859-1", "德语", ""},  // ASCII brackets, no native name
        {"key", "key", ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(GbkToUtf8(LanguageName(Gbk(test.szHeader))), test.szLanguage) << test.szHeader;
        EXPECT_EQ(GbkToUtf8(NativeName(Gbk(test.szHeader))), test.szNative) << test.szHeader;
    }
}

TEST(SheetLayoutTest, ColumnLettersAndNumbersAreInverse) {
    // With two letters, AZ is 1 * 26 + 26 = 52 and YY is 25 * 26 + 25 = 675, the highest column
    // that gets letters here. Columns outside the range give an empty string.
    const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"}, {52, "AZ"},
                                                 {53, "BA"}, {675, "YY"}, {676, ""},  {0, ""}};
    for (const auto& [iColumn, szLetters] : cases) {
        EXPECT_EQ(ColumnLetters(iColumn), szLetters) << iColumn;
        // An empty string has no way back: ColumnNumber gives -1 for it, not the column it came
        // from.
        if (*szLetters) {
            EXPECT_EQ(ColumnNumber(szLetters), iColumn) << szLetters;
        }
    }
    EXPECT_EQ(ColumnNumber("ab"), 28);
    EXPECT_EQ(ColumnNumber("abc"), -1);
    EXPECT_EQ(ColumnNumber(""), -1);
    // Takes the column first and then the row, the reverse of the sheet's own calls.
    EXPECT_EQ(CellName(2, 15), "B15");
}

TEST(SheetLayoutTest, LanguageTablesGiveCodePagesAndEnglishNames) {
    EXPECT_EQ(CodePageOfLanguage(Gbk(" 德语 ")), 1252);
    // Blanks around a name do not matter, but its wording does: this other word for German does
    // not get 1252.
    EXPECT_EQ(CodePageOfLanguage(Gbk("德文")), 936);
    EXPECT_EQ(CodePageOfLanguage(Gbk("意大利")), 1254);
    EXPECT_EQ(CodePageOfLanguage(Gbk("罗马尼亚语")), 65001);
    EXPECT_EQ(CodePageOfLanguage("ISO8859-8"), 1255);
    EXPECT_EQ(EnglishLanguageName(Gbk("繁体中文")), "TradChinese");
    EXPECT_EQ(EnglishLanguageName(Gbk("克林贡语")), "");
}

TEST(SheetLayoutTest, ReadsColumnsLanguagesAndTheLastDataRow) {
    // A new workbook already has a first sheet, which can be filled without opening a file.
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    const char* header[] = {"key",
                            "Chinese（简体中文）GB2312-0",
                            "English（英文）ISO8859-1",
                            "Русский（俄语）ISO8859-5",
                            "עברית（希伯来语）ISO8859-8",
                            "版本",
                            "",
                            "stray"};
    for (int c = 1; c <= 8; ++c) sheet.SetValue(1, c, CCellValue::Text(header[c - 1]));
    sheet.SetValue(2, 1, CCellValue::Text("[preview]"));
    sheet.SetValue(3, 1, CCellValue::Text("ok"));
    // Text without a key: the last data row follows the key column, so the layout ends at row 3
    // and not at row 6.
    sheet.SetValue(6, 3, CCellValue::Text("below the last key"));
    const CSheetLayout layout = ReadSheetLayout(sheet);
    EXPECT_EQ(layout.m_iRowNum, 3);
    // The empty heading in column 7 ends the header, so "stray" in column 8 is not counted.
    EXPECT_EQ(layout.m_iColNum, 6);
    EXPECT_EQ(layout.m_iKeyCol, 1);
    EXPECT_EQ(layout.m_iChineseCol, 2);
    EXPECT_EQ(layout.m_iEnglishCol, 3);
    EXPECT_EQ(layout.m_iFirstOtherCol, 4);
    // Columns 4 and 5. The version column comes after the languages and is not one of them.
    EXPECT_EQ(layout.m_iOtherLangNum, 2);
    EXPECT_EQ(layout.m_iVersionCol, 6);
    // The list holds Chinese, English, Russian and Hebrew, so index 3 belongs to column 5. The
    // test stops here if it is shorter, as index 3 is read next.
    ASSERT_EQ(layout.m_lstLanguage.size(), 4u);
    EXPECT_EQ(GbkToUtf8(layout.m_lstLanguage[3]), "希伯来语");
    EXPECT_EQ(FindLanguageColumn(sheet, Gbk("希伯来语")), 5);
    // The heading exists, but the key column is no language, so it is not found.
    EXPECT_EQ(FindLanguageColumn(sheet, "key"), -1);
    EXPECT_EQ(GbkToUtf8(LanguageChoiceItems(layout.m_lstLanguage, true, "全部")[0]), " 0:简体中文");
    EXPECT_EQ(GbkToUtf8(LanguageChoiceItems(layout.m_lstLanguage, false, "全部").back()), "全部");

    // A sheet without a header gives zero rows and columns instead of failing.
    CWorkbook empty;
    EXPECT_EQ(ReadSheetLayout(*empty.GetWorksheet(1)).m_iRowNum, 0);
    EXPECT_EQ(ReadSheetLayout(*empty.GetWorksheet(1)).m_iColNum, 0);
}

}  // namespace
