// Converting between .xlsx and .xls: a cell's look and rich text come back as they were, and
// what the target format cannot hold is named in a warning rather than dropped in silence.
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tqtest::CorpusFile;
using tqtest::CScratchFolder;

const char* kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"1\"><numFmt numFmtId=\"164\" "
    "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
    "</numFmts>"
    "<fonts count=\"5\">"
    "<font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><u val=\"double\"/><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><strike/><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><vertAlign val=\"superscript\"/><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><vertAlign val=\"subscript\"/><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "</fonts>"
    "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"darkTrellis\"><fgColor rgb=\"FF336699\"/><bgColor rgb=\"FFFFCC00\"/>"
    "</patternFill></fill></fills>"
    "<borders count=\"3\"><border><left/><right/><top/><bottom/><diagonal/></border>"
    "<border><left style=\"dashDot\"><color rgb=\"FFFF0000\"/></left><right/><top/>"
    "<bottom style=\"double\"><color rgb=\"FF0000FF\"/></bottom><diagonal/></border>"
    "<border diagonalUp=\"1\" diagonalDown=\"1\"><left/><right/><top/><bottom/>"
    "<diagonal style=\"thin\"><color rgb=\"FF00FF00\"/></diagonal></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyAlignment=\"1\"><alignment "
    "textRotation=\"45\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyAlignment=\"1\"><alignment "
    "textRotation=\"255\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyAlignment=\"1\">"
    "<alignment horizontal=\"left\" indent=\"3\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyAlignment=\"1\"><alignment "
    "shrinkToFit=\"1\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" applyFill=\"1\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"3\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"4\" fillId=\"0\" borderId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyAlignment=\"1\">"
    "<alignment horizontal=\"distributed\" vertical=\"top\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyAlignment=\"1\">"
    "<alignment horizontal=\"justify\" vertical=\"distributed\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" applyBorder=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyAlignment=\"1\"><alignment "
    "textRotation=\"135\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyProtection=\"1\">"
    "<protection locked=\"0\" hidden=\"1\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"2\" applyBorder=\"1\"/>"
    "</cellXfs></styleSheet>";

const char* kSharedStrings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"1\" uniqueCount=\"1\">"
    "<si><r><t xml:space=\"preserve\">plain </t></r><r><rPr><b/><sz val=\"11\"/><color rgb=\"FFFF0000\"/>"
    "<rFont val=\"Calibri\"/></rPr><t>bold red</t></r></si></sst>";

constexpr int kRichRow = 17;
constexpr int kDateRow = 6;

// Rows 1..16 hold a text (row 6 a date) in cell format n = row; row 17 the rich text.
bool WriteFormatsPackage(const std::string& path) {
    std::string sheetData;
    for (int iRow = 1; iRow < kRichRow; ++iRow) {
        const std::string r = std::to_string(iRow);
        sheetData += "<row r=\"" + r + "\"><c r=\"A" + r + "\" s=\"" + r + "\"";
        sheetData += iRow == kDateRow ? "><v>45356</v></c></row>"
                                      : " t=\"inlineStr\"><is><t>cell " + r + "</t></is></c></row>";
    }
    sheetData += "<row r=\"17\"><c r=\"A17\" t=\"s\"><v>0</v></c></row>";
    const std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
        sheetData + "</sheetData></worksheet>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    return tqtest::WriteZip(path, {{"[Content_Types].xml", tqtest::kContentTypes},
                                   {"_rels/.rels", tqtest::kRootRels},
                                   {"xl/workbook.xml", tqtest::kWorkbookOneSheet},
                                   {"xl/_rels/workbook.xml.rels", rels},
                                   {"xl/styles.xml", kStyles},
                                   {"xl/sharedStrings.xml", kSharedStrings},
                                   {"xl/worksheets/sheet1.xml", sheet}});
}

struct CFormatCase {
    int iRow;
    const char* szWhat;
    std::function<bool(const CCellStyle&)> fnHas;  // the fixture really has the feature
};

const std::vector<CFormatCase>& FormatCases() {
    static const std::vector<CFormatCase> cases = {
        {1, "rotation 45", [](const CCellStyle& s) { return s.iRotation == 45; }},
        {2, "vertical text", [](const CCellStyle& s) { return s.iRotation == kVerticalText; }},
        {3, "indent",
         [](const CCellStyle& s) { return s.iIndent == 3 && s.eHorizontal == EHorizontalAlignment::Left; }},
        {4, "shrink to fit", [](const CCellStyle& s) { return s.bShrinkToFit; }},
        {5, "pattern fill",
         [](const CCellStyle& s) {
             return s.eFillPattern == EFillPattern::DarkTrellis && s.iPatternColour == 0x336699 &&
                    s.iPatternBackground == 0xFFCC00;
         }},
        {kDateRow, "custom date format",
         [](const CCellStyle& s) { return s.szNumberFormat == "yyyy\"年\"m\"月\"d\"日\""; }},
        {7, "double underline", [](const CCellStyle& s) { return s.eUnderline == EUnderline::Double; }},
        {8, "strike", [](const CCellStyle& s) { return s.bStrikeout; }},
        {9, "superscript", [](const CCellStyle& s) { return s.eScript == EFontScript::Superscript; }},
        {10, "subscript", [](const CCellStyle& s) { return s.eScript == EFontScript::Subscript; }},
        {11, "distributed, top",
         [](const CCellStyle& s) {
             return s.eHorizontal == EHorizontalAlignment::Distributed &&
                    s.eVertical == EVerticalAlignment::Top;
         }},
        {12, "justify, vertically distributed",
         [](const CCellStyle& s) {
             return s.eHorizontal == EHorizontalAlignment::Justify &&
                    s.eVertical == EVerticalAlignment::Distributed;
         }},
        {13, "border styles and colours",
         [](const CCellStyle& s) {
             return s.left == CBorderLine{EBorderStyle::DashDot, 0xFF0000} &&
                    s.bottom == CBorderLine{EBorderStyle::Double, 0x0000FF};
         }},
        {14, "rotation downwards", [](const CCellStyle& s) { return s.iRotation == 135; }},
        {15, "unlocked, formula hidden", [](const CCellStyle& s) { return !s.bLocked && s.bFormulaHidden; }},
        {16, "diagonal borders",
         [](const CCellStyle& s) {
             return s.bDiagonalUp && s.bDiagonalDown &&
                    s.diagonal == CBorderLine{EBorderStyle::Thin, 0x00FF00};
         }},
        {kRichRow, "rich text", [](const CCellStyle&) { return true; }},
    };
    return cases;
}

class FormatConversionTest : public ::testing::Test {
  protected:
    CScratchFolder m_folder;
};

TEST_F(FormatConversionTest, CellFormatsSurviveXlsxToXlsAndBack) {
    const std::string original = m_folder.File("formats.xlsx");
    ASSERT_TRUE(WriteFormatsPackage(original));
    CWorkbook source;
    ASSERT_TRUE(source.Open(original));
    const CWorksheet& expected = *source.GetWorksheet(1);
    for (const CFormatCase& c : FormatCases())
        EXPECT_TRUE(c.fnHas(expected.GetStyle(c.iRow, 1))) << "the fixture lacks " << c.szWhat;
    EXPECT_EQ(expected.GetText(kDateRow, 1), "2024年3月5日");
    EXPECT_EQ(expected.GetText(kRichRow, 1), "plain bold red");

    // .xlsx -> .xls -> .xlsx, each step read back and compared with the original.
    CWorkbook step;
    ASSERT_TRUE(step.Open(original));
    for (const std::string& name : {std::string("formats.xls"), std::string("back.xlsx")}) {
        const std::string path = m_folder.File(name);
        CExcelResult r = step.SaveAs(path);
        ASSERT_TRUE(r) << r.szMessage;
        EXPECT_FALSE(step.HasWarning(EExcelWarning::NotCarried)) << name;
        CWorkbook reread;
        ASSERT_TRUE(reread.Open(path));
        const CWorksheet& sheet = *reread.GetWorksheet(1);
        for (const CFormatCase& c : FormatCases()) {
            EXPECT_EQ(sheet.GetStyle(c.iRow, 1), expected.GetStyle(c.iRow, 1)) << c.szWhat << " in " << name;
            EXPECT_EQ(sheet.GetText(c.iRow, 1), expected.GetText(c.iRow, 1)) << c.szWhat << " in " << name;
        }
        ASSERT_TRUE(step.Open(path));
    }

    // The rich text keeps its runs: plain, then bold red.
    const std::string strings = tqtest::ReadZip(m_folder.File("back.xlsx"))["xl/sharedStrings.xml"];
    const std::size_t iBold = strings.find("bold red");
    ASSERT_NE(iBold, std::string::npos);
    const std::size_t iRun = strings.rfind("<r>", iBold);
    ASSERT_NE(iRun, std::string::npos);
    const std::string run = strings.substr(iRun, iBold - iRun);
    EXPECT_NE(run.find("<b/>"), std::string::npos) << run;
    EXPECT_NE(run.find("FFFF0000"), std::string::npos) << run;
    const std::string before = strings.substr(0, iRun);
    EXPECT_EQ(before.find("<b/>"), std::string::npos) << "the plain run turned bold: " << before;
}

TEST_F(FormatConversionTest, XlrdSeesTheFormatsOfTheXlsFile) {
    if (!tqtest::HaveXlrd())
        GTEST_SKIP() << "python3-xlrd is not installed (scripts/install-deps installs it)";
    const std::string original = m_folder.File("formats.xlsx");
    const std::string path = m_folder.File("formats.xls");
    ASSERT_TRUE(WriteFormatsPackage(original));
    CWorkbook book;
    ASSERT_TRUE(book.Open(original));
    ASSERT_TRUE(book.SaveAs(path));
    const auto [status, out] = tqtest::RunPython(R"(
import xlrd
wb = xlrd.open_workbook(')" + path + R"(', formatting_info=True)
ws = wb.sheet_by_index(0)
def xf(row): return wb.xf_list[ws.cell_xf_index(row - 1, 0)]
def font(row): return wb.font_list[xf(row).font_index]
rgb = lambda i: wb.colour_map.get(i)
runs = ws.rich_text_runlist_map.get((16, 0))
checks = [
    (xf(1).alignment.rotation, 45), (xf(2).alignment.rotation, 255), (xf(14).alignment.rotation, 135),
    (xf(3).alignment.indent_level, 3), (xf(4).alignment.shrink_to_fit, 1),
    (xf(5).background.fill_pattern, 10),
    (rgb(xf(5).background.pattern_colour_index), (0x33, 0x66, 0x99)),
    (rgb(xf(5).background.background_colour_index), (0xFF, 0xCC, 0x00)),
    (wb.format_map[xf(6).format_key].format_str, 'yyyy"年"m"月"d"日"'),
    (xf(6).format_key >= 164, True),
    (font(7).underline_type, 2), (font(8).struck_out, 1), (font(9).escapement, 1), (font(10).escapement, 2),
    (xf(11).alignment.hor_align, 7), (xf(11).alignment.vert_align, 0),
    (xf(12).alignment.hor_align, 5), (xf(12).alignment.vert_align, 4),
    (xf(13).border.left_line_style, 9), (rgb(xf(13).border.left_colour_index), (255, 0, 0)),
    (xf(13).border.bottom_line_style, 6), (rgb(xf(13).border.bottom_colour_index), (0, 0, 255)),
    (xf(15).protection.cell_locked, 0), (xf(15).protection.formula_hidden, 1),
    (xf(16).border.diag_up, 1), (xf(16).border.diag_down, 1), (xf(16).border.diag_line_style, 1),
    (rgb(xf(16).border.diag_colour_index), (0, 255, 0)),
    (ws.cell_value(16, 0), 'plain bold red'),
    ([pos for pos, f in runs][-1], 6),
    (wb.font_list[runs[-1][1]].bold, 1), (rgb(wb.font_list[runs[-1][1]].colour_index), (255, 0, 0)),
    (wb.font_list[runs[0][1]].bold if runs[0][0] == 0 else 0, 0),
]
bad = [(i, got, want) for i, (got, want) in enumerate(checks) if got != want]
print('ok' if not bad else bad)
)",
                                                 m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "ok\n");
}

// A custom format equal to a built-in one the reader's locale shows its own way (31 is this
// date only in East Asian settings) is written with its code.
TEST_F(FormatConversionTest, LocaleDependentBuiltinCodeGetsItsOwnFormatRecord) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    sheet.SetValue(1, 1, CCellValue::Number(45356));
    CStyleChange date;
    date.szNumberFormat = "yyyy\"年\"m\"月\"d\"日\"";
    sheet.ApplyStyle(ParseRange("A1"), date);
    for (const char* name : {"date.xlsx", "date.xls"}) {
        const std::string path = m_folder.File(name);
        ASSERT_TRUE(book.SaveAs(path));
        if (std::string(name).find(".xlsx") != std::string::npos) {
            const std::string styles = tqtest::ReadZip(path)["xl/styles.xml"];
            EXPECT_NE(styles.find("formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\""),
                      std::string::npos)
                << styles;
        }
        CWorkbook reread;
        ASSERT_TRUE(reread.Open(path));
        EXPECT_EQ(reread.GetWorksheet(1)->GetText(1, 1), "2024年3月5日") << name;
    }
}

// ---- What a conversion cannot carry is named -----------------------------------------------

TEST_F(FormatConversionTest, XlsmSavedAsXlsxDropsItsMacroProject) {
    CWorkbook book;
    ASSERT_TRUE(book.Open(CorpusFile("vba.xlsm")));
    const std::string path = m_folder.File("vba.xlsx");
    ASSERT_TRUE(book.SaveAs(path));
    auto parts = tqtest::ReadZip(path);
    EXPECT_EQ(parts.count("xl/vbaProject.bin"), 0u);
    EXPECT_EQ(parts["[Content_Types].xml"].find("vbaProject"), std::string::npos)
        << parts["[Content_Types].xml"];
    EXPECT_EQ(parts["[Content_Types].xml"].find("macroEnabled"), std::string::npos);
    EXPECT_EQ(parts["xl/_rels/workbook.xml.rels"].find("vbaProject"), std::string::npos);
    ASSERT_EQ(book.GetWarnings().size(), 1u);
    EXPECT_EQ(book.GetWarnings()[0].eKind, EExcelWarning::NotCarried);
    EXPECT_NE(book.GetWarnings()[0].szMessage.find("macros are not kept in a .xlsx file"), std::string::npos);
    CWorkbook reread;
    EXPECT_TRUE(reread.Open(path));
}

struct CCarryCase {
    const char* szFile;
    const char* szTarget;  // the extension converted to
    const char* szNamed;   // a warning names this
};

class NotCarriedTest : public ::testing::TestWithParam<CCarryCase> {
  protected:
    CScratchFolder m_folder;
};

TEST_P(NotCarriedTest, ConversionNamesItAndASameFormatSaveWarnsNothing) {
    const CCarryCase& c = GetParam();
    CWorkbook book;
    ASSERT_TRUE(book.Open(CorpusFile(c.szFile)));
    ASSERT_TRUE(book.SaveAs(m_folder.File(std::string("out") + c.szTarget)));
    std::string said;
    for (const CExcelWarning& w : book.GetWarnings())
        if (w.eKind == EExcelWarning::NotCarried) said += w.szMessage + "\n";
    EXPECT_NE(said.find(c.szNamed), std::string::npos) << said;

    const std::string file = c.szFile;
    CWorkbook same;
    ASSERT_TRUE(same.Open(CorpusFile(c.szFile)));
    ASSERT_TRUE(same.SaveAs(m_folder.File("same" + file.substr(file.rfind('.')))));
    EXPECT_TRUE(same.GetWarnings().empty()) << same.GetWarnings().front().szMessage;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, NotCarriedTest,
    ::testing::Values(
        CCarryCase{"picture.xlsx", ".xls", "Sheet 'Sheet1': pictures are not carried into a .xls file"},
        CCarryCase{"pivots.xlsx", ".xls", "pivot tables are not carried into a .xls file"},
        CCarryCase{"inventory-table.xlsx", ".xls", "tables are not carried"},
        CCarryCase{"hyperlinks.xlsx", ".xls", "hyperlinks are not carried"},
        CCarryCase{"any_sheets.xlsx", ".xls", "chart sheet 'Chart' is not carried"},
        CCarryCase{"picture_richdata.xlsx", ".xls", "Pictures in cells"},
        CCarryCase{"picture.xls", ".xlsx", "Sheet 'Sheet1': pictures are not carried into a .xlsx file"},
        CCarryCase{"any_sheets.xls", ".xlsx", "chart sheet 'Chart' is not carried"},
        CCarryCase{"any_sheets.xls", ".xlsm", "macros are not carried into a .xlsm file"},
        CCarryCase{"issues.xls", ".xlsx", "macros are not kept in a .xlsx file"}));

// Plain content converts without a word: no warning for what is carried.
TEST_F(FormatConversionTest, PlainWorkbooksConvertWithoutWarnings) {
    for (const char* name : {"date.xlsx", "date.xls", "merge_cells.xls", "richtext-after-plain.xlsx"}) {
        CWorkbook book;
        ASSERT_TRUE(book.Open(CorpusFile(name)));
        const bool bXls = std::string(name).find(".xlsx") == std::string::npos;
        ASSERT_TRUE(book.SaveAs(m_folder.File(bXls ? "out.xlsx" : "out.xls")));
        EXPECT_TRUE(book.GetWarnings().empty()) << name << ": " << book.GetWarnings().front().szMessage;
    }
}

}  // namespace

namespace {

// More colours than the 56 of a .xls palette: those left over are shown as the nearest, and
// the save says so; a few colours fit and say nothing.
TEST_F(FormatConversionTest, ColoursBeyondTheXlsPaletteAreNamed) {
    for (const int iColours : {8, 90}) {
        CWorkbook book;
        CWorksheet& sheet = *book.GetWorksheet(1);
        for (int i = 0; i < iColours; ++i) {
            sheet.SetValue(i + 1, 1, CCellValue::Number(i));
            CStyleChange fill;
            fill.iFillColour = 0x010203 * (i + 1) + 0x400000;
            sheet.ApplyStyle(CRangeRef::Cell(i + 1, 1), fill);
        }
        ASSERT_TRUE(book.SaveAs(m_folder.File("colours.xls")));
        bool bNamed = false;
        for (const CExcelWarning& w : book.GetWarnings())
            bNamed = bNamed || w.szMessage.find("56-colour palette") != std::string::npos;
        EXPECT_EQ(bNamed, iColours > 56) << iColours << " colours";
    }
}

}  // namespace
