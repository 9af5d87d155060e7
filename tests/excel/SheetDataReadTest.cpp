// Reading the cell data and the shared-string table of .xlsx packages: the table is read on a
// thread of its own while the first sheet is scanned, both arrive in pieces, and the usual cell
// shapes take a shorter path than the rest. Whatever path a cell takes, it must read the same.
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tqtest::CScratchFolder;

std::string SheetXml(const std::string& rows) {
    return "<?xml version=\"1.0\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           rows + "</sheetData></worksheet>";
}

// A two-sheet package with a shared-string table of the given items.
bool WritePackage(const std::string& path, const std::string& items, const std::string& rows1,
                  const std::string& rows2 = "", const std::string& tableStart = "<sst>") {
    const std::string table = "<?xml version=\"1.0\"?>" + tableStart + items + "</sst>";
    return tqtest::WriteTwoSheetPackage(path, table, SheetXml(rows1), SheetXml(rows2));
}

// Every cell shape, on the first sheet (scanned while the table is read) and on the second
// (scanned after): the same values, and the same again once saved and read back.
TEST(SheetDataReadTest, EveryCellShapeReadsTheSameOnEitherSheetAndAfterSaving) {
    const std::string items =
        "<si><t>alpha</t></si><si><t>beta</t></si><si><r><t>rich</t></r><r><rPr/><t> text</t></r></si>"
        "<si><t xml:space=\"preserve\"> padded </t></si><si><t>a&amp;b</t></si><si><t>_x0042_ee</t></si>"
        "<si><t>two</t><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>";
    struct Case {
        const char* xml;  // one cell, in column A; @ stands for its reference
        const char* text;
        bool bFormula = false;
        // Points past the table; saving adds texts to it, and an unchanged sheet is copied as
        // it was, so this cell is not compared after saving.
        bool bDangling = false;
    };
    const Case cases[] = {
        {"<c r=\"@\" t=\"s\"><v>1</v></c>", "beta"},
        {"<c r='@' t='s'><v>0</v></c>", "alpha"},
        {"<c r=\"@\" s=\"0\" t=\"s\"><v>2</v></c>", "rich text"},
        {"<c r=\"@\" t=\"s\"><v>3</v></c>", " padded "},
        {"<c r=\"@\" t=\"s\"><v>4</v></c>", "a&b"},
        {"<c r=\"@\" t=\"s\"><v>5</v></c>", "Bee"},
        {"<c r=\"@\" t=\"s\"><v>6</v></c>", "two"},
        {"<c r=\"@\" t=\"s\">\n  <v>1</v>\n</c>", "beta"},
        {"<c t=\"s\"><v>0</v></c>", "alpha"},
        {"<x:c r=\"@\" t=\"s\"><x:v>1</x:v></x:c>", "beta"},
        {"<c r=\"@\"><v>12.5</v></c>", "12.5"},
        {"<c r=\"@\"><v>1&#48;</v></c>", "10"},
        {"<c r=\"@\" t=\"b\"><v>1</v></c>", "TRUE"},
        {"<c r=\"@\" t=\"e\"><v>#N/A</v></c>", "#N/A"},
        {"<c r=\"@\" t=\"inlineStr\"><is><t>inline _x0041_</t></is></c>", "inline A"},
        {"<c r=\"@\" t=\"str\"><f>B1&amp;\"x\"</f><v>betax</v></c>", "betax", true},
        {"<c r=\"@\" t=\"s\"><f>B1</f><v>0</v></c>", "alpha", true},
        {"<c r=\"@\" t=\"s\"><f>B1</f><v>99</v></c>", "", true},
        {"<c r=\"@\" t=\"s\"><v>7</v></c>", "", false, true},
        {"<c r=\"@\" t=\"s\"><v>4294967295</v></c>", "", false, true},
        {"<c r=\"@\" t=\"s\"><v>2147483650</v></c>", "", false, true},
    };
    std::string rows;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string cell = cases[i].xml;
        for (std::size_t at; (at = cell.find('@')) != std::string::npos;)
            cell.replace(at, 1, "A" + std::to_string(i + 1));
        rows += "<row r=\"" + std::to_string(i + 1) + "\">" + cell + "</row>";
    }
    CScratchFolder folder;
    const std::string path = folder.File("shapes.xlsx"), saved = folder.File("saved.xlsx");
    ASSERT_TRUE(WritePackage(path, items, rows, rows));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    for (int sheet = 1; sheet <= 2; ++sheet)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const CWorksheet& s = *book.GetWorksheet(sheet);
            const int row = static_cast<int>(i) + 1;
            EXPECT_EQ(s.GetText(row, 1), cases[i].text) << "sheet " << sheet << ": " << cases[i].xml;
            EXPECT_EQ(!s.GetFormula(row, 1).empty(), cases[i].bFormula) << cases[i].xml;
        }
    // Texts of the file's table keep their places; the inline ones come after them.
    book.GetWorksheet(2)->SetValue(1, 2, CCellValue::Text("changed"));
    ASSERT_TRUE(book.SaveAs(saved));
    CWorkbook again;
    ASSERT_TRUE(again.Open(saved));
    for (int sheet = 1; sheet <= 2; ++sheet)
        for (std::size_t i = 0; i < std::size(cases); ++i)
            if (!cases[i].bDangling) {
                EXPECT_EQ(again.GetWorksheet(sheet)->GetValue(static_cast<int>(i) + 1, 1),
                          book.GetWorksheet(sheet)->GetValue(static_cast<int>(i) + 1, 1))
                    << "sheet " << sheet << ": " << cases[i].xml;
            }
    EXPECT_EQ(again.GetWorksheet(2)->GetText(1, 2), "changed");
}

// Parts far larger than one unpacked piece: rows and items cut at any byte between pieces.
TEST(SheetDataReadTest, LargePartsReadWholeAcrossPieceBoundaries) {
    const int kItems = 4000, kRows = 12000;
    auto itemText = [](int i) {
        return "text " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
    };
    std::string items;
    for (int i = 0; i < kItems; ++i) items += "<si><t>" + itemText(i) + "</t></si>";
    std::string rows;
    for (int r = 1; r <= kRows; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\" spans=\"1:3\"><c r=\"A" + n + "\"><v>" + n + ".25</v></c><c r=\"B" + n +
                "\" t=\"s\"><v>" + std::to_string(r % kItems) + "</v></c>";
        if (r % 7 == 0) rows += "<c r=\"C" + n + "\" t=\"inlineStr\"><is><t>inline " + n + "</t></is></c>";
        rows += "</row>";
    }
    CScratchFolder folder;
    const std::string path = folder.File("large.xlsx");
    ASSERT_TRUE(WritePackage(path, items, rows, rows, "<sst uniqueCount=\"4000000000\">"));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    for (int sheet = 1; sheet <= 2; ++sheet) {
        const CWorksheet& s = *book.GetWorksheet(sheet);
        ASSERT_EQ(s.GetUsedRange(), (CRangeRef{1, 1, kRows, 3}));
        for (int r = 1; r <= kRows; ++r) {
            ASSERT_EQ(s.GetValue(r, 1), CCellValue::Number(r + 0.25)) << "sheet " << sheet << " row " << r;
            ASSERT_EQ(s.GetText(r, 2), itemText(r % kItems)) << "sheet " << sheet << " row " << r;
            ASSERT_EQ(s.GetText(r, 3), r % 7 == 0 ? "inline " + std::to_string(r) : "") << "row " << r;
        }
    }
}

TEST(SheetDataReadTest, ADamagedStringTableRefusesTheWorkbook) {
    const std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    struct Case {
        const char* name;
        std::string table;
    };
    const Case cases[] = {
        {"cut short", "<?xml version=\"1.0\"?><sst><si><t>alpha</t></si><si><t>be"},
        {"unclosed tag", "<?xml version=\"1.0\"?><sst><si><t>alpha</t></si><si><t</sst>"},
        {"no table", "<?xml version=\"1.0\"?><other/>"},
    };
    CScratchFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.File("damaged.xlsx");
        ASSERT_TRUE(tqtest::WriteZip(path, {{"[Content_Types].xml", tqtest::kContentTypes},
                                            {"_rels/.rels", tqtest::kRootRels},
                                            {"xl/workbook.xml", tqtest::kWorkbookTwoSheets},
                                            {"xl/_rels/workbook.xml.rels", tqtest::kRelsTwoSheetsWithStrings},
                                            {"xl/sharedStrings.xml", c.table},
                                            {"xl/worksheets/sheet1.xml", SheetXml(rows)},
                                            {"xl/worksheets/sheet2.xml", SheetXml(rows)}}));
        CWorkbook book;
        CExcelResult r = book.Open(path);
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.szMessage.find("shared-string table"), std::string::npos)
            << c.name << ": " << r.szMessage;
    }
}

}  // namespace
