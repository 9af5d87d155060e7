// Defined names, functions newer than the .xls format and array formulas, carried both ways
// between .xls and .xlsx: the engine's own reading, and what xlrd, openpyxl and LibreOffice
// see in the files it writes.
#include "ExcelTestSupport.h"
#include "excel/xls/biff/BiffFormula.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using tqtest::CScratchFolder;

// Takes byte values from 0 to 255; the cast keeps the bit pattern, so 0xC0 becomes the same byte
// even where char is signed.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string sz;
    for (int b : bytes) sz += static_cast<char>(b);
    return sz;
}
// Low byte first, the byte order of .xls files: 255 becomes FF 00 and 0xC000 becomes 00 C0.
std::string U16(int v) {
    return Bytes({v & 0xFF, (v >> 8) & 0xFF});
}
// Row first, then column, both counted from 0. The top two bits of the column field mark row and
// column as relative, so 0xC000 is column 0 with no dollar signs.
std::string RefA1() {
    return Bytes({0x24}) + U16(0) + U16(0xC000);  // A1, relative
}
// The token holds an unsigned 16-bit number, so it can carry 0 to 65535 and no sign or fraction.
std::string Int(int v) {
    return Bytes({0x1E}) + U16(v);
}

// ---- the token layer

TEST(NamedFunctionFormulaTest, FunctionsTheFormatLacksReadAsTheFunctionsTheyAre) {
    // Name tokens count from 1: number 1 is _xlfn.IFERROR, 2 is _xlfn.IFNA and 3 is Rate. The
    // tests below rely on these positions.
    CBiffFormulaNames names;
    names.lstDefinedNames = {"_xlfn.IFERROR", "_xlfn.IFNA", "Rate"};
    // IFERROR(A1,0): the name, the arguments, a call of function 255 counting the name.
    const std::string iferror =
        Bytes({0x23}) + U16(1) + U16(0) + RefA1() + Int(0) + Bytes({0x42, 3}) + U16(255);
    // The prefix stored in the name is dropped here, because IFERROR is a function of Excel 2007
    // and .xlsx files write it bare.
    EXPECT_EQ(DecompileBiffFormula(iferror, 0, 0, names), "IFERROR(A1,0)");
    // Functions after Excel 2007 keep the prefix .xlsx files write them with.
    const std::string ifna = Bytes({0x23}) + U16(2) + U16(0) + RefA1() + Int(0) + Bytes({0x42, 3}) + U16(255);
    EXPECT_EQ(DecompileBiffFormula(ifna, 0, 0, names), "_xlfn.IFNA(A1,0)");
    // A defined name as an operand.
    EXPECT_EQ(DecompileBiffFormula(Bytes({0x43}) + U16(3) + U16(0) + Int(2) + Bytes({0x05}), 0, 0, names),
              "Rate*2");

    // The add-in form: tNameX into the add-in SUPBOOK's EXTERNNAME records.
    names.lstSupBooks = {{true, false, {}}, {false, true, {"EDATE", "_xlfn.SUMIFS"}}};
    // The two lists run in parallel: entry 0 is sheet Data in book 0, this workbook, and entry 1
    // is "#REF" in book 1, the add-in book. A tNameX token gives an entry of these lists first,
    // then a name number counted from 1 within that book.
    names.lstExternSheets = {"Data", "#REF"};
    names.lstExternSheetBooks = {0, 1};
    // Entry 1 leads to the add-in book and name 1 there is EDATE. The call counts three operands:
    // the name and two arguments.
    const std::string edate =
        Bytes({0x39}) + U16(1) + U16(1) + U16(0) + RefA1() + Int(1) + Bytes({0x42, 3}) + U16(255);
    EXPECT_EQ(DecompileBiffFormula(edate, 0, 0, names), "EDATE(A1,1)");
    // Name 2 of the add-in book is _xlfn.SUMIFS, which loses its prefix as IFERROR does. Three
    // arguments and the name make a count of 4.
    const std::string sumifs =
        Bytes({0x39}) + U16(1) + U16(2) + U16(0) + RefA1() + RefA1() + Int(1) + Bytes({0x42, 4}) + U16(255);
    EXPECT_EQ(DecompileBiffFormula(sumifs, 0, 0, names), "SUMIFS(A1,A1,1)");
    // tNameX into this workbook: a name local to another sheet shows with it.
    names.lstDefinedNameSheets = {"", "", "Data"};
    // Entry 0 leads to this workbook, so 3 now counts in lstDefinedNames and finds Rate, whose
    // sheet is Data.
    const std::string local = Bytes({0x59}) + U16(0) + U16(3) + U16(0);
    EXPECT_EQ(DecompileBiffFormula(local, 0, 0, names), "Data!Rate");
    // Once the formula itself stands on Data, the same tokens show the name without its sheet.
    names.szFormulaSheet = "Data";
    EXPECT_EQ(DecompileBiffFormula(local, 0, 0, names), "Rate");
}

TEST(NamedFunctionFormulaTest, CompilesNamesAndNamedFunctionsOnlyWhenTheCallerCanNumberThem) {
    // The default options refuse both, as before.
    EXPECT_EQ(CompileBiffFormula("SUM(MyRange)", {}), std::nullopt);
    // Without callbacks the compiler has no number to write for a name, and IFERROR needs one just
    // as MyRange does, so both give no tokens.
    EXPECT_EQ(CompileBiffFormula("IFERROR(A1,0)", {}), std::nullopt);

    CBiffCompileOptions options;
    // Returns the number of a name counted from 1, or 0 for a name it does not know. The sheet is
    // empty when the formula gives none, and it arrives without its quotes: 'My sheet' is asked
    // for as My sheet.
    options.fnDefinedName = [](std::string_view szName, std::string_view szSheet) {
        if ((szName == "MyRange" || szName == "myrange") && szSheet.empty()) return 1;
        if (szName == "Rate" && szSheet == "My sheet") return 2;
        return 0;
    };
    // Returns the token that pushes the function's name, or an empty string to refuse the
    // function. Functions are asked for under the prefixed name even where the formula has none,
    // so IFERROR(1/0,"zero") arrives as _xlfn.IFERROR; add-in functions such as EDATE come without
    // a prefix.
    options.fnNamedFunction = [](const CBiffNamedFunction& f) {
        if (f.bAddIn) return f.szName == "EDATE" ? Bytes({0x39}) + U16(0) + U16(1) + U16(0) : std::string();
        if (f.szName == "_xlfn.IFERROR") return Bytes({0x23}) + U16(3) + U16(0);
        if (f.szName == "_xlfn.IFNA") return Bytes({0x23}) + U16(4) + U16(0);
        return std::string();
    };
    CBiffFormulaNames names;
    // The positions must agree with the numbers the callbacks hand out, or the round trip reads
    // back another name: 3 is _xlfn.IFERROR and 4 is _xlfn.IFNA.
    names.lstDefinedNames = {"MyRange", "Rate", "_xlfn.IFERROR", "_xlfn.IFNA"};
    // Here the sheet stands with its quotes, since this text goes into the formula as it is.
    names.lstDefinedNameSheets = {"", "'My sheet'", "", ""};
    names.lstExternSheets = {"#REF"};
    names.lstExternSheetBooks = {0};
    names.lstSupBooks = {{false, true, {"EDATE"}}};
    const std::pair<const char*, const char*> cases[] = {
        {"SUM(MyRange)", "SUM(MyRange)"},
        {"myrange*2", "MyRange*2"},
        {"'My sheet'!Rate+1", "'My sheet'!Rate+1"},
        {"IFERROR(1/0,\"zero\")", "IFERROR(1/0,\"zero\")"},
        {"_xlfn.IFERROR(A1,0)", "IFERROR(A1,0)"},
        {"IFNA(NA(),1)", "_xlfn.IFNA(NA(),1)"},
        {"_xlfn.IFNA(NA(),1)", "_xlfn.IFNA(NA(),1)"},
        {"EDATE(A1,1)+1", "EDATE(A1,1)+1"},
        {"IF(IFERROR(A1,0)>0,SUM(MyRange),0)", "IF(IFERROR(A1,0)>0,SUM(MyRange),0)"},
    };
    for (const auto& [szIn, szOut] : cases) {
        std::optional<std::string> tokens = CompileBiffFormula(szIn, {}, options);
        // The assertion stops the test before an empty optional is dereferenced in the next line.
        ASSERT_TRUE(tokens) << szIn;
        EXPECT_EQ(DecompileBiffFormula(*tokens, 0, 0, names), szOut) << szIn;
    }
    // Names the caller does not know, functions that are no functions, table references.
    for (const char* sz : {"SUM(Unknown)", "NOSUCHFUNCTION(1)", "_xlfn.NOSUCHFUNCTION(1)", "Table1[Col]",
                           "Other!MyRange", "XLOOKUP(1,A1,A1)"})
        EXPECT_EQ(CompileBiffFormula(sz, {}, options), std::nullopt) << sz;
}

TEST(NamedFunctionFormulaTest, NameFormulasKeepReferencesAndUnions) {
    CBiffCompileOptions options;
    // The formula of a name stands for ranges and not for a single value, so its areas must stay
    // references and a comma may join two of them.
    options.bNameFormula = true;
    // Gives the index of a sheet in the list of external sheets, or -1 for a sheet it does not
    // know.
    auto sheets = [](std::string_view szSheet) { return szSheet == "Data" ? 0 : -1; };
    std::optional<std::string> tokens = CompileBiffFormula("Data!$A$1:$B$2", sheets, options);
    ASSERT_TRUE(tokens);
    EXPECT_EQ(static_cast<unsigned char>((*tokens)[0]), 0x3Bu);  // an area, as a reference
    // A whole column joined to a whole row, as print titles are written. The dollar signs and the
    // open ends must come back as they went in.
    tokens = CompileBiffFormula("Data!$A:$A,Data!$1:$1", sheets, options);
    ASSERT_TRUE(tokens);
    CBiffFormulaNames names;
    names.lstExternSheets = {"Data"};
    EXPECT_EQ(DecompileBiffFormula(*tokens, 0, 0, names), "Data!$A:$A,Data!$1:$1");
    EXPECT_EQ(CompileBiffFormula("Data!$A:$A,Data!$1:$1", sheets), std::nullopt);  // a cell's formula
}

TEST(NamedFunctionFormulaTest, RenumbersNamesInKeptTokens) {
    // Two names added together, number 2 as a reference and number 5 as a value; both kinds of
    // name token have to be renumbered.
    std::string tokens = Bytes({0x23}) + U16(2) + U16(0) + Bytes({0x43}) + U16(5) + U16(0) + Bytes({0x03});
    // The mapping gives the new number for an old one, here as if the first name had been removed:
    // 2 becomes 1 and 5 becomes 4.
    ASSERT_TRUE(RenumberBiffNames(tokens, [](int i) { return i - 1; }, {}));
    EXPECT_EQ(tokens, Bytes({0x23}) + U16(1) + U16(0) + Bytes({0x43}) + U16(4) + U16(0) + Bytes({0x03}));
    // A new number of 0 means the name is gone, and the call fails because no valid token could be
    // written for it.
    EXPECT_FALSE(RenumberBiffNames(tokens, [](int) { return 0; }, {}));
}

// ---- the workbook

TEST(DefinedNamesTest, SetFindAndRemove) {
    // Follows one name, Rate, that exists twice: once for the whole workbook and once local to the
    // first sheet. The two are set, found and removed separately.
    CWorkbook book;
    CWorksheet& data = *book.GetWorksheet(1);
    // The leading equals sign is optional and not kept; the formula is found below as 0.05.
    EXPECT_TRUE(book.SetDefinedName("Rate", "=0.05"));
    EXPECT_TRUE(book.SetDefinedName("Rate", "0.07", &data));
    EXPECT_TRUE(book.SetDefinedName("_xlnm.Print_Area", "Sheet1!$A$1:$B$2", &data));
    // These names could not be told from something else in a formula: cell references in either
    // style, a number, two words or a constant. XFD1048576 is the last cell of the grid.
    for (const char* bad : {"", "A1", "r1c1", "1abc", "a b", "TRUE", "XFD1048576"})
        EXPECT_FALSE(book.SetDefinedName(bad, "1")) << bad;
    // An equals sign with nothing after it counts as an empty formula. The refused calls must
    // leave no name behind, so three names are expected next.
    EXPECT_FALSE(book.SetDefinedName("Empty", "="));
    ASSERT_EQ(book.GetDefinedNames().size(), 3u);
    // Lookup ignores case, and without a sheet it finds the name of the whole workbook.
    EXPECT_EQ(book.FindDefinedName("rate")->szFormula, "0.05");
    // Given a sheet, the lookup prefers the name local to it.
    EXPECT_EQ(book.FindDefinedName("RATE", &data)->szFormula, "0.07");
    // The local Rate belongs to the first sheet, so this lookup falls back to the one of the whole
    // workbook.
    EXPECT_EQ(book.FindDefinedName("Rate", book.GetWorksheet(2))->szFormula, "0.05");
    EXPECT_TRUE(book.SetDefinedName("rate", "0.06"));  // the same name: changed, not added
    EXPECT_EQ(book.GetDefinedNames().size(), 3u);
    EXPECT_TRUE(book.RemoveDefinedName("Rate"));
    // Removal does not fall back as lookup does: the Rate of the first sheet is still there, yet
    // the second call finds nothing to remove. That Rate and the print area are the two names
    // left, both local to the sheet deleted next.
    EXPECT_FALSE(book.RemoveDefinedName("Rate"));
    // A sheet's own names go with it.
    ASSERT_TRUE(book.DeleteWorksheet(1));
    EXPECT_TRUE(book.GetDefinedNames().empty());
}

// An .xlsx workbook with names of every kind, formulas using them, newer functions and array
// formulas, as a spreadsheet writes it.
void WriteNamesPackage(const std::string& path) {
    // localSheetId counts sheets from 0. LocalName exists on both sheets with different targets,
    // so a mixed-up scope shows at once, and the print titles join a column and a row with a
    // comma.
    const std::string workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"My sheet\" sheetId=\"2\" r:id=\"rId2\"/>"
        "</sheets><definedNames>"
        "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">Data!$A$1:$B$6</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Data!$A$1:$H$12</definedName>"
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Data!$A:$A,Data!$1:$1</definedName>"
        "<definedName name=\"Greeting\">\"hello\"</definedName>"
        "<definedName name=\"LocalName\" localSheetId=\"0\">Data!$A$3</definedName>"
        "<definedName name=\"LocalName\" localSheetId=\"1\">'My sheet'!$B$1</definedName>"
        "<definedName name=\"MyRange\">Data!$A$2:$A$6</definedName>"
        "<definedName name=\"Rate\">3.14</definedName>"
        "<definedName name=\"Secret\" hidden=\"1\">Data!$B$2</definedName>"
        "</definedNames></workbook>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>";
    // The headers are inline strings, so the package needs no shared-string table. They fill row
    // 1, which is why the data ranges start at row 2.
    std::string data =
        "<c r=\"A1\" t=\"inlineStr\"><is><t>n</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>v</t></is></c>";
    // The cached results follow from the data below: 1+2+3+4+5 is 15, and 1*10+2*20+3*30+4*40+5*50
    // is 550. G1 holds the array formula for G1:G3 and its own result, 1*2.
    std::string rows = "<row r=\"1\">" + data +
                       "<c r=\"D1\"><f>SUM(MyRange)</f><v>15</v></c>"
                       "<c r=\"F1\"><f t=\"array\" ref=\"F1\">SUM(A2:A6*B2:B6)</f><v>550</v></c>"
                       "<c r=\"G1\"><f t=\"array\" ref=\"G1:G3\">A2:A4*2</f><v>2</v></c></row>";
    // The index is the row less one. Entry 0 stays null because D1 is written above, and the loop
    // starts at row 2. The text goes into XML, so comparison signs and ampersands are escaped.
    const char* formulas[] = {
        nullptr,
        "IFERROR(1/0,\"zero\")",
        "SUMIFS(B2:B6,A2:A6,\"&gt;2\")",
        "_xlfn.IFNA(NA(),\"na\")",
        "Rate*2",
        "Greeting&amp;\"!\"",
        "LocalName+1",
        "COUNTIFS(A2:A6,\"&gt;1\",B2:B6,\"&lt;50\")",
        "AVERAGEIFS(B2:B6,A2:A6,\"&gt;2\")",
        "_xlfn.CONCAT(\"a\",\"b\")",
        "EDATE(40000,1)",
        "SUM(Secret)",
    };
    // Rows 2 to 6 hold 1 to 5 in A and 10 to 50 in B; rows 7 to 12 hold just a formula in D.
    for (int r = 2; r <= 12; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        if (r <= 6)
            rows += "<c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r - 1) + "</v></c><c r=\"B" +
                    std::to_string(r) + "\"><v>" + std::to_string((r - 1) * 10) + "</v></c>";
        // These cells carry a formula and no cached value.
        rows += "<c r=\"D" + std::to_string(r) + "\"><f>" + formulas[r - 1] + "</f></c>";
        // G2 and G3 lie in the range of the array formula in G1 and hold just their values, 4 and
        // 6, without a formula element.
        if (r <= 3) rows += "<c r=\"G" + std::to_string(r) + "\"><v>" + std::to_string(2 * r) + "</v></c>";
        rows += "</row>";
    }
    const std::string sheet1 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
        rows + "</sheetData></worksheet>";
    // The bare LocalName means this sheet's own name, B1 with 100, while Data!LocalName reaches
    // the other sheet's, A3 with 2.
    const std::string sheet2 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\"><f>LocalName</f></c><c r=\"B1\"><v>100</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f>Data!LocalName*3</f></c></row></sheetData></worksheet>";
    const std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet2.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
    // A failed assertion ends this function but not the test that called it; the test then stops
    // when it cannot open the file.
    ASSERT_TRUE(tqtest::WriteZip(path, {{"[Content_Types].xml", types},
                                        {"_rels/.rels", tqtest::kRootRels},
                                        {"xl/workbook.xml", workbook},
                                        {"xl/_rels/workbook.xml.rels", rels},
                                        {"xl/worksheets/sheet1.xml", sheet1},
                                        {"xl/worksheets/sheet2.xml", sheet2}}));
}

// The formulas of the package above as GetFormula shows them, wherever they went.
void ExpectPackageFormulas(const CWorkbook& book, const std::string& szWhere) {
    // The expected text is that of the package with XML escapes resolved and an equals sign in
    // front. It is the same for .xls and .xlsx, so one table serves every step of a conversion.
    const CWorksheet& data = *book.GetWorksheet(1);
    const std::pair<int, const char*> expected[] = {
        {1, "=SUM(MyRange)"},
        {2, "=IFERROR(1/0,\"zero\")"},
        {3, "=SUMIFS(B2:B6,A2:A6,\">2\")"},
        {4, "=_xlfn.IFNA(NA(),\"na\")"},
        {5, "=Rate*2"},
        {6, "=Greeting&\"!\""},
        {7, "=LocalName+1"},
        {8, "=COUNTIFS(A2:A6,\">1\",B2:B6,\"<50\")"},
        {9, "=AVERAGEIFS(B2:B6,A2:A6,\">2\")"},
        {10, "=_xlfn.CONCAT(\"a\",\"b\")"},
        {11, "=EDATE(40000,1)"},
        {12, "=SUM(Secret)"},
    };
    for (const auto& [iRow, szFormula] : expected)
        EXPECT_EQ(data.GetFormula(iRow, 4), szFormula) << szWhere << " D" << iRow;
    // An array formula shows as plain text in its first cell, without braces, so these checks
    // cover the formula and not its range.
    EXPECT_EQ(data.GetFormula(1, 6), "=SUM(A2:A6*B2:B6)") << szWhere;
    EXPECT_EQ(data.GetFormula(1, 7), "=A2:A4*2") << szWhere;
    const CWorksheet& other = *book.GetWorksheet(2);
    EXPECT_EQ(other.GetFormula(1, 1), "=LocalName") << szWhere;
    EXPECT_EQ(other.GetFormula(2, 1), "=Data!LocalName*3") << szWhere;
}

// The names of the package above: name, local sheet (0 for none), formula, hidden.
void ExpectPackageNames(const CWorkbook& book, const std::string& szWhere) {
    struct CExpected {
        const char* szName;
        int iSheet;
        const char* szFormula;
        bool bHidden;
    };
    const CExpected expected[] = {
        {"_xlnm._FilterDatabase", 1, "Data!$A$1:$B$6", true},
        {"_xlnm.Print_Area", 1, "Data!$A$1:$H$12", false},
        {"_xlnm.Print_Titles", 1, "Data!$A:$A,Data!$1:$1", false},
        {"Greeting", 0, "\"hello\"", false},
        {"LocalName", 1, "Data!$A$3", false},
        {"LocalName", 2, "'My sheet'!$B$1", false},
        {"MyRange", 0, "Data!$A$2:$A$6", false},
        {"Rate", 0, "3.14", false},
        {"Secret", 0, "Data!$B$2", true},
    };
    // The exact count also catches extra names. A .xls file stores functions such as IFERROR as
    // hidden names of its own, and those must not turn up in the list.
    ASSERT_EQ(book.GetDefinedNames().size(), std::size(expected)) << szWhere;
    for (const CExpected& e : expected) {
        // The table counts sheets from 1, and 0 becomes a null pointer, which stands for the whole
        // workbook.
        const CWorksheet* pSheet = e.iSheet ? book.GetWorksheet(e.iSheet) : nullptr;
        const CDefinedName* pName = book.FindDefinedName(e.szName, pSheet);
        ASSERT_TRUE(pName) << szWhere << " " << e.szName;
        // The lookup falls back to a name of the whole workbook, so a name that had lost its sheet
        // would still be found; comparing the sheet catches that.
        EXPECT_EQ(pName->pSheet, pSheet) << szWhere << " " << e.szName;
        EXPECT_EQ(pName->szFormula, e.szFormula) << szWhere << " " << e.szName;
        EXPECT_EQ(pName->bHidden, e.bHidden) << szWhere << " " << e.szName;
    }
}

// Each test gets a folder of its own, so the fixed file names used in them cannot clash.
class DefinedNamesConversionTest : public ::testing::Test {
  protected:
    CScratchFolder m_folder;
};

// Every step opens the file just written in a new workbook, so the checks see what the file holds
// and not what was left in memory.
TEST_F(DefinedNamesConversionTest, XlsxToXlsToXlsxKeepsNamesFormulasAndArrays) {
    const std::string original = m_folder.File("names.xlsx");
    WriteNamesPackage(original);
    CWorkbook book;
    CExcelResult r = book.Open(original);
    ASSERT_TRUE(r) << r.szMessage;
    ExpectPackageNames(book, "xlsx read");
    ExpectPackageFormulas(book, "xlsx read");

    const std::string xls = m_folder.File("names.xls");
    r = book.SaveAs(xls);
    ASSERT_TRUE(r) << r.szMessage;
    // No warning may appear, because everything in this package can be held by a .xls file.
    EXPECT_TRUE(book.GetWarnings().empty());
    CWorkbook fromXls;
    r = fromXls.Open(xls);
    ASSERT_TRUE(r) << r.szMessage;
    ExpectPackageNames(fromXls, "xls");
    ExpectPackageFormulas(fromXls, "xls");
    // The cells of an array formula's range point at it; they keep their values.
    EXPECT_EQ(fromXls.GetWorksheet(1)->GetValue(3, 7), CCellValue::Number(6));

    const std::string back = m_folder.File("back.xlsx");
    r = fromXls.SaveAs(back);
    ASSERT_TRUE(r) << r.szMessage;
    CWorkbook fromBack;
    r = fromBack.Open(back);
    ASSERT_TRUE(r) << r.szMessage;
    ExpectPackageNames(fromBack, "xlsx again");
    ExpectPackageFormulas(fromBack, "xlsx again");
    const std::string sheetXml = tqtest::ReadZip(back)["xl/worksheets/sheet1.xml"];
    // The formulas are checked as text above, but only the XML shows that the array kept its range
    // G1:G3.
    EXPECT_NE(sheetXml.find("<f t=\"array\" ref=\"G1:G3\">A2:A4*2</f>"), std::string::npos) << sheetXml;
    EXPECT_NE(sheetXml.find("<f>IFERROR(1/0,\"zero\")</f>"), std::string::npos) << sheetXml;
    // G2 and G3 are covered by the array formula and have none of their own, so no empty formula
    // element may be written for them.
    EXPECT_EQ(sheetXml.find("<f/>"), std::string::npos) << sheetXml;
}

// The corpus file holds the same formulas as the package, so the same table checks it after each
// conversion.
TEST_F(DefinedNamesConversionTest, XlsFromLibreOfficeToXlsxAndBack) {
    CWorkbook book;
    CExcelResult r = book.Open(tqtest::CorpusFileIn("libreoffice", "names_and_newer_functions.xls"));
    ASSERT_TRUE(r) << r.szMessage;
    const CWorksheet& data = *book.GetWorksheet(1);
    EXPECT_EQ(data.GetFormula(2, 4), "=IFERROR(1/0,\"zero\")");
    EXPECT_EQ(data.GetFormula(4, 4), "=_xlfn.IFNA(NA(),\"na\")");
    EXPECT_EQ(data.GetFormula(11, 4), "=EDATE(40000,1)");
    EXPECT_EQ(data.GetFormula(1, 7), "=A2:A4*2");
    EXPECT_EQ(book.GetWorksheet(2)->GetFormula(2, 1), "=Data!LocalName*3");
    // Its own print area, and the one it kept as a plain name beside it, are one name.
    int iPrintAreas = 0;
    // Adds the comparison as 0 or 1, which counts the names on every sheet.
    for (const CDefinedName& name : book.GetDefinedNames()) iPrintAreas += name.szName == "_xlnm.Print_Area";
    EXPECT_EQ(iPrintAreas, 1);
    ASSERT_TRUE(book.FindDefinedName("_xlnm._FilterDatabase", &data));
    EXPECT_TRUE(book.FindDefinedName("_xlnm._FilterDatabase", &data)->bHidden);

    const std::string xlsx = m_folder.File("lo.xlsx");
    r = book.SaveAs(xlsx);
    ASSERT_TRUE(r) << r.szMessage;
    CWorkbook fromXlsx;
    r = fromXlsx.Open(xlsx);
    ASSERT_TRUE(r) << r.szMessage;
    ExpectPackageFormulas(fromXlsx, "lo.xlsx");
    const std::string xls = m_folder.File("lo-again.xls");
    r = fromXlsx.SaveAs(xls);
    ASSERT_TRUE(r) << r.szMessage;
    CWorkbook fromXls;
    r = fromXls.Open(xls);
    ASSERT_TRUE(r) << r.szMessage;
    ExpectPackageFormulas(fromXls, "lo-again.xls");
    // Compares the lists in order and field by field. A name points at a sheet of its own
    // workbook, so the copied names first get the sheet with the same index in the other workbook;
    // otherwise local names could never be equal.
    EXPECT_EQ(fromXls.GetDefinedNames(), [&] {
        std::vector<CDefinedName> names = fromXlsx.GetDefinedNames();
        for (CDefinedName& n : names)
            if (n.pSheet) n.pSheet = fromXls.GetWorksheet(fromXlsx.IndexOf(*n.pSheet));
        return names;
    }());
}

TEST_F(DefinedNamesConversionTest, EditedXlsKeepsNameNumbersRight) {
    // Names changed in a .xls file read: the file's records keep their numbers where they
    // can; a removed one renumbers the formulas that count on the ones after it.
    const std::string path = m_folder.File("edited.xls");
    {
        CWorkbook book;
        ASSERT_TRUE(book.Open(tqtest::CorpusFileIn("libreoffice", "names_and_newer_functions.xls")));
        CWorksheet& data = *book.GetWorksheet(1);
        // D6 used Greeting, which is removed next. Left in place, it would make the save fail, as
        // the end of this test shows for MyRange.
        data.SetValue(6, 4, CCellValue::Text("no greeting"));
        ASSERT_TRUE(book.RemoveDefinedName("Greeting"));  // listed before MyRange and Rate
        // Rate exists already, so it is changed where it stands, while Added is a new name.
        ASSERT_TRUE(book.SetDefinedName("Rate", "2.5"));
        ASSERT_TRUE(book.SetDefinedName("Added", "Data!$B$2:$B$6"));
        // Uses the new name and a function the file did not hold, so the save has to store both a
        // name and a function name for this formula.
        data.SetFormula(13, 4, "=SUM(Added)+_xlfn.TEXTJOIN(\",\",TRUE,A2:A3)");
        CExcelResult r = book.SaveAs(path);
        ASSERT_TRUE(r) << r.szMessage;
    }
    CWorkbook book;
    CExcelResult r = book.Open(path);
    ASSERT_TRUE(r) << r.szMessage;
    const CWorksheet& data = *book.GetWorksheet(1);
    // MyRange and Rate stood after the removed Greeting. Were their numbers not lowered in the
    // kept formulas, D1 and D5 would now read as other names.
    EXPECT_EQ(data.GetFormula(1, 4), "=SUM(MyRange)");
    EXPECT_EQ(data.GetFormula(5, 4), "=Rate*2");
    EXPECT_EQ(data.GetFormula(2, 4), "=IFERROR(1/0,\"zero\")");
    EXPECT_EQ(data.GetFormula(13, 4), "=SUM(Added)+_xlfn.TEXTJOIN(\",\",TRUE,A2:A3)");
    EXPECT_EQ(book.GetWorksheet(2)->GetFormula(2, 1), "=Data!LocalName*3");
    EXPECT_EQ(book.FindDefinedName("Greeting"), nullptr);
    ASSERT_TRUE(book.FindDefinedName("Rate"));
    EXPECT_EQ(book.FindDefinedName("Rate")->szFormula, "2.5");
    ASSERT_TRUE(book.FindDefinedName("Added"));
    // A formula still using a removed name is refused, not left pointing at another name.
    ASSERT_TRUE(book.RemoveDefinedName("MyRange"));
    r = book.SaveAs(m_folder.File("dangling.xls"));
    EXPECT_FALSE(r);
    // The message has to name D1, the cell whose formula still uses the name.
    EXPECT_NE(r.szMessage.find("D1"), std::string::npos) << r.szMessage;
}

TEST_F(DefinedNamesConversionTest, RefusesOnlyWhatAXlsFileCannotHold) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    ASSERT_TRUE(book.SetDefinedName("MyRange", "Sheet1!$A$1:$A$3"));
    // One formula with the four cases that need a name stored: a defined name, a function of Excel
    // 2007, a later one with its prefix, and an add-in function.
    sheet.SetFormula(1, 2, "=SUM(MyRange)+IFERROR(1/0,0)+_xlfn.IFNA(1,2)+WORKDAY(1,2)");
    CExcelResult r = book.SaveAs(m_folder.File("ok.xls"));
    ASSERT_TRUE(r) << r.szMessage;
    // An unknown function, an unknown name, and a column past IV, the last one a .xls file has.
    for (const char* bad : {"=NOSUCHFUNCTION(1)", "=SUM(NoSuchName)", "=XFD1+1"}) {
        // C1 is overwritten each time and B1 stays as it was saved before, so the refusal can come
        // only from the new formula.
        sheet.SetFormula(1, 3, bad);
        r = book.SaveAs(m_folder.File("bad.xls"));
        EXPECT_FALSE(r) << bad;
        EXPECT_NE(r.szMessage.find("cannot be saved in a .xls file"), std::string::npos) << r.szMessage;
    }
}

TEST_F(DefinedNamesConversionTest, NamesTheListDoesNotHoldAreReportedWhenLost) {
    // A macro's name stays in an .xlsx saved as .xlsx; saved as .xls it is lost, and said so.
    std::string workbook = tqtest::kWorkbookOneSheet;
    // The 11 is the length of the closing tag, which is put back after the inserted names.
    workbook.replace(workbook.find("</workbook>"), 11,
                     "<definedNames><definedName name=\"Run\" function=\"1\" vbProcedure=\"1\">"
                     "Module1.Run</definedName><definedName name=\"Rate\">2</definedName></definedNames>"
                     "</workbook>");
    const std::string path = m_folder.File("macro.xlsx");
    ASSERT_TRUE(tqtest::WriteZip(path, {{"[Content_Types].xml", tqtest::kContentTypes},
                                        {"_rels/.rels", tqtest::kRootRels},
                                        {"xl/workbook.xml", workbook},
                                        {"xl/_rels/workbook.xml.rels", tqtest::kWorkbookRelsOneSheet},
                                        {"xl/worksheets/sheet1.xml",
                                         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                                         "2006/main\"><sheetData/></worksheet>"}}));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    // Rate is the one name listed; Run refers to a macro and is kept out of the list.
    ASSERT_EQ(book.GetDefinedNames().size(), 1u);
    book.GetWorksheet(1)->SetValue(1, 1, CCellValue::Number(1));
    // The same workbook is saved twice, and the warnings are checked after each save: none about
    // loss for .xlsx, then one for .xls.
    ASSERT_TRUE(book.SaveAs(m_folder.File("same.xlsx")));
    EXPECT_FALSE(book.HasWarning(EExcelWarning::NotCarried));
    EXPECT_NE(tqtest::ReadZip(m_folder.File("same.xlsx"))["xl/workbook.xml"].find("Module1.Run"),
              std::string::npos);
    ASSERT_TRUE(book.SaveAs(m_folder.File("macro.xls")));
    ASSERT_TRUE(book.HasWarning(EExcelWarning::NotCarried));
    EXPECT_NE(book.GetWarnings().back().szMessage.find("\"Run\""), std::string::npos);
}

// ---- other readers

class DefinedNamesInteropTest : public ::testing::Test {
  protected:
    CScratchFolder m_folder;
};

// Writes the .xls with the engine and reads it with xlrd, so an error the engine makes both in
// writing and in reading cannot hide.
TEST_F(DefinedNamesInteropTest, XlrdSeesTheNamesAndFormulasWeWrite) {
    if (!tqtest::HaveXlrd())
        GTEST_SKIP() << "python3-xlrd is not installed (scripts/install-deps installs it)";
    const std::string original = m_folder.File("names.xlsx");
    WriteNamesPackage(original);
    CWorkbook book;
    ASSERT_TRUE(book.Open(original));
    const std::string xls = m_folder.File("names.xls");
    ASSERT_TRUE(book.SaveAs(xls));
    // In xlrd a scope of -1 is the whole workbook and other scopes are sheet indexes from 0;
    // built-in names come without their _xlnm prefix. The coordinates are half-open pairs of
    // sheets, rows and columns, so (0, 1, 1, 6, 0, 1) is A2:A6 on the first sheet.
    auto [status, out] = tqtest::RunPython(R"(
import xlrd
wb = xlrd.open_workbook(')" + xls + R"(')
names = {(n.name, n.scope): n for n in wb.name_obj_list}
want = [('MyRange', -1), ('Rate', -1), ('Greeting', -1), ('Secret', -1), ('LocalName', 0), ('LocalName', 1),
        ('Print_Area', 0), ('Print_Titles', 0), ('_FilterDatabase', 0), ('_xlfn.IFERROR', -1)]
for key in want:
    assert key in names, (key, sorted(names))
assert names[('Rate', -1)].result.value == 3.14
assert names[('Greeting', -1)].result.value == 'hello'
assert names[('Secret', -1)].hidden == 1
assert names[('Print_Area', 0)].builtin == 1
assert names[('_xlfn.IFERROR', -1)].func == 1 and names[('_xlfn.IFERROR', -1)].hidden == 1
ref = names[('MyRange', -1)].result.value[0].coords
assert ref == (0, 1, 1, 6, 0, 1), ref
ws = wb.sheet_by_index(0)
assert ws.nrows >= 12 and ws.cell(0, 5).value == 550.0, ws.cell(0, 5)
print('OK')
)",
                                           m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    // The script prints OK after its last assertion, so this output shows that it ran to the end.
    EXPECT_EQ(out, "OK\n");
}

TEST_F(DefinedNamesInteropTest, OpenpyxlSeesTheNamesAndFormulasOfAConvertedXls) {
    if (!tqtest::HaveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    CWorkbook book;
    ASSERT_TRUE(book.Open(tqtest::CorpusFileIn("libreoffice", "names_and_newer_functions.xls")));
    const std::string xlsx = m_folder.File("converted.xlsx");
    ASSERT_TRUE(book.SaveAs(xlsx));
    // The dictionary is keyed by name alone, so the two LocalName entries would fall together; the
    // names checked belong to the whole workbook. The print area is the corpus file's own, to
    // column D, not the one to column H in the package.
    auto [status, out] = tqtest::RunPython(R"(
import openpyxl
wb = openpyxl.load_workbook(')" + xlsx + R"(')
names = {d.name: d for d in wb.defined_names.definedName}
assert names['MyRange'].attr_text == 'Data!$A$2:$A$6', names['MyRange'].attr_text
assert names['Rate'].attr_text == '3.14'
assert names['Greeting'].attr_text == '"hello"'
ws = wb['Data']
assert ws['D1'].value == '=SUM(MyRange)', ws['D1'].value
assert ws['D2'].value == '=IFERROR(1/0,"zero")', ws['D2'].value
assert ws['D4'].value == '=_xlfn.IFNA(NA(),"na")', ws['D4'].value
assert ws['D11'].value == '=EDATE(40000,1)', ws['D11'].value
assert ws.print_area is not None and '$A$1:$D$12' in str(ws.print_area), ws.print_area
print('OK')
)",
                                           m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "OK\n");
}

TEST_F(DefinedNamesInteropTest, LibreOfficeComputesConvertedFormulas) {
    if (!tqtest::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; this check runs where it is";
    const std::string original = m_folder.File("names.xlsx");
    WriteNamesPackage(original);
    CWorkbook book;
    ASSERT_TRUE(book.Open(original));
    const std::string xls = m_folder.File("names.xls");
    ASSERT_TRUE(book.SaveAs(xls));
    // The CSV takes the base name of the workbook and lands in the same folder.
    ASSERT_TRUE(tqtest::ConvertWithLibreOffice(xls, "csv", m_folder.File("")));
    std::ifstream in(m_folder.File("names.csv"));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream ss(line);
        // Splitting at commas is enough because no expected result contains one. An empty last
        // cell yields nothing, so rows can differ in length.
        for (std::string cell; std::getline(ss, cell, ',');) cells.push_back(cell);
        rows.push_back(cells);
    }
    // The lookup below checks the column but not the row, so twelve rows must be there first.
    ASSERT_GE(rows.size(), 12u);
    // Row and column count from 0, so (0, 3) is D1. A column the line does not reach counts as an
    // empty cell.
    auto at = [&](std::size_t r, std::size_t c) { return c < rows[r].size() ? rows[r][c] : std::string(); };
    EXPECT_EQ(at(0, 3), "15");      // SUM(MyRange)
    EXPECT_EQ(at(1, 3), "zero");    // IFERROR
    // Column A is above 2 in rows 4 to 6, where B holds 30, 40 and 50. AVERAGEIFS below uses the
    // same rows, which gives 40.
    EXPECT_EQ(at(2, 3), "120");     // SUMIFS
    EXPECT_EQ(at(3, 3), "na");      // IFNA
    EXPECT_EQ(at(4, 3), "6.28");    // Rate*2
    EXPECT_EQ(at(5, 3), "hello!");  // Greeting&"!"
    // On the first sheet LocalName is A3, which holds 2.
    EXPECT_EQ(at(6, 3), "3");       // LocalName+1
    // Rows 3 to 5 meet both conditions; row 6 fails the second, as its B is 50 and not below it.
    EXPECT_EQ(at(7, 3), "3");       // COUNTIFS
    EXPECT_EQ(at(8, 3), "40");      // AVERAGEIFS
    EXPECT_EQ(at(9, 3), "ab");      // CONCAT
    EXPECT_EQ(at(11, 3), "10");     // SUM(Secret)
    EXPECT_EQ(at(0, 5), "550");     // the array formula
    // G3 is A4*2, and A4 holds 3.
    EXPECT_EQ(at(2, 6), "6");       // the last cell of the array formula over three cells
}

}  // namespace
