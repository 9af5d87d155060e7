// Data validation and conditional formats carried between .xlsx and .xls: a workbook with
// lists, number, date and formula validations and value and formula rules goes through both
// formats and back with what both can hold, and a data bar, which a .xls file cannot hold, is
// named in a warning. Independent readers (openpyxl, LibreOffice) see the same rules.
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using tqtest::CScratchFolder;
using tqtest::RunPython;

// Differential styles are numbered from zero in file order, and kRules points at them by dxfId.
// Number 0 gives two colours but no patternType. Number 1 states a solid pattern and adds bold,
// italic and a bottom border. Swapping the two or giving the first a pattern would break the
// checks on rules 0 and 2 and the fill adjustment in ExpectCarried.
const char* kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"2\">"
    "<dxf><font><color rgb=\"FF9C0006\"/></font>"
    "<fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf>"
    "<dxf><font><b/><i/></font><fill><patternFill patternType=\"solid\"><bgColor rgb=\"FF00B050\"/>"
    "</patternFill></fill><border><bottom style=\"thin\"><color rgb=\"FF0000FF\"/></bottom></border></dxf>"
    "</dxfs></styleSheet>";

// Block and rule order matter here, because the tests address rules and validations by index: two
// cellIs rules, one expression, one dataBar, then five validations. The data bar stands last, so
// dropping it leaves the indexes of the other three unchanged. It also has no dxfId, so it must
// stay out of checks that need a format.
const char* kRules =
    "<conditionalFormatting sqref=\"C2:C10\">"
    "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>50</formula></cfRule>"
    "<cfRule type=\"cellIs\" dxfId=\"1\" priority=\"2\" operator=\"between\"><formula>10</formula>"
    "<formula>20</formula></cfRule></conditionalFormatting>"
    "<conditionalFormatting sqref=\"A2:A10\">"
    "<cfRule type=\"expression\" dxfId=\"1\" priority=\"3\"><formula>C2&gt;50</formula></cfRule>"
    "</conditionalFormatting>"
    "<conditionalFormatting sqref=\"F2:F10\"><cfRule type=\"dataBar\" priority=\"4\"><dataBar>"
    "<cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar></cfRule>"
    "</conditionalFormatting>"
    "<dataValidations count=\"5\">"
    "<dataValidation type=\"list\" errorStyle=\"warning\" allowBlank=\"1\" showInputMessage=\"1\" "
    "showErrorMessage=\"1\" errorTitle=\"Not a choice\" error=\"Pick yes, no or maybe.\" "
    "promptTitle=\"Answer\" prompt=\"yes, no or maybe\" sqref=\"B2:B10\"><formula1>\"yes,no,maybe\"</formula1>"
    "</dataValidation>"
    "<dataValidation type=\"whole\" showErrorMessage=\"1\" error=\"1 to 100\" sqref=\"C2:C10\">"
    "<formula1>1</formula1><formula2>100</formula2></dataValidation>"
    "<dataValidation type=\"date\" operator=\"greaterThan\" showInputMessage=\"1\" prompt=\"After 2020\" "
    "sqref=\"D2:D10\"><formula1>DATE(2020,1,1)</formula1></dataValidation>"
    "<dataValidation type=\"custom\" errorStyle=\"information\" showErrorMessage=\"1\" sqref=\"E2:E10 G5\">"
    "<formula1>AND(LEN(E2)&gt;0,E2&lt;&gt;\"x\")</formula1></dataValidation>"
    "<dataValidation type=\"list\" showDropDown=\"1\" sqref=\"H2:H10\"><formula1>$K$1:$K$3</formula1>"
    "</dataValidation>"
    "</dataValidations>";

// The fixture package: one sheet with the rules above and a few values.
bool WriteRulesPackage(const std::string& path) {
    // The offset is searched in one temporary string and used in another with the same text, so it
    // fits both. The closing tag has to be present in the shared constant: find would otherwise
    // return npos and insert would throw std::out_of_range.
    const std::string contentTypes =
        std::string(tqtest::kContentTypes)
            .insert(std::string(tqtest::kContentTypes).find("</Types>"),
                    "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    // The target is relative to the folder of the workbook part, so styles.xml resolves to
    // xl/styles.xml, the name used in the zip below and in the content type override. All three
    // have to agree for the styles, and with them the dxfId references, to be found.
    const std::string rels =
        std::string(tqtest::kWorkbookRelsOneSheet)
            .insert(std::string(tqtest::kWorkbookRelsOneSheet).find("</Relationships>"),
                    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
                    "officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>");
    // The rules are spliced in between the cell data and the page margins, where the worksheet
    // schema wants them.
    const std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>key</t></is></c></row>"
        "<row r=\"2\"><c r=\"C2\"><v>60</v></c></row></sheetData>" +
        std::string(kRules) +
        "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
        "</worksheet>";
    return tqtest::WriteZip(path, {{"[Content_Types].xml", contentTypes},
                                   {"_rels/.rels", tqtest::kRootRels},
                                   {"xl/workbook.xml", tqtest::kWorkbookOneSheet},
                                   {"xl/_rels/workbook.xml.rels", rels},
                                   {"xl/styles.xml", kStyles},
                                   {"xl/worksheets/sheet1.xml", sheet}});
}

// Flattens the blocks into one list, keeping block order and then rule order. For the fixture this
// gives indexes 0 and 1 for C2:C10, 2 for A2:A10 and 3 for the data bar. The rules are copies, so
// callers may drop or change entries without touching the sheet.
std::vector<CConditionalRule> RulesOf(const CWorksheet& sheet) {
    std::vector<CConditionalRule> lst;
    for (const CConditionalFormat& cf : sheet.GetConditionalFormats().lstItems)
        for (const CConditionalRule& rule : cf.lstRules) lst.push_back(rule);
    return lst;
}

// What both formats hold of the fixture's rules: the data bar is gone, and colours given
// without a pattern are a solid fill.
void ExpectCarried(const CWorksheet& original, const CWorksheet& got) {
    // Validations are compared whole with no adjustment, since both formats are expected to hold
    // every one of the five, texts and flags included.
    EXPECT_EQ(got.GetDataValidations(), original.GetDataValidations());
    std::vector<CConditionalRule> want = RulesOf(original);
    // Only the expected side is filtered. If a data bar did come back, the sizes would differ,
    // four against three, and the next assertion would fail. erase_if keeps the order of what
    // stays, which the comparison by index relies on.
    std::erase_if(want, [](const CConditionalRule& r) { return r.szType == "dataBar"; });
    std::vector<CConditionalRule> have = RulesOf(got);
    // This has to be fatal because the loop indexes both lists by the size of want. A fatal
    // failure returns from this helper only; the calling test goes on with its next statement.
    ASSERT_EQ(have.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(have[i].szType, want[i].szType);
        EXPECT_EQ(have[i].szOperator, want[i].szOperator);
        EXPECT_EQ(have[i].lstFormulas, want[i].lstFormulas);
        // Both formats are dereferenced below, so a rule without one has to stop the comparison
        // here.
        ASSERT_TRUE(have[i].format && want[i].format);
        // The expectation is adjusted on a copy, so the original model stays usable for the next
        // comparison. For rules using style 0 the pattern is unset and becomes "solid"; for rules
        // using style 1 it is already "solid" and nothing changes.
        CDifferentialFormat expected = *want[i].format;
        if (!expected.szPattern) expected.szPattern = "solid";
        EXPECT_EQ(*have[i].format, expected);
    }
    // Three blocks went in, and the one for F2:F10 has to vanish with its only rule rather than
    // stay behind empty. The flattened list would not show an empty block, so the blocks are
    // counted separately.
    ASSERT_EQ(got.GetConditionalFormats().lstItems.size(), 2u);
    EXPECT_EQ(RangeNameOf(got.GetConditionalFormats().lstItems[0].lstRanges.at(0)), "C2:C10");
    EXPECT_EQ(RangeNameOf(got.GetConditionalFormats().lstItems[1].lstRanges.at(0)), "A2:A10");
}

// All words have to occur in the message of one single NotCarried warning; words spread over
// several warnings do not count. The search is case-sensitive and takes parts of words. An empty
// word list would match the first NotCarried warning.
bool HasWarningNaming(const CWorkbook& book, std::initializer_list<std::string_view> lstWords) {
    return std::any_of(book.GetWarnings().begin(), book.GetWarnings().end(), [&](const CExcelWarning& w) {
        return w.eKind == EExcelWarning::NotCarried &&
               std::all_of(lstWords.begin(), lstWords.end(), [&](std::string_view word) {
                   return w.szMessage.find(word) != std::string::npos;
               });
    });
}

// GoogleTest builds a new fixture object for each test, so each works on its own m_folder member
// and its own rules.xlsx. If the package cannot be written, the fatal failure in SetUp keeps the
// test body from running.
class SheetRulesCarryTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(WriteRulesPackage(m_folder.File("rules.xlsx"))); }
    CScratchFolder m_folder;
};

TEST_F(SheetRulesCarryTest, XlsxRulesReadIntoTheModel) {
    CWorkbook book;
    ASSERT_TRUE(book.Open(m_folder.File("rules.xlsx")));
    // Worksheets are counted from 1. The reference points into book, which therefore has to
    // outlive it.
    const CWorksheet& sheet = *book.GetWorksheet(1);
    const std::vector<CDataValidation>& dvs = sheet.GetDataValidations().lstItems;
    ASSERT_EQ(dvs.size(), 5u);
    EXPECT_EQ(dvs[0].eType, EValidationType::List);
    // The quotes belong to the formula: they mark a literal list of choices, while the last
    // validation's unquoted $K$1:$K$3 refers to cells. Losing them would change the meaning.
    EXPECT_EQ(dvs[0].szFormula1, "\"yes,no,maybe\"");
    EXPECT_EQ(dvs[0].eErrorStyle, EValidationErrorStyle::Warning);
    EXPECT_TRUE(dvs[0].bAllowBlank && dvs[0].bShowInputMessage && dvs[0].bShowErrorMessage);
    EXPECT_EQ(dvs[0].szPromptTitle, "Answer");
    EXPECT_EQ(dvs[0].szError, "Pick yes, no or maybe.");
    EXPECT_EQ(dvs[1].eType, EValidationType::Whole);
    EXPECT_EQ(dvs[1].szFormula2, "100");
    EXPECT_EQ(dvs[2].eOperator, EValidationOperator::GreaterThan);
    // The file spells the comparison signs as XML entities, so this shows that they are decoded in
    // formulas.
    EXPECT_EQ(dvs[3].szFormula1, "AND(LEN(E2)>0,E2<>\"x\")");
    // The sqref "E2:E10 G5" is a list separated by a space: one range and one single cell, hence
    // two entries.
    EXPECT_EQ(dvs[3].lstRanges.size(), 2u);
    // The attribute's name says the opposite of its effect: in the file format showDropDown="1"
    // suppresses the arrow in the cell, so it has to be read as hidden.
    EXPECT_TRUE(dvs[4].bHideDropDown);

    const std::vector<CConditionalRule> rules = RulesOf(sheet);
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0].szOperator, "greaterThan");
    ASSERT_TRUE(rules[0].format);
    // Colours are held without their alpha byte: FF9C0006 in the file becomes 0x9C0006 in the
    // model.
    EXPECT_EQ(rules[0].format->iFontColour, 0x9C0006);
    EXPECT_EQ(rules[0].format->iBackgroundColour, 0xFFC7CE);
    // The reader leaves a missing patternType unset instead of filling in a default. ExpectCarried
    // depends on this difference when it turns the unset pattern into "solid".
    EXPECT_FALSE(rules[0].format->szPattern);
    EXPECT_EQ(rules[1].lstFormulas, (std::vector<std::string>{"10", "20"}));
    ASSERT_TRUE(rules[2].format && rules[2].format->bottom);
    EXPECT_EQ(rules[2].format->bottom->iColour, 0x0000FF);
    EXPECT_EQ(rules[2].format->bBold, true);
    EXPECT_EQ(rules[3].szType, "dataBar");
}

TEST_F(SheetRulesCarryTest, XlsxToXlsToXlsxKeepsWhatBothHoldAndNamesTheDataBar) {
    CWorkbook original;
    ASSERT_TRUE(original.Open(m_folder.File("rules.xlsx")));
    const std::string xls = m_folder.File("rules.xls"), back = m_folder.File("back.xlsx");
    ASSERT_TRUE(original.SaveAs(xls));
    // The warning has to let a user find the lost rule, so its type and its cells must both be in
    // the message. The warnings are read from the workbook that was saved, not from the file
    // written.
    EXPECT_TRUE(HasWarningNaming(original, {"dataBar", "F2:F10", "Data"}));
    // Exactly one warning means that the other three rules and all five validations were written
    // without complaint.
    EXPECT_EQ(original.GetWarnings().size(), 1u);

    CWorkbook fromXls;
    ASSERT_TRUE(fromXls.Open(xls));
    ExpectCarried(*original.GetWorksheet(1), *fromXls.GetWorksheet(1));
    ASSERT_TRUE(fromXls.SaveAs(back));
    // The data bar was already lost on the way to .xls, so this second conversion has nothing left
    // to report.
    EXPECT_FALSE(fromXls.HasWarning(EExcelWarning::NotCarried));

    CWorkbook fromXlsx;
    ASSERT_TRUE(fromXlsx.Open(back));
    // The second step is compared with the first model again, not with fromXls, so small losses
    // cannot add up unnoticed over the two conversions.
    ExpectCarried(*original.GetWorksheet(1), *fromXlsx.GetWorksheet(1));
    // The schema's order: conditional formats, then validation, before the page margins.
    const std::string sheetXml = tqtest::ReadZip(back)["xl/worksheets/sheet1.xml"];
    // These are the positions of the first occurrences. If the conditional formats or the
    // validations were absent, find would give npos, the largest value, and the comparison below
    // would fail.
    const std::size_t cf = sheetXml.find("<conditionalFormatting"), dv = sheetXml.find("<dataValidations"),
                      margins = sheetXml.find("<pageMargins");
    EXPECT_TRUE(cf < dv && dv < margins) << sheetXml;
}

TEST_F(SheetRulesCarryTest, XlsToXlsxToXlsKeepsTheRules) {
    CWorkbook original;
    ASSERT_TRUE(original.Open(m_folder.File("rules.xlsx")));
    ASSERT_TRUE(original.SaveAs(m_folder.File("start.xls")));
    CWorkbook xls;
    // This reading is the yardstick for the end of the chain. The data bar is already gone and
    // unset patterns are already settled in it, so the result can be compared by plain equality,
    // without the allowances ExpectCarried makes.
    ASSERT_TRUE(xls.Open(m_folder.File("start.xls")));
    ASSERT_TRUE(xls.SaveAs(m_folder.File("middle.xlsx")));
    CWorkbook xlsx;
    ASSERT_TRUE(xlsx.Open(m_folder.File("middle.xlsx")));
    ASSERT_TRUE(xlsx.SaveAs(m_folder.File("end.xls")));
    EXPECT_FALSE(xlsx.HasWarning(EExcelWarning::NotCarried));
    CWorkbook end;
    ASSERT_TRUE(end.Open(m_folder.File("end.xls")));
    EXPECT_EQ(end.GetWorksheet(1)->GetDataValidations(), xls.GetWorksheet(1)->GetDataValidations());
    EXPECT_EQ(end.GetWorksheet(1)->GetConditionalFormats(), xls.GetWorksheet(1)->GetConditionalFormats());
}

TEST_F(SheetRulesCarryTest, SameFormatSavesWriteTheRulesOnce) {
    CWorkbook original;
    ASSERT_TRUE(original.Open(m_folder.File("rules.xlsx")));
    ASSERT_TRUE(original.SaveAs(m_folder.File("start.xls")));
    // Both names exist by now: SetUp wrote the .xlsx and the lines above derived the .xls from it.
    // Each is saved in its own format, so the .xlsx turn still includes the data bar.
    for (const char* name : {"start.xls", "rules.xlsx"}) {
        SCOPED_TRACE(name);
        CWorkbook book;
        ASSERT_TRUE(book.Open(m_folder.File(name)));
        book.GetWorksheet(1)->SetValue(3, 3, CCellValue::Number(7));  // the sheet is written again
        const std::string copy = m_folder.File(std::string("copy_") + name);
        ASSERT_TRUE(book.SaveAs(copy));
        // No warning of any kind is accepted here, which is stricter than asking for NotCarried
        // alone: a format can hold everything that was read from it.
        EXPECT_TRUE(book.GetWarnings().empty());
        CWorkbook again;
        ASSERT_TRUE(again.Open(copy));
        // Whole lists are compared, so rules written twice, once passed through from the file and
        // once from the model, would show up as a longer list.
        EXPECT_EQ(again.GetWorksheet(1)->GetDataValidations(), book.GetWorksheet(1)->GetDataValidations());
        EXPECT_EQ(again.GetWorksheet(1)->GetConditionalFormats(),
                  book.GetWorksheet(1)->GetConditionalFormats());
    }
}

// openpyxl's view of the rules of an .xlsx file made from the .xls, and of one LibreOffice
// made from our .xls: what the rules say, not how the file spells them.
const char* kOpenpyxlCheck = R"(
import openpyxl, sys
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
dvs = {str(dv.sqref): dv for dv in ws.data_validations.dataValidation}
def check(what, got, want):
    if got != want: print(what, repr(got), '!=', repr(want))
check('list', (dvs['B2:B10'].type, dvs['B2:B10'].formula1, dvs['B2:B10'].errorStyle), ('list', '"yes,no,maybe"', 'warning'))
check('texts', (dvs['B2:B10'].promptTitle, dvs['B2:B10'].prompt, dvs['B2:B10'].errorTitle, dvs['B2:B10'].error),
      ('Answer', 'yes, no or maybe', 'Not a choice', 'Pick yes, no or maybe.'))
check('whole', (dvs['C2:C10'].type, dvs['C2:C10'].formula1, dvs['C2:C10'].formula2), ('whole', '1', '100'))
check('date', (dvs['D2:D10'].type, dvs['D2:D10'].operator, dvs['D2:D10'].formula1), ('date', 'greaterThan', 'DATE(2020,1,1)'))
custom = [dv for dv in dvs.values() if dv.type == 'custom']  # LibreOffice splits the range list
check('custom', [(dv.type, dv.formula1.replace(' ', '')) for dv in custom], [('custom', 'AND(LEN(E2)>0,E2<>"x")')])
check('cells', dvs['H2:H10'].formula1, '$K$1:$K$3')
rules = {}
for cf in ws.conditional_formatting:
    for rule in cf.rules: rules.setdefault(str(cf.sqref), []).append(rule)
c = rules.get('C2:C10', [])
check('cellIs', [(r.type, r.operator, r.formula) for r in c], [('cellIs', 'greaterThan', ['50']), ('cellIs', 'between', ['10', '20'])])
if c:
    check('font', c[0].dxf.font.color.rgb[-6:], '9C0006')
    fill = c[0].dxf.fill
    check('fill', 'FFC7CE' in (str(fill.bgColor.rgb), str(fill.fgColor.rgb)) or 'FFC7CE' in str(fill.bgColor.rgb) + str(fill.fgColor.rgb), True)
a = rules.get('A2:A10', [])
check('expression', [(r.type, r.formula) for r in a], [('expression', ['C2>50'])])
if a: check('bold', (a[0].dxf.font.b, a[0].dxf.font.i), (True, True))
check('no data bar', 'F2:F10' in rules, False)
print('OK')
)";

TEST_F(SheetRulesCarryTest, OpenpyxlReadsTheRulesCarriedFromXls) {
    if (!tqtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    CWorkbook original;
    ASSERT_TRUE(original.Open(m_folder.File("rules.xlsx")));
    ASSERT_TRUE(original.SaveAs(m_folder.File("rules.xls")));
    CWorkbook xls;
    ASSERT_TRUE(xls.Open(m_folder.File("rules.xls")));
    ASSERT_TRUE(xls.SaveAs(m_folder.File("ours.xlsx")));
    {
        // The script is written to a file and closed before Python starts, so that its whole text
        // is on disk when runpy opens it.
        FILE* f = std::fopen(m_folder.File("check.py").c_str(), "w");
        std::fputs(kOpenpyxlCheck, f);
        std::fclose(f);
    }
    // The small driver sets sys.argv before running the script, since the script takes the
    // workbook's path from sys.argv[1]. The first entry only fills the place of the program name.
    auto [status, out] = RunPython("import runpy, sys\nsys.argv = ['check', '" + m_folder.File("ours.xlsx") +
                                       "']\nrunpy.run_path('" + m_folder.File("check.py") + "')\n",
                                   m_folder.File(""));
    // The script prints a line for each mismatch and then OK in any case, so the whole output has
    // to be compared. Searching for OK would pass despite mismatches, while a Python exception
    // would leave it out.
    EXPECT_EQ(out, "OK\n");
}

TEST_F(SheetRulesCarryTest, LibreOfficeReadsTheRulesOfOurXls) {
    if (!tqtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    if (!tqtest::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; this check runs where it is";
    CWorkbook original;
    ASSERT_TRUE(original.Open(m_folder.File("rules.xlsx")));
    const std::string xls = m_folder.File("lo.xls");
    ASSERT_TRUE(original.SaveAs(xls));
    // The converter names its result after the input with the new extension, so lo.xls becomes
    // lo.xlsx in the same folder, which is the path handed to the script below.
    ASSERT_TRUE(tqtest::ConvertWithLibreOffice(xls, "xlsx", m_folder.File("")));
    {
        // The same script serves both readers. It therefore removes spaces from the custom formula
        // and accepts the fill colour in either the foreground or the background.
        FILE* f = std::fopen(m_folder.File("check.py").c_str(), "w");
        std::fputs(kOpenpyxlCheck, f);
        std::fclose(f);
    }
    auto [status, out] = RunPython("import runpy, sys\nsys.argv = ['check', '" + m_folder.File("lo.xlsx") +
                                       "']\nrunpy.run_path('" + m_folder.File("check.py") + "')\n",
                                   m_folder.File(""));
    EXPECT_EQ(out, "OK\n");
}

}  // namespace
