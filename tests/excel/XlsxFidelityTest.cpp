/*
 * Tests that check how CWorkbook reads, changes and writes xlsx packages. Most start from a
 * package built by hand in RichPackage, which the fixture zips into a scratch folder and opens
 * before the test body runs. A test then edits the workbook, saves it, and looks at the result
 * twice: as raw parts through ReadZip, and as cells through a second CWorkbook that opens the
 * saved file. The raw look catches lost or rewritten parts that the cell API would not show. The
 * last tests start from a new workbook or a corpus file instead.
 */
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tqtest::CScratchFolder;
using tqtest::ReadZip;

// A workbook as a spreadsheet program writes one: two sheets, comments on the first, a rich
// text, a formula with its calculation chain, a custom part, names local to sheets.
std::vector<std::pair<std::string, std::string>> RichPackage() {
    // The vml drawing and the custom part have no Override of their own; their types come from the
    // Default entries for their extensions. The Override for calcChain.xml is the one the sort
    // test expects to vanish.
    const std::string ct =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"vml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "<Override PartName=\"/xl/calcChain.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>"
        "<Override PartName=\"/xl/comments1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>"
        "</Types>";
    // activeTab and localSheetId are zero-based positions in the sheet list, not sheetId values.
    // So activeTab 1 is "Other", the print area with localSheetId 1 belongs to "Other", and "keys"
    // with 0 belongs to "Words". The delete tests rely on these positions shifting when a sheet
    // goes.
    const std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<workbookPr defaultThemeVersion=\"124226\"/><bookViews><workbookView "
        "activeTab=\"1\"/></bookViews><sheets>"
        "<sheet name=\"Words\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Other\" sheetId=\"2\" "
        "r:id=\"rId2\"/></sheets>"
        "<definedNames><definedName name=\"_xlnm.Print_Area\" "
        "localSheetId=\"1\">Other!$A$1:$B$2</definedName>"
        "<definedName name=\"keys\" "
        "localSheetId=\"0\">Words!$A$1:$A$3</definedName></definedNames></workbook>";
    // Targets are relative to the xl folder. The sheets in workbook.xml find their parts through
    // rId1 and rId2, so those ids must match there.
    const std::string workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet2.xml\"/>"
        "<Relationship Id=\"rId3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId4\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId5\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain\" "
        "Target=\"calcChain.xml\"/>"
        "</Relationships>";
    // Cells with t="s" hold an index into the shared strings: A1 and A3 both use item 0 ("key"),
    // B1 uses the rich item 1 and A2 uses item 2 ("[Main]"). C1 has s="1", the second cellXfs
    // entry, so 0.5 shows as 50.0%. B2 carries a formula with its cached result 1. The tab colour,
    // frozen pane, validation list, margins and legacyDrawing are there so that a rewrite of this
    // sheet can be seen to keep them.
    const std::string sheet1 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheetPr><tabColor rgb=\"FFFF0000\"/></sheetPr><dimension ref=\"A1:C3\"/>"
        "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
        "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"2\" width=\"30\" "
        "customWidth=\"1\"/></cols>"
        "<sheetData>"
        "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c "
        "r=\"C1\" s=\"1\"><v>0.5</v></c></row>"
        "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\" t=\"s\"><v>2</v></c><c "
        "r=\"B2\"><f>C1*2</f><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>0</v></c><c r=\"B3\" t=\"e\"><v>#N/A</v></c></row>"
        "</sheetData>"
        "<dataValidations count=\"1\"><dataValidation type=\"list\" "
        "sqref=\"C1\"><formula1>\"a,b\"</formula1></dataValidation></dataValidations>"
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
        "<legacyDrawing r:id=\"rId1\"/></worksheet>";
    // legacyDrawing in the sheet refers to rId1 here. A rewritten sheet must go on using the same
    // id, or it would lose its link to the drawing.
    const std::string sheet1Rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" "
        "Target=\"../drawings/vmlDrawing1.vml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" "
        "Target=\"../comments1.xml\"/>"
        "</Relationships>";
    // The only cell uses shared string 3, "other sheet". If saving a change to the first sheet
    // renumbered the strings, this unchanged part would show the wrong text.
    const std::string sheet2 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>3</v></c></row></sheetData></worksheet>";
    // Cells point into cellXfs by zero-based position, so entry 1 is the 0.0% format with unlocked
    // protection. The single font has a theme scheme, which matters when a style change names
    // another face.
    const std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.0%\"/></numFmts>"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><scheme "
        "val=\"minor\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyNumberFormat=\"1\"><protection locked=\"0\"/></xf></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
    // count is the number of cells that use a string (four on the first sheet, one on the second)
    // and uniqueCount the number of items. Item 1 is split into a bold run and a plain one;
    // xml:space="preserve" keeps the trailing space of the second, so the joined text is "英文 "
    // with the space.
    const std::string strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"5\" "
        "uniqueCount=\"4\">"
        "<si><t>key</t></si>"
        "<si><r><rPr><b/></rPr><t>英</t></r><r><t xml:space=\"preserve\">文 </t></r></si>"
        "<si><t>[Main]</t></si><si><t>other sheet</t></si></sst>";
    // Nothing in the workbook relationships refers to customXml/item1.xml, so it survives a save
    // only if parts are carried over without being understood.
    return {
        {"[Content_Types].xml", ct},
        {"_rels/.rels", tqtest::kRootRels},
        {"docProps/app.xml",
         "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"/>"},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels", workbookRels},
        {"xl/worksheets/sheet1.xml", sheet1},
        {"xl/worksheets/_rels/sheet1.xml.rels", sheet1Rels},
        {"xl/worksheets/sheet2.xml", sheet2},
        {"xl/styles.xml", styles},
        {"xl/sharedStrings.xml", strings},
        {"xl/calcChain.xml",
         "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><c r=\"B2\" "
         "i=\"1\"/></calcChain>"},
        {"xl/comments1.xml",
         "<comments "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors><author>me</author></"
         "authors><commentList/></comments>"},
        {"xl/drawings/vmlDrawing1.vml", "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\"></xml>"},
        {"customXml/item1.xml", "<custom>kept</custom>"},
    };
}

// GoogleTest builds a new fixture object for each test, so edits in one test cannot reach another.
class XlsxFidelityTest : public ::testing::Test {
  protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use m_book
    // without checking that it opened.
    void SetUp() override {
        m_source = m_folder.File("source.xlsx");
        ASSERT_TRUE(tqtest::WriteZip(m_source, RichPackage()));
        ASSERT_TRUE(m_book.Open(m_source));
    }
    // Declared before m_book, so it is destroyed after it: the workbook is gone by the time the
    // folder object is destroyed.
    CScratchFolder m_folder;
    // Path of the package as first written. Tests read it again as the reference to compare a
    // saved copy with.
    std::string m_source;
    CWorkbook m_book;
};

// Sheets, rows and columns count from 1, and the row comes first: GetText(1, 3) is C1.
TEST_F(XlsxFidelityTest, ReadsCellsTextsAndLayout) {
    CWorksheet& words = *m_book.GetWorksheet(1);
    EXPECT_EQ(words.GetName(), "Words");
    EXPECT_EQ(m_book.GetWorksheet(2)->GetName(), "Other");
    EXPECT_EQ(words.GetText(1, 2), "英文 ");  // rich runs joined
    // The stored value is 0.5; the text is the value put through the cell's 0.0% format.
    EXPECT_EQ(words.GetText(1, 3), "50.0%");
    // The file stores the formula as C1*2; the API gives it back with a leading equals sign.
    EXPECT_EQ(words.GetFormula(2, 2), "=C1*2");
    EXPECT_EQ(words.GetText(2, 2), "1");
    EXPECT_EQ(words.GetText(3, 2), "#N/A");
    // Column 2 gets its width from a col element that spans columns 1 to 2, so this also checks
    // that the range is spread over its columns.
    EXPECT_DOUBLE_EQ(words.GetColumnWidth(2), 30);
    EXPECT_DOUBLE_EQ(words.GetRowHeight(2), 30);
    EXPECT_EQ(words.GetLastRow(), 3);
}

// The whole result of ReadZip is compared, so a part that is added, dropped or changed by a single
// byte fails the test. The zip container itself may differ.
TEST_F(XlsxFidelityTest, SavingUnchangedCopiesEveryPartAsItWas) {
    std::string out = m_folder.File("copy.xlsx");
    ASSERT_TRUE(m_book.SaveAs(out));
    EXPECT_EQ(ReadZip(out), ReadZip(m_source));
}

TEST_F(XlsxFidelityTest, ChangingOneSheetRewritesOnlyItAndWhatItUses) {
    CWorksheet& words = *m_book.GetWorksheet(1);
    // C3 was empty, and the text holds characters that must be escaped in XML. No formula moves,
    // which is why calcChain.xml is still expected to be unchanged below.
    words.SetValue(3, 3, CCellValue::Text("new & <text>"));
    words.AddMergedRange(ParseRange("A4:C4"));
    std::string out = m_folder.File("changed.xlsx");
    ASSERT_TRUE(m_book.SaveAs(out));

    auto before = ReadZip(m_source), after = ReadZip(out);
    // Looking up a part missing from the copy yields an empty string, so a lost part fails the
    // comparison too. The rewritten sheet and the shared strings are not in the list; they are
    // checked on their own below.
    for (const char* part :
         {"xl/worksheets/sheet2.xml", "xl/styles.xml", "xl/comments1.xml", "xl/calcChain.xml",
          "customXml/item1.xml", "docProps/app.xml", "xl/worksheets/_rels/sheet1.xml.rels", "xl/workbook.xml",
          "[Content_Types].xml", "xl/drawings/vmlDrawing1.vml"})
        EXPECT_EQ(after[part], before[part]) << part;
    const std::string& sheet = after["xl/worksheets/sheet1.xml"];
    // Elements we do not model stay, in schema order around the ones we write.
    std::vector<std::string> order = {"<sheetPr>",
                                      "<sheetViews>",
                                      "<cols>",
                                      "<sheetData>",
                                      "<mergeCells count=\"1\">",
                                      "<dataValidations",
                                      "<pageMargins",
                                      "<legacyDrawing r:id=\"rId1\"/>"};
    // Each tag must be found after the one before it. Zero works as the start because the XML
    // declaration stands ahead of the first tag. The ASSERT stops the loop before npos could be
    // stored as the last position.
    std::size_t last = 0;
    for (const std::string& tag : order) {
        std::size_t at = sheet.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        EXPECT_GT(at, last) << tag;
        last = at;
    }
    EXPECT_NE(sheet.find("state=\"frozen\""), std::string::npos);
    // The rich text item is kept with its runs.
    EXPECT_NE(after["xl/sharedStrings.xml"].find("<r><rPr><b/></rPr><t>英</t></r>"), std::string::npos);

    // Reading the file back shows that the escaped text, the rich text and the formula come
    // through the rewrite, and that the untouched second sheet still finds its string by index.
    CWorkbook again;
    ASSERT_TRUE(again.Open(out));
    EXPECT_EQ(again.GetWorksheet(1)->GetText(3, 3), "new & <text>");
    EXPECT_EQ(again.GetWorksheet(1)->GetText(1, 2), "英文 ");
    EXPECT_EQ(again.GetWorksheet(1)->GetFormula(2, 2), "=C1*2");
    EXPECT_EQ(again.GetWorksheet(2)->GetText(1, 1), "other sheet");
    EXPECT_EQ(again.GetWorksheet(1)->GetMergedRanges(), std::vector<CRangeRef>{ParseRange("A4:C4")});
}

TEST_F(XlsxFidelityTest, NewFormatsAreAppendedWithoutRenumbering) {
    CStyleChange look;
    // The colour is 0xRRGGBB. In the file it gets an opaque alpha byte in front, so 0xFFCC99 is
    // expected as FFFFCC99.
    look.iFillColour = 0xFFCC99;
    look.szFontName = "宋体";
    m_book.GetWorksheet(1)->ApplyStyle(ParseRange("C1"), look);
    std::string out = m_folder.File("styled.xlsx");
    ASSERT_TRUE(m_book.SaveAs(out));
    // The string is copied out because the map returned by ReadZip is a temporary that ends with
    // this statement.
    std::string styles = ReadZip(out)["xl/styles.xml"];
    // The file's own formats come first, unchanged.
    EXPECT_NE(
        styles.find(
            "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
            "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
            "applyNumberFormat=\"1\"><protection locked=\"0\"/></xf>"),
        std::string::npos)
        << styles;
    // Two fills were in the file, so the new one is the third and takes index 2. The first two
    // keep their indexes, and existing xf entries stay valid.
    EXPECT_NE(styles.find("<fills count=\"3\">"), std::string::npos);
    EXPECT_NE(styles.find("<fgColor rgb=\"FFFFCC99\"/>"), std::string::npos);
    // The new font names its face without the theme scheme that would override it.
    EXPECT_NE(styles.find("<font><sz val=\"11\"/><name val=\"宋体\"/></font>"), std::string::npos) << styles;

    CWorkbook again;
    ASSERT_TRUE(again.Open(out));
    // The change set only a fill and a font name. The cell must come back with both, and with the
    // number format it had before.
    CCellStyle c1 = again.GetWorksheet(1)->GetStyle(1, 3);
    EXPECT_EQ(c1.iFillColour, 0xFFCC99);
    EXPECT_EQ(c1.szFontName, "宋体");
    EXPECT_EQ(c1.szNumberFormat, "0.0%");  // kept from the cell's format
    EXPECT_EQ(again.GetWorksheet(1)->GetText(1, 3), "50.0%");
}

TEST_F(XlsxFidelityTest, MovingFormulasDropsTheCalculationChain) {
    // Column A holds key, [Main], key and comes out in descending order as key, key, [Main]. The
    // row with the formula thus moves from 2 to 3, while the calculation chain still names B2.
    ASSERT_TRUE(m_book.GetWorksheet(1)->Sort(ParseRange("A1:C3"), 1, false, false, EHeaderRow::No));
    std::string out = m_folder.File("sorted.xlsx");
    ASSERT_TRUE(m_book.SaveAs(out));
    auto after = ReadZip(out);
    // The part, its relationship and its content type entry have to go together; a leftover entry
    // would point to a part that is no longer in the package.
    EXPECT_EQ(after.count("xl/calcChain.xml"), 0u);
    EXPECT_EQ(after["xl/_rels/workbook.xml.rels"].find("calcChain"), std::string::npos);
    EXPECT_EQ(after["[Content_Types].xml"].find("calcChain"), std::string::npos);
    CWorkbook again;
    ASSERT_TRUE(again.Open(out));
    EXPECT_EQ(again.GetWorksheet(1)->GetText(1, 1), "key");
    EXPECT_EQ(again.GetWorksheet(1)->GetText(3, 1), "[Main]");
}

TEST_F(XlsxFidelityTest, DeletingAndAddingSheetsKeepsThePackageConsistent) {
    // After this, "Other" is worksheet 1 and the added sheet becomes worksheet 2.
    ASSERT_TRUE(m_book.DeleteWorksheet(1));
    CWorksheet& added = m_book.AddWorksheet();
    added.SetValue(1, 1, CCellValue::Text("added"));
    std::string out = m_folder.File("sheets.xlsx");
    ASSERT_TRUE(m_book.SaveAs(out));
    auto after = ReadZip(out);
    // The new sheet must not take over the part name of the deleted one, since the test expects no
    // sheet1.xml at all. The sheet's relationships part goes with it.
    EXPECT_EQ(after.count("xl/worksheets/sheet1.xml"), 0u);
    EXPECT_EQ(after.count("xl/worksheets/_rels/sheet1.xml.rels"), 0u);
    EXPECT_EQ(after["[Content_Types].xml"].find("/xl/worksheets/sheet1.xml"), std::string::npos);
    const std::string& workbook = after["xl/workbook.xml"];
    // This covers both the sheet entry and the name "keys", whose reference also contains "Words".
    EXPECT_EQ(workbook.find("Words"), std::string::npos);
    // The name local to the deleted sheet goes; the other follows its sheet to place 0.
    EXPECT_EQ(workbook.find("name=\"keys\""), std::string::npos);
    // The print area had localSheetId 1. With the first sheet gone, "Other" stands at position 0,
    // and the id must follow or it would point past the end of the list.
    EXPECT_NE(workbook.find("localSheetId=\"0\">Other!"), std::string::npos) << workbook;

    CWorkbook again;
    ASSERT_TRUE(again.Open(out));
    ASSERT_EQ(again.GetWorksheetCount(), 2);
    EXPECT_EQ(again.GetWorksheet(1)->GetName(), "Other");
    EXPECT_EQ(again.GetWorksheet(2)->GetText(1, 1), "added");
}

TEST_F(XlsxFidelityTest, TheActiveTabAlwaysNamesASheet) {
    // The file has activeTab 1. With one sheet left only 0 is a valid position, so the saved value
    // has to be brought back into range.
    ASSERT_TRUE(m_book.DeleteWorksheet(2));  // the active one
    std::string out = m_folder.File("one.xlsx");
    ASSERT_TRUE(m_book.SaveAs(out));
    EXPECT_NE(ReadZip(out)["xl/workbook.xml"].find("<workbookView activeTab=\"0\"/>"), std::string::npos);
}

TEST_F(XlsxFidelityTest, InPlaceSaveLeavesOnlyTheFile) {
    // The change makes the save write a new sheet part while it copies others from the very file
    // it replaces.
    m_book.GetWorksheet(2)->SetValue(2, 1, CCellValue::Number(42));
    ASSERT_TRUE(m_book.Save());
    // The folder must list just the workbook, so any temporary file used while saving has to be
    // gone by now.
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"source.xlsx"});
    CWorkbook again;
    ASSERT_TRUE(again.Open(m_source));
    EXPECT_EQ(again.GetWorksheet(2)->GetText(2, 1), "42");
    // A second save of the same workbook still has the parts it copies.
    m_book.GetWorksheet(2)->SetValue(3, 1, CCellValue::Number(43));
    ASSERT_TRUE(m_book.Save());
    // Opening again on the same object replaces what it held from the first save.
    ASSERT_TRUE(again.Open(m_source));
    EXPECT_EQ(again.GetWorksheet(2)->GetText(3, 1), "43");
    EXPECT_EQ(ReadZip(m_source)["customXml/item1.xml"], "<custom>kept</custom>");
}

TEST(XlsxNewWorkbookTest, ANewWorkbookRoundTripsEveryKindOfValue) {
    CScratchFolder folder;
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    // Each text is hard to keep in XML: outer spaces, a carriage return that a parser turns into a
    // line feed unless it is escaped, a control character XML 1.0 does not allow, and "_x0041_",
    // which the format itself reads as an escape for "A". The length 5 takes in the \x01 after
    // "ctrl". 0.1 + 0.2 needs 17 significant digits to come back as the same double.
    const std::vector<CCellValue> values = {
        CCellValue::Text("  padded  "),
        CCellValue::Text("line\nbreak\r\n"),
        CCellValue::Text("tab\there"),
        CCellValue::Text("_x0041_ literal"),
        CCellValue::Text(std::string("ctrl\x01", 5)),
        CCellValue::Text("&<>\"'"),
        CCellValue::Text("中文 עברית"),
        CCellValue::Number(0.1 + 0.2),
        CCellValue::Number(-1e-300),
        CCellValue::Number(123456789012345678.0),
        CCellValue::Number(std::numeric_limits<double>::max()),
        CCellValue::Boolean(true),
        CCellValue::Error("#REF!"),
        CCellValue::Text(""),
    };
    // Value i goes to row i + 1 of column 2, so the 14 values fill B1 to B14. The loop after
    // reopening uses the same mapping.
    for (std::size_t i = 0; i < values.size(); ++i) sheet.SetValue(static_cast<int>(i) + 1, 2, values[i]);
    // The quotes and the ampersand in the formula need the same care in XML as those in a text.
    sheet.SetFormula(1, 3, "=\"a\"&B1");
    ASSERT_TRUE(sheet.SetName("译文"));
    std::string path = folder.File("new.xlsx");
    ASSERT_TRUE(book.SaveAs(path));

    auto parts = ReadZip(path);
    // Spreadsheet programs reserve the first two fills for none and gray125, so a new style sheet
    // must begin with them and put its own fills after.
    EXPECT_NE(
        parts["xl/styles.xml"].find("<fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
                                    "patternType=\"gray125\"/></fill>"),
        std::string::npos);
    CWorkbook again;
    ASSERT_TRUE(again.Open(path)) << again.GetPath();
    // The test adds no sheets, so a new workbook is expected to start with three.
    ASSERT_EQ(again.GetWorksheetCount(), 3);
    EXPECT_EQ(again.GetWorksheet(1)->GetName(), "译文");
    // Whole values are compared, not their display text, so a number saved as text or an error
    // saved as a string would fail. The index is printed to show which value broke.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.GetWorksheet(1)->GetValue(static_cast<int>(i) + 1, 2), values[i]) << i;
    EXPECT_EQ(again.GetWorksheet(1)->GetFormula(1, 3), "=\"a\"&B1");
}

TEST_F(XlsxFidelityTest, AFailedSaveLeavesTheOriginalUntouched) {
    m_book.GetWorksheet(1)->SetValue(1, 1, CCellValue::Text("changed"));
    // The folder does not exist, so the output file cannot be created.
    CExcelResult r = m_book.SaveAs(m_folder.File("no/such/folder/out.xlsx"));
    EXPECT_FALSE(r);
    // A failed result converts to false and must also carry a message.
    EXPECT_FALSE(r.szMessage.empty());
    EXPECT_EQ(m_book.GetPath(), m_source);  // still the file it was read from
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"source.xlsx"});
    std::map<std::string, std::string> written;
    // The file is compared with a freshly built package rather than with an earlier reading of it,
    // so any change made on disk since SetUp would show.
    for (auto& [name, data] : RichPackage()) written[name] = data;
    EXPECT_EQ(ReadZip(m_source), written);
}

TEST(XlsxNewWorkbookTest, OnlyWorkbookExtensionsAreAccepted) {
    CScratchFolder folder;
    CWorkbook book;
    EXPECT_FALSE(book.Save());  // never saved: no name
    // The extension decides: csv is refused, upper case is accepted, and xlsm also changes the
    // main content type to the macro-enabled one.
    EXPECT_FALSE(book.SaveAs(folder.File("a.csv")));
    EXPECT_TRUE(book.SaveAs(folder.File("a.XLSX")));
    EXPECT_TRUE(book.SaveAs(folder.File("a.xlsm")));
    EXPECT_NE(ReadZip(folder.File("a.xlsm"))["[Content_Types].xml"].find("macroEnabled"), std::string::npos);
}

TEST(XlsxCellAttributesTest, APictureInACellSurvivesARewriteOfItsSheet) {
    tqtest::CScratchFolder folder;
    CWorkbook book;
    ASSERT_TRUE(book.Open(tqtest::CorpusFile("picture_richdata.xlsx")));
    CWorksheet& sheet = *book.GetWorksheet(1);
    sheet.SetValue(4, 1, CCellValue::Text("beside the picture"));  // the sheet is written anew
    ASSERT_TRUE(book.SaveAs(folder.File("kept.xlsx")));
    // A copy, because the map it comes from is a temporary.
    const std::string xml = ReadZip(folder.File("kept.xlsx"))["xl/worksheets/sheet1.xml"];
    // The picture hangs on the vm attribute, an index into the workbook's value metadata, while
    // the cell itself is stored as an error value. Dropping vm in the rewrite would leave only the
    // error.
    EXPECT_NE(xml.find("<c r=\"B2\" s=\"1\" vm=\"1\" t=\"e\">"), std::string::npos) << xml;
    // A value typed over the picture replaces it.
    sheet.SetValue(2, 2, CCellValue::Text("no picture"));
    // The same workbook is saved a second time under another name. No vm may be left on the sheet,
    // or the new text would still be tied to the picture's metadata.
    ASSERT_TRUE(book.SaveAs(folder.File("replaced.xlsx")));
    EXPECT_EQ(ReadZip(folder.File("replaced.xlsx"))["xl/worksheets/sheet1.xml"].find("vm="),
              std::string::npos);
}

}  // namespace
