/*
 * Exercises the block operations of a worksheet: copy, paste values, clear, delete, auto fill,
 * sort and removal of duplicates. A typical test types a small grid with Fill, runs one operation,
 * and compares the block that Texts reads back with the expected rows. Formats, merged blocks, row
 * heights and formulas are checked separately, since displayed texts do not reveal them. Each case
 * builds its own workbook, so no result depends on an earlier one.
 */
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills a block from rows of typed texts, starting at A1.
void Fill(CWorksheet& sheet, const std::vector<std::vector<std::string>>& rows) {
    // EnterText interprets its input as if typed: "0.25" becomes a number, "TRUE" a boolean, and
    // "'1" the text 1. The indices start at 0 and the cells at 1, hence the additions.
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            sheet.EnterText(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
}

// The displayed texts of a block, row by row.
std::vector<std::vector<std::string>> Texts(const CWorksheet& sheet, const CRangeRef& range) {
    // The result has the full shape of the range, with "" for a blank cell, so expected rows must
    // spell out their blanks. Numbers come through their format: 1.5 under "0.00" reads 1.50.
    std::vector<std::vector<std::string>> out;
    for (int r = range.iFirstRow; r <= range.iLastRow; ++r) {
        out.emplace_back();
        for (int c = range.iFirstCol; c <= range.iLastCol; ++c) out.back().push_back(sheet.GetText(r, c));
    }
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(RangeOperationsTest, CopyCarriesValuesFormulasAndFormatsEvenAcrossWorkbooks) {
    CWorkbook source, target;
    CWorksheet& from = *source.GetWorksheet(1);
    Fill(from, {{"key", "英文"}, {"[Main]", "1.5"}});
    from.SetFormula(3, 2, "=B2*2");
    CStyleChange look;
    look.iFillColour = 0xFFCC99;
    look.szFontName = "宋体";
    look.szNumberFormat = "0.00";
    from.ApplyStyle(ParseRange("B2"), look);

    // A1 lands on C5, two columns right and four rows down. B3 therefore goes to D7, and its
    // reference to B2 shifts by the same amount to D6.
    ASSERT_TRUE(from.CopyTo(ParseRange("A1:B3"), *target.GetWorksheet(2), 5, 3));
    CWorksheet& to = *target.GetWorksheet(2);
    EXPECT_EQ(Texts(to, ParseRange("C5:D6")), (Rows{{"key", "英文"}, {"[Main]", "1.50"}}));
    EXPECT_EQ(to.GetFormula(7, 4), "=D6*2");  // moved with the copy, as in the spreadsheet
    CCellStyle style = to.GetStyle(6, 4);
    EXPECT_EQ(style.iFillColour, 0xFFCC99);
    EXPECT_EQ(style.szFontName, "宋体");
    EXPECT_EQ(style.szNumberFormat, "0.00");

    // Within one sheet, onto an overlapping block.
    ASSERT_TRUE(from.CopyTo(ParseRange("A1:B2"), from, 2, 1));
    // Row 2 is both destination and source here. A copy that wrote row by row from the top would
    // read "key" again for row 3 and lose "[Main]".
    EXPECT_EQ(Texts(from, ParseRange("A1:B3")), (Rows{{"key", "英文"}, {"key", "英文"}, {"[Main]", "1.50"}}));
}

// The blank B1 is part of the copied block, so it must wipe the "y" in B2 and not leave it
// standing.
TEST(RangeOperationsTest, CopyEmptiesDestinationCellsThatAreEmptyInTheSource) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    Fill(sheet, {{"a", ""}, {"x", "y"}});
    ASSERT_TRUE(sheet.CopyTo(ParseRange("A1:B1"), sheet, 2, 1));
    EXPECT_EQ(Texts(sheet, ParseRange("A2:B2")), (Rows{{"a", ""}}));
}

TEST(RangeOperationsTest, PasteValuesKeepsTheDestinationFormats) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    Fill(sheet, {{"0.25", "", "text"}, {"x", "y", "z"}});
    CStyleChange percent;
    percent.szNumberFormat = "0%";
    percent.iFillColour = 0x0000FF;
    sheet.ApplyStyle(ParseRange("A2:C2"), percent);
    ASSERT_TRUE(sheet.PasteValues(ParseRange("A1:C1"), sheet, 2, 1));
    // Reading 25% proves two things: the value arrived as a number, and the percent format of the
    // destination survived.
    EXPECT_EQ(Texts(sheet, ParseRange("A2:C2")), (Rows{{"25%", "", "text"}}));  // the empty source empties B2
    // B2 lost its value but keeps its fill.
    EXPECT_EQ(sheet.GetStyle(2, 2).iFillColour, 0x0000FF);
}

TEST(RangeOperationsTest, ClearRemovesValuesAndFormats) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    Fill(sheet, {{"a", "b"}, {"c", "d"}});
    CStyleChange fill;
    fill.iFillColour = 0x123456;
    sheet.ApplyStyle(ParseRange("A1:B2"), fill);
    sheet.Clear(ParseRange("B1:B2"));
    EXPECT_EQ(Texts(sheet, ParseRange("A1:B2")), (Rows{{"a", ""}, {"c", ""}}));
    EXPECT_EQ(sheet.GetStyle(1, 2), CCellStyle());
    EXPECT_EQ(sheet.GetStyle(1, 1).iFillColour, 0x123456);
    // Column B no longer counts as used once its formats are gone along with its values.
    EXPECT_EQ(sheet.GetUsedRange(), ParseRange("A1:A2"));
}

// Only cells in line with the deleted block move. Deleting B2 upwards pulls b3 into its place
// while columns A and C stay as they were; deleting A1:A2 to the left shifts rows 1 and 2 and
// leaves row 3 alone. XFD is the last column of a sheet, so A2:XFD2 is a whole row.
TEST(RangeOperationsTest, DeleteShiftsTheFollowingCellsIntoPlace) {
    struct Case {
        const char* range;
        EShiftDirection shift;
        Rows expected;
    };
    const Case cases[] = {
        {"B2", EShiftDirection::Up, {{"a1", "b1", "c1"}, {"a2", "b3", "c2"}, {"a3", "", "c3"}}},
        {"A2:C2", EShiftDirection::Up, {{"a1", "b1", "c1"}, {"a3", "b3", "c3"}, {"", "", ""}}},
        {"A1:A2", EShiftDirection::Left, {{"b1", "c1", ""}, {"b2", "c2", ""}, {"a3", "b3", "c3"}}},
        {"A2:XFD2", EShiftDirection::Up, {{"a1", "b1", "c1"}, {"a3", "b3", "c3"}, {"", "", ""}}},
    };
    for (const Case& c : cases) {
        CWorkbook book;
        CWorksheet& sheet = *book.GetWorksheet(1);
        Fill(sheet, {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}});
        ASSERT_TRUE(sheet.Delete(ParseRange(c.range), c.shift)) << c.range;
        EXPECT_EQ(Texts(sheet, ParseRange("A1:C3")), c.expected) << c.range;
    }
}

TEST(RangeOperationsTest, DeletingWholeRowsMovesRowHeightsAndMergedBlocks) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    Fill(sheet, {{"1"}, {"2"}, {"3"}, {"4"}});
    sheet.SetRowHeight(4, 4, 40);
    sheet.AddMergedRange(ParseRange("A4:B4"));
    sheet.AddMergedRange(ParseRange("A2:B2"));
    sheet.AddMergedRange(ParseRange("B2:C3"));  // overlaps A2:B2, which is unmerged
    // The newest block wins again: this one unmerges B2:C3, which leaves A4:B4 and A2:B2.
    sheet.AddMergedRange(ParseRange("A2:B2"));
    ASSERT_EQ(sheet.GetMergedRanges().size(), 2u);
    // A2:B2 disappears with its row, while the height and the merged block of row 4 move up to row
    // 3.
    ASSERT_TRUE(sheet.Delete(ParseRange("A2:XFD2"), EShiftDirection::Up));
    EXPECT_DOUBLE_EQ(sheet.GetRowHeight(3), 40);
    ASSERT_EQ(sheet.GetMergedRanges().size(), 1u);
    EXPECT_EQ(sheet.GetMergedRanges()[0], ParseRange("A3:B3"));
}

// The target range includes the source, which stays as it is. A series takes its step from the
// source, 2 for the numbers 2 and 4, and uses 1 when there is a single number. A text ending in
// digits counts up and keeps its zero padding, so "Item 09" goes on with "Item 10"; a text without
// a number is repeated. Filling upwards runs the series backwards, from 5 and 6 to 4 and 3.
TEST(RangeOperationsTest, AutoFillCopiesOrContinuesASeries) {
    struct Case {
        Rows source;
        const char* from;
        const char* to;
        EAutoFillType type;
        Rows expected;
    };
    const Case cases[] = {
        // A section name copied across a row.
        {{{"[Main]"}}, "A1", "A1:D1", EAutoFillType::Copy, {{"[Main]", "[Main]", "[Main]", "[Main]"}}},
        // Numbering texts "'1", "'2" continue down as texts.
        {{{"'1"}, {"'2"}}, "A1:A2", "A1:A5", EAutoFillType::Series, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}},
        {{{"2"}, {"4"}}, "A1:A2", "A1:A4", EAutoFillType::Series, {{"2"}, {"4"}, {"6"}, {"8"}}},
        {{{"7"}}, "A1", "A1:A3", EAutoFillType::Series, {{"7"}, {"8"}, {"9"}}},
        {{{"Item 09"}}, "A1", "A1:A3", EAutoFillType::Series, {{"Item 09"}, {"Item 10"}, {"Item 11"}}},
        {{{"a"}, {"b"}}, "A1:A2", "A1:A5", EAutoFillType::Copy, {{"a"}, {"b"}, {"a"}, {"b"}, {"a"}}},
        {{{"text"}}, "A1", "A1:A2", EAutoFillType::Series, {{"text"}, {"text"}}},
        // Upwards from the end of a block.
        {{{""}, {""}, {"5"}, {"6"}}, "A3:A4", "A1:A4", EAutoFillType::Series, {{"3"}, {"4"}, {"5"}, {"6"}}},
    };
    for (const Case& c : cases) {
        CWorkbook book;
        CWorksheet& sheet = *book.GetWorksheet(1);
        Fill(sheet, c.source);
        ASSERT_TRUE(sheet.AutoFill(ParseRange(c.from), ParseRange(c.to), c.type)) << c.to;
        EXPECT_EQ(Texts(sheet, ParseRange(c.to)), c.expected) << c.from << " -> " << c.to;
    }
    CWorkbook book;
    // Refused because the target does not contain the source cell.
    EXPECT_FALSE(book.GetWorksheet(1)->AutoFill(ParseRange("A1"), ParseRange("B2:B5"), EAutoFillType::Copy));
}

TEST(RangeOperationsTest, AutoFillCarriesTheSourceFormat) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    sheet.EnterText(1, 1, "[Main]");
    CStyleChange blue;
    blue.iFillColour = 0xFFCC99;
    sheet.ApplyStyle(ParseRange("A1"), blue);
    ASSERT_TRUE(sheet.AutoFill(ParseRange("A1"), ParseRange("A1:C1"), EAutoFillType::Copy));
    EXPECT_EQ(sheet.GetStyle(1, 3).iFillColour, 0xFFCC99);
}

TEST(RangeOperationsTest, SortIsStableOrdersKindsAndKeepsBlanksLast) {
    // Column B numbers the rows as typed, so reading it after the sort gives the new order of the
    // original rows.
    const Rows data = {{"b", "1"},    {"", "2"},     {"B", "3"}, {"10", "4"}, {"a", "5"},
                       {"#N/A", "6"}, {"TRUE", "7"}, {"2", "8"}, {"A", "9"}};
    struct Case {
        bool ascending;
        bool matchCase;
        std::vector<std::string> order;
    };
    // Ascending puts numbers first, by value (2 before 10), then texts, booleans, errors and
    // blanks. Descending reverses the kinds, yet the blank, row 2, still comes last. Without case
    // "b" and "B" are equal and keep their typed order, 1 before 3, in both directions, which a
    // sort that merely reversed the ascending result would break.
    const Case cases[] = {
        {true, false, {"8", "4", "5", "9", "1", "3", "7", "6", "2"}},
        {true, true, {"8", "4", "5", "9", "1", "3", "7", "6", "2"}},
        {false, false, {"6", "7", "1", "3", "5", "9", "4", "8", "2"}},
    };
    for (const Case& c : cases) {
        CWorkbook book;
        CWorksheet& sheet = *book.GetWorksheet(1);
        Fill(sheet, data);
        ASSERT_TRUE(sheet.Sort(ParseRange("A1:B9"), 1, c.ascending, c.matchCase, EHeaderRow::No));
        std::vector<std::string> order;
        for (int r = 1; r <= 9; ++r) order.push_back(sheet.GetText(r, 2));
        EXPECT_EQ(order, c.order) << c.ascending << c.matchCase;
    }
    // With case counting, lower case comes first: "A" before "B" but "a" before "A".
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    // "A" is typed before "a" on purpose: a stable sort that ignored case would leave it first, so
    // only real case counting gives the expected order.
    Fill(sheet, {{"A"}, {"b"}, {"a"}, {"B"}});
    ASSERT_TRUE(sheet.Sort(ParseRange("A1:A4"), 1, true, true, EHeaderRow::No));
    EXPECT_EQ(Texts(sheet, ParseRange("A1:A4")), (Rows{{"a"}, {"A"}, {"b"}, {"B"}}));
}

TEST(RangeOperationsTest, ChineseTextsSortByPinyinAfterLatinOnes) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    // zhong, an, bao, Latin, shi, a Thai word GBK lacks.
    Fill(sheet, {{"中"}, {"安"}, {"保存"}, {"Save"}, {"设置"}, {"บันทึก"}});
    ASSERT_TRUE(sheet.Sort(ParseRange("A1:A6"), 1, true, false, EHeaderRow::No));
    // Plain code point order would fail here: it puts 中 (U+4E2D) ahead of 保 (U+4FDD) and 安
    // (U+5B89), and the Thai word ahead of all the Chinese ones.
    EXPECT_EQ(Texts(sheet, ParseRange("A1:A6")),
              (Rows{{"Save"}, {"安"}, {"保存"}, {"设置"}, {"中"}, {"บันทึก"}}));
}

TEST(RangeOperationsTest, SortMovesWholeRowsOfTheBlockWithTheirFormatsAndLeavesTheRest) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    Fill(sheet, {{"key", "n", "outside"}, {"z", "1", "o1"}, {"y", "2", "o2"}});
    CStyleChange red;
    red.iFillColour = 0xFF0000;
    sheet.ApplyStyle(ParseRange("B2"), red);
    // The block ends at column B. Rows 2 and 3 trade places within it, while o1 and o2 in column C
    // stay where they were typed.
    ASSERT_TRUE(sheet.Sort(ParseRange("A1:B3"), 1, true, false, EHeaderRow::Yes));
    EXPECT_EQ(Texts(sheet, ParseRange("A1:C3")),
              (Rows{{"key", "n", "outside"}, {"y", "2", "o1"}, {"z", "1", "o2"}}));
    // The fill was set on B2 and followed its row down to B3.
    EXPECT_EQ(sheet.GetStyle(3, 2).iFillColour, 0xFF0000);
    // The block has only two columns, so a third cannot be the key and the sort is refused.
    EXPECT_FALSE(sheet.Sort(ParseRange("A1:B3"), 3, true, false, EHeaderRow::No));
}

// Rows count as duplicates when they agree in all the listed columns, ignoring case. By column 1
// alone "ok" and the second "OK" both go; with column 2 included, "ok" has 2 where "OK" has 1 and
// stays. Without a header row the first "English" is compared too, so the last one goes as well
// and three rows are removed.
TEST(RangeOperationsTest, RemoveDuplicatesKeepsTheFirstOfEachAndMovesRowsUp) {
    struct Case {
        std::vector<int> columns;
        EHeaderRow header;
        Rows expected;
        int removed;
    };
    const Rows data = {{"English", "v"}, {"OK", "1"}, {"ok", "2"},
                       {"Cancel", "3"},  {"OK", "1"}, {"English", "5"}};
    const Case cases[] = {
        // The header row is not compared: a later "English" stays.
        {{1},
         EHeaderRow::Yes,
         {{"English", "v"}, {"OK", "1"}, {"Cancel", "3"}, {"English", "5"}, {"", ""}, {"", ""}},
         2},
        {{1},
         EHeaderRow::No,
         {{"English", "v"}, {"OK", "1"}, {"Cancel", "3"}, {"", ""}, {"", ""}, {"", ""}},
         3},
        {{1, 2},
         EHeaderRow::Yes,
         {{"English", "v"}, {"OK", "1"}, {"ok", "2"}, {"Cancel", "3"}, {"English", "5"}, {"", ""}},
         1},
    };
    for (const Case& c : cases) {
        CWorkbook book;
        CWorksheet& sheet = *book.GetWorksheet(1);
        Fill(sheet, data);
        sheet.EnterText(7, 1, "below");
        // Starts at a value that no count can have, so a call that never wrote the result would be
        // noticed.
        int removed = -1;
        ASSERT_TRUE(sheet.RemoveDuplicates(ParseRange("A1:B6"), c.columns, c.header, &removed));
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(Texts(sheet, ParseRange("A1:B6")), c.expected);
        // The rows freed at the end of the block are left blank; cells below are not pulled up
        // into them.
        EXPECT_EQ(sheet.GetText(7, 1), "below");  // outside the block: untouched
    }
}

}  // namespace
