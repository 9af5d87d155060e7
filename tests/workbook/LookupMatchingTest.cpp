/*
 * Checks the text rules behind looking up a translation: how a text is cleaned, when it is too
 * ambiguous to match by itself, how a column is searched, and how a found value becomes text. The
 * searches return sheet row numbers, with 0 for no match. Lengths are counted in GBK bytes, where
 * a Chinese character takes two.
 */
#include "workbook/LookupMatching.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "workbook/CellText.h"

namespace {

std::string Gbk(const char* szUtf8) {
    return Utf8ToGbk(szUtf8);
}

TEST(LookupMatchingTest, CleaningAndAmbiguity) {
    EXPECT_EQ(CleanLookupText(" \t\"it's\" ~here~ \r\n"), "its here");
    const std::string szLong = std::string(300, 'x');
    EXPECT_EQ(CleanLookupText(szLong), std::string(255, 'x'));
    // The cut at 255 bytes leaves 252 letters and three blanks, and the trim after it removes the
    // blanks. Trimming first would leave them at the end.
    EXPECT_EQ(CleanLookupText(std::string(252, 'x') + "    " + "yyyy"),
              std::string(252, 'x'));  // cut, then trimmed
    // 254 letters and a two-byte character make 256 bytes. A cut at 255 would split the character,
    // so it is dropped whole.
    EXPECT_EQ(CleanLookupText(std::string(254, 'x') + Gbk("中")),
              std::string(254, 'x'));  // never half a character

    EXPECT_FALSE(IsAmbiguousValue(Gbk("确定OK")));
    for (const char* szText : {"12:00", "1/2", "A~B", "x", "[preview]"})
        EXPECT_TRUE(IsAmbiguousValue(szText)) << szText;
    // 255 bytes is the longest text that can be looked up; one more makes it ambiguous.
    EXPECT_TRUE(IsAmbiguousValue(std::string(256, 'a')));
    EXPECT_FALSE(IsAmbiguousValue(std::string(255, 'a')));
}

TEST(LookupMatchingTest, FindsTheFirstRowLetterCaseAsideAndWildcards) {
    CLookupColumn column;
    column.Add(2, "Record");
    // A cell without text keeps its place in the row order but is not matched.
    column.AddNonText(3);
    column.Add(4, Gbk("录像Record"));
    column.Add(5, "record");
    column.Add(6, Gbk("Фильтр Ａ"));
    column.Add(7, "Record");
    EXPECT_EQ(column.Find("RECORD"), 2);     // the first from the top
    // Row 4 is passed over although it contains the word: without wildcards the whole text has to
    // be equal.
    EXPECT_EQ(column.Find("record", 3), 5);  // at or below a section's header row
    EXPECT_EQ(column.Find(Gbk("录像record")), 4);
    EXPECT_EQ(column.Find(Gbk("фИЛЬТР ａ")), 6);  // Cyrillic and full-width letters too
    EXPECT_EQ(column.Find("Rec*"), 2);
    EXPECT_EQ(column.Find(Gbk("??Rec*")), 4);  // "?" is one character, a GBK one included
    EXPECT_EQ(column.Find("*d", 6), 7);
    EXPECT_EQ(column.Find("Recorder"), 0);
    EXPECT_EQ(column.Find(""), 0);
    EXPECT_EQ(column.Find(std::string(256, 'a')), 0);  // longer than a lookup takes
}

TEST(LookupMatchingTest, WildcardPatterns) {
    const struct {
        const char* szText;
        const char* szPattern;
        bool bMatch;
    } cases[] = {
        {"abc", "a*c", true},   {"abc", "a*", true},  {"abc", "*", true},
        {"", "*", true},        {"abc", "a?c", true}, {"abc", "a?", false},
        {"abcbc", "*bc", true}, {"abc", "b*", false}, {"aXbXc", "a*b*c", true},
    };
    // The pattern has to cover the whole text, so "a?" fails on "abc". For "abcbc" and "*bc" the
    // star must give up the first "bc" and take "abc" instead.
    for (const auto& test : cases)
        EXPECT_EQ(MatchesWildcards(test.szText, test.szPattern), test.bMatch)
            << test.szText << " ~ " << test.szPattern;
}

TEST(LookupMatchingTest, ResultsAreTurnedIntoText) {
    EXPECT_EQ(ValueAsText(CCellValue::Number(0.1)), CCellValue::Text("0.1"));
    EXPECT_EQ(ValueAsText(CCellValue::Number(1e20)), CCellValue::Text("1E+20"));
    // Numbers keep 15 significant digits, so the digits after 123456789012345 round it up to
    // ...346.
    EXPECT_EQ(ValueAsText(CCellValue::Number(123456789012345678.0)),
              CCellValue::Text("1.23456789012346E+17"));
    EXPECT_EQ(ValueAsText(CCellValue::Number(42)), CCellValue::Text("42"));
    EXPECT_EQ(ValueAsText(CCellValue::Boolean(true)), CCellValue::Text("TRUE"));
    EXPECT_EQ(ValueAsText(CCellValue::Empty()), CCellValue::Text(""));
    // Errors are the exception: they pass through unchanged, so a missing translation stays an
    // error cell.
    EXPECT_EQ(ValueAsText(CCellValue::Error("#N/A")), CCellValue::Error("#N/A"));
}

}  // namespace
