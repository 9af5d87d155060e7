/*
 * Exercises a worksheet's cells through its workbook: how entries read back as value, formula,
 * text and style, and how sheets are named and ordered. Most tests start from a new CWorkbook,
 * which has the sheets Sheet1 to Sheet3, and work on the first; rows, columns and sheets count
 * from 1. Content and format are set by separate calls, and several tests depend on one surviving
 * a change of the other. The last test opens a hand-built .xlsx package and goes on through a
 * saved .xls, since it needs formats that belong to whole rows and columns.
 */
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

namespace {

// ValueOfTypedText and CWorksheet::EnterText are two routes to the same reading, so both are held
// to one table.
TEST(WorksheetContentTest, TypedTextIsTakenAsTheSpreadsheetTakesIt) {
    struct Case {
        const char* typed;
        CCellValue value;
    };
    // Numbers may have blanks around them, a sign or an exponent. One leading apostrophe is
    // stripped, so two leave one. Boolean and error names match in either letter case, and errors
    // come out in capitals. Text that a C number parser might accept, such as inf, stays text, and
    // so does a number with something after it, such as 1 2.
    const Case cases[] = {
        {"12.5", CCellValue::Number(12.5)},
        {" 7 ", CCellValue::Number(7)},
        {"-1e3", CCellValue::Number(-1000)},
        {"+5", CCellValue::Number(5)},
        {"'12", CCellValue::Text("12")},  // the apostrophe forces text and is not kept
        {"''", CCellValue::Text("'")},
        {"TRUE", CCellValue::Boolean(true)},
        {"false", CCellValue::Boolean(false)},
        {"#N/A", CCellValue::Error("#N/A")},
        {"#div/0!", CCellValue::Error("#DIV/0!")},
        {"--5", CCellValue::Text("--5")},
        {"inf", CCellValue::Text("inf")},
        {"1 2", CCellValue::Text("1 2")},
        {"[Main]", CCellValue::Text("[Main]")},
        {"", CCellValue::Empty()},
    };
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    for (const Case& c : cases) {
        EXPECT_EQ(ValueOfTypedText(c.typed), c.value) << c.typed;
        // The same cell is entered again for each case, so an entry must fully replace the one
        // before; the final empty string has to clear the text [Main].
        sheet.EnterText(1, 1, c.typed);
        EXPECT_EQ(sheet.GetValue(1, 1), c.value) << c.typed;
    }
}

TEST(WorksheetContentTest, DisplayedTextFollowsKindAndNumberFormat) {
    struct Case {
        CCellValue value;
        const char* format;
        const char* text;
    };
    // 0.1 + 0.2 is 0.30000000000000004 as a double, and the default display drops that tail.
    // Booleans, errors and empty cells show the same under 0.00 as without it. A null format
    // leaves the cell in the default one.
    const Case cases[] = {
        {CCellValue::Number(1234.5), nullptr, "1234.5"},
        {CCellValue::Number(0.1 + 0.2), nullptr, "0.3"},
        {CCellValue::Number(0.5), "0%", "50%"},
        {CCellValue::Number(45306), "yyyy-mm-dd", "2024-01-15"},
        {CCellValue::Number(1234.567), "#,##0.00", "1,234.57"},
        {CCellValue::Text("0042"), nullptr, "0042"},
        {CCellValue::Text("abc"), "@", "abc"},
        {CCellValue::Boolean(true), nullptr, "TRUE"},
        {CCellValue::Boolean(false), "0.00", "FALSE"},
        {CCellValue::Error("#N/A"), nullptr, "#N/A"},
        {CCellValue::Error("#DIV/0!"), "0.00", "#DIV/0!"},
        {CCellValue::Empty(), "0.00", ""},
    };
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    int row = 1;
    for (const Case& c : cases) {
        if (c.format) {
            CStyleChange change;
            change.szNumberFormat = c.format;
            sheet.ApplyStyle(CRangeRef::Cell(row, 1), change);
        }
        sheet.SetValue(row, 1, c.value);
        EXPECT_EQ(sheet.GetText(row, 1), c.text) << "row " << row;
        // The vector starts with a stale entry because GetRowTexts must replace its contents, not
        // append. Columns 1 to 2 give exactly two texts, the second empty because nothing was
        // written to column 2.
        std::vector<std::string> texts = {"stale"};
        sheet.GetRowTexts(row, 1, 2, texts);
        EXPECT_EQ(texts, (std::vector<std::string>{c.text, ""})) << "row " << row;
        ++row;
    }
    EXPECT_EQ(sheet.GetText(500, 500), "");
}

TEST(WorksheetContentTest, DatesFollowTheWorkbookDateSystem) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    CStyleChange change;
    change.szNumberFormat = "yyyy-mm-dd";
    sheet.ApplyStyle(CRangeRef::Cell(1, 1), change);
    // The number is stored before the date system changes, so the text must be worked out from the
    // workbook's current setting when it is asked for. Serial 0 is the first day of the 1904
    // system, serial 1 the first day of the 1900 system.
    sheet.SetValue(1, 1, CCellValue::Number(0));
    book.SetUses1904Dates(true);
    EXPECT_EQ(sheet.GetText(1, 1), "1904-01-01");
    sheet.SetValue(1, 1, CCellValue::Number(1));
    book.SetUses1904Dates(false);
    EXPECT_EQ(sheet.GetText(1, 1), "1900-01-01");
}

TEST(WorksheetContentTest, ValuesAndFormulasReplaceEachOtherButKeepTheFormat) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    CStyleChange fill;
    fill.iFillColour = 0xFFCC99;
    sheet.ApplyStyle(CRangeRef::Cell(2, 2), fill);
    sheet.SetFormula(2, 2, "=A1+1");
    EXPECT_EQ(sheet.GetFormula(2, 2), "=A1+1");
    EXPECT_TRUE(sheet.GetValue(2, 2).IsEmpty());  // not computed here
    // SetValue takes the kind as given, so the text 123 stays text and is not parsed as EnterText
    // would parse it. It also drops the formula, while the fill set at the start remains.
    sheet.SetValue(2, 2, CCellValue::Text("123"));
    EXPECT_EQ(sheet.GetFormula(2, 2), "");
    EXPECT_EQ(sheet.GetValue(2, 2).eKind, ECellKind::Text);
    EXPECT_EQ(sheet.GetStyle(2, 2).iFillColour, 0xFFCC99);
    sheet.SetFormula(2, 2, "plain");  // not a formula: entered as typed
    EXPECT_EQ(sheet.GetValue(2, 2), CCellValue::Text("plain"));
}

TEST(WorksheetContentTest, UsedRangeCoversValuesAndFormatsOnly) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    EXPECT_TRUE(sheet.GetUsedRange().IsEmpty());
    EXPECT_EQ(sheet.GetLastRow(), 0);
    sheet.SetValue(3, 2, CCellValue::Text("x"));
    CStyleChange wrap;
    wrap.bWrapText = true;
    sheet.ApplyStyle(CRangeRef::Cell(7, 4), wrap);
    sheet.SetRowHeight(20, 20, 30);  // a row height alone is no content
    // CRangeRef lists top row, left column, bottom row, right column. The text in B3 and the bare
    // format in D7 span rows 3 to 7 and columns 2 to 4.
    EXPECT_EQ(sheet.GetUsedRange(), (CRangeRef{3, 2, 7, 4}));
    EXPECT_EQ(sheet.GetLastRow(), 7);
    EXPECT_EQ(sheet.GetLastColumn(), 4);
    // Once B3 is emptied the range must shrink from its top and left edges too, down to D7, whose
    // format still counts although it holds no value.
    sheet.SetValue(3, 2, CCellValue::Empty());  // no format: the cell goes away
    EXPECT_EQ(sheet.GetUsedRange(), (CRangeRef{7, 4, 7, 4}));
}

// The two ranges overlap in B2 alone, so B2 must carry both changes while A1 and C3 carry one
// each. A field left unset in a CStyleChange means no change, not a reset to the default.
TEST(WorksheetContentTest, StyleChangesKeepTheFieldsTheyDoNotName) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    CStyleChange font;
    font.szFontName = "Times New Roman";
    font.dFontSize = 12;
    font.bBold = true;
    sheet.ApplyStyle(ParseRange("A1:B2"), font);
    CStyleChange look;
    look.iFillColour = 0x00FF00;
    // One border line in the change stands for all four edges; the loop below checks them
    // separately.
    look.borders = CBorderLine{EBorderStyle::Thin, 0x000000};
    look.eHorizontal = EHorizontalAlignment::Left;
    look.eVertical = EVerticalAlignment::Top;
    look.bWrapText = true;
    sheet.ApplyStyle(ParseRange("B2:C3"), look);

    CCellStyle b2 = sheet.GetStyle(2, 2);
    EXPECT_EQ(b2.szFontName, "Times New Roman");
    EXPECT_EQ(b2.dFontSize, 12);
    EXPECT_TRUE(b2.bBold);
    EXPECT_EQ(b2.iFillColour, 0x00FF00);
    for (const CBorderLine& edge : {b2.left, b2.right, b2.top, b2.bottom})
        EXPECT_EQ(edge, (CBorderLine{EBorderStyle::Thin, 0}));
    EXPECT_EQ(b2.eHorizontal, EHorizontalAlignment::Left);
    EXPECT_EQ(b2.eVertical, EVerticalAlignment::Top);
    EXPECT_TRUE(b2.bWrapText);

    CCellStyle a1 = sheet.GetStyle(1, 1);
    EXPECT_TRUE(a1.bBold);
    EXPECT_EQ(a1.iFillColour, kNoColour);
    CCellStyle c3 = sheet.GetStyle(3, 3);
    EXPECT_FALSE(c3.bBold);
    EXPECT_EQ(c3.iFillColour, 0x00FF00);
    EXPECT_EQ(sheet.GetStyle(9, 9), CCellStyle());
}

TEST(WorksheetContentTest, ColumnWidthsAndRowHeightsHaveDefaults) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    EXPECT_DOUBLE_EQ(sheet.GetColumnWidth(3), 8.43);
    EXPECT_DOUBLE_EQ(sheet.GetRowHeight(3), 15);
    // First and last column are both included, so 2 to 4 widens three columns and column 5 keeps
    // the default. Row heights take their range the same way.
    sheet.SetColumnWidth(2, 4, 20);
    sheet.SetRowHeight(3, 3, 30);
    EXPECT_DOUBLE_EQ(sheet.GetColumnWidth(2), 20);
    EXPECT_DOUBLE_EQ(sheet.GetColumnWidth(4), 20);
    EXPECT_DOUBLE_EQ(sheet.GetColumnWidth(5), 8.43);
    EXPECT_DOUBLE_EQ(sheet.GetRowHeight(3), 30);
    EXPECT_DOUBLE_EQ(sheet.GetRowHeight(4), 15);
}

TEST(WorksheetContentTest, SheetNamesFollowTheSpreadsheetRules) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    // Names are refused for being empty, for a colon, slash, backslash, question mark, asterisk or
    // square bracket, for an apostrophe at either end, for the reserved name History, for a clash
    // with another sheet, and for length: the last entry has 26 + 6 = 32 characters, one over the
    // limit. A refusal must leave the old name in place.
    const char* refused[] = {"",
                             "a:b",
                             "a/b",
                             "a\\b",
                             "a?",
                             "a*",
                             "[a]",
                             "'quoted",
                             "quoted'",
                             "History",
                             "sheet2",  // another sheet's name, letter case aside
                             "abcdefghijklmnopqrstuvwxyz123456"};
    for (const char* name : refused) {
        EXPECT_FALSE(sheet.SetName(name)) << name;
        EXPECT_EQ(sheet.GetName(), "Sheet1");
    }
    EXPECT_TRUE(sheet.SetName("译文 (zh)"));
    // The limit counts characters, not bytes: 31 Chinese characters take 93 bytes in UTF-8.
    EXPECT_TRUE(
        sheet.SetName("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"));  // 31 characters
    EXPECT_EQ(book.FindWorksheet("SHEET3"), book.GetWorksheet(3));
}

TEST(WorksheetContentTest, WorksheetsAreAddedAndDeletedInPlace) {
    CWorkbook book;
    ASSERT_EQ(book.GetWorksheetCount(), 3);
    EXPECT_EQ(book.GetWorksheet(3)->GetName(), "Sheet3");
    EXPECT_EQ(book.GetWorksheet(0), nullptr);
    EXPECT_EQ(book.GetWorksheet(4), nullptr);
    // Inserting at 1 gives Sheet4, Sheet1, Sheet2, Sheet3. Deleting position 2 then removes
    // Sheet1, which moves Sheet2 to that position and frees the name Sheet1 for the next new
    // sheet.
    CWorksheet& first = book.AddWorksheet(1);
    EXPECT_EQ(first.GetName(), "Sheet4");
    EXPECT_EQ(book.IndexOf(first), 1);
    ASSERT_TRUE(book.DeleteWorksheet(2));
    EXPECT_EQ(book.GetWorksheet(2)->GetName(), "Sheet2");
    EXPECT_EQ(book.AddWorksheet().GetName(), "Sheet1");  // the first free name
    while (book.GetWorksheetCount() > 1) ASSERT_TRUE(book.DeleteWorksheet(1));
    // A workbook keeps at least one sheet, so deleting the last one is refused, as is a position
    // that does not exist.
    EXPECT_FALSE(book.DeleteWorksheet(1));
    EXPECT_FALSE(book.DeleteWorksheet(7));
}

}  // namespace

namespace {

// A cell written into a formatted row or column takes that format, as one typed there would.
TEST(WorksheetContentTest, NewCellsTakeTheFormatOfTheirRowOrColumn) {
    tqtest::CScratchFolder folder;
    const std::string styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"4\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFFF00\"/></patternFill></fill>"
        "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FF00B0F0\"/></patternFill></fill></fills>"
        "<borders count=\"1\"><border/></borders>"
        "<cellXfs count=\"3\"><xf fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<xf fontId=\"0\" fillId=\"2\" borderId=\"0\" applyFill=\"1\"/>"
        "<xf fontId=\"0\" fillId=\"3\" borderId=\"0\" applyFill=\"1\"/></cellXfs></styleSheet>";
    // Column B gets format 1, the yellow fill, and row 3 gets format 2, the blue one. A1 is the
    // one cell stored, so a colour found later in column B or row 3 can come from the row or
    // column record alone.
    const std::string sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<cols><col min=\"2\" max=\"2\" width=\"9\" style=\"1\"/></cols><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
        "<row r=\"3\" s=\"2\" customFormat=\"1\"/></sheetData></worksheet>";
    const std::string path = folder.File("formatted.xlsx");
    // A relationship to the style sheet is inserted before the closing tag of the shared
    // relationship text; through it a reader gets from the workbook to styles.xml.
    ASSERT_TRUE(tqtest::WriteZip(
        path, {{"[Content_Types].xml", tqtest::kContentTypes},
               {"_rels/.rels", tqtest::kRootRels},
               {"xl/workbook.xml", tqtest::kWorkbookOneSheet},
               {"xl/_rels/workbook.xml.rels",
                std::string(tqtest::kWorkbookRelsOneSheet)
                    .insert(std::string(tqtest::kWorkbookRelsOneSheet).rfind("</Relationships>"),
                            "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/"
                            "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>")},
               {"xl/styles.xml", styles},
               {"xl/worksheets/sheet1.xml", sheet}}));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    CWorksheet& ws = *book.GetWorksheet(1);
    EXPECT_EQ(ws.GetStyle(5, 2).iFillColour, 0xFFFF00);  // an empty cell shows its column's format
    ws.SetValue(5, 2, CCellValue::Text("in the column"));
    ws.SetValue(3, 4, CCellValue::Text("in the row"));
    ws.SetValue(3, 2, CCellValue::Text("both"));
    ws.SetFormula(6, 2, "=A1");
    ws.SetValue(5, 3, CCellValue::Text("neither"));
    EXPECT_EQ(ws.GetStyle(5, 2).iFillColour, 0xFFFF00);
    EXPECT_EQ(ws.GetStyle(3, 4).iFillColour, 0x00B0F0);
    EXPECT_EQ(ws.GetStyle(3, 2).iFillColour, 0x00B0F0);  // the row's format wins
    EXPECT_EQ(ws.GetStyle(6, 2).iFillColour, 0xFFFF00);
    EXPECT_EQ(ws.GetStyle(5, 3).iFillColour, kNoColour);

    // The .xls reader hands the row and column formats over as well.
    const std::string xls = folder.File("formatted.xls");
    ASSERT_TRUE(book.SaveAs(xls));
    CWorkbook reread;
    ASSERT_TRUE(reread.Open(xls));
    CWorksheet& again = *reread.GetWorksheet(1);
    // B8 and E3 were not written before the save, so their colours must come from the row and
    // column formats stored in the .xls, not from cell records.
    again.SetValue(8, 2, CCellValue::Text("in the column"));
    again.SetValue(3, 5, CCellValue::Text("in the row"));
    again.SetValue(8, 3, CCellValue::Text("neither"));
    EXPECT_EQ(again.GetStyle(8, 2).iFillColour, 0xFFFF00);
    EXPECT_EQ(again.GetStyle(3, 5).iFillColour, 0x00B0F0);
    EXPECT_EQ(again.GetStyle(8, 3).iFillColour, kNoColour);
}

}  // namespace
