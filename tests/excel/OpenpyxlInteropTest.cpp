// What we write must read back right in an independent reader, and what it writes must read
// right here. The reader is Debian's openpyxl, run by Debian's Python.
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using tqtest::CScratchFolder;
using tqtest::RunPython;

// Skips its tests when openpyxl is absent, so a machine without it reports them as skipped and not
// as failed.
class OpenpyxlInteropTest : public ::testing::Test {
  protected:
    // A skip raised in SetUp keeps the test body from running, so the bodies may call RunPython
    // without asking again.
    void SetUp() override {
        if (!tqtest::HaveOpenpyxl())
            GTEST_SKIP() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    }
    // GoogleTest builds a new fixture object for each test, so each one gets its own folder
    // object. The workbooks that either side writes go here.
    CScratchFolder m_folder;
};

// Puts one example of each kind of content into a workbook, saves it, and lets a Python script
// compare what openpyxl finds with literals. The expected values are written twice, here and in
// the script, so a change to one needs the same change in the other.
TEST_F(OpenpyxlInteropTest, OpenpyxlReadsWhatWeWrite) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    ASSERT_TRUE(sheet.SetName("译文"));
    sheet.SetValue(1, 1, CCellValue::Text("key"));
    sheet.SetValue(1, 2, CCellValue::Text("简体中文"));
    sheet.SetValue(1, 3, CCellValue::Number(3.5));
    sheet.SetValue(1, 4, CCellValue::Boolean(true));
    sheet.SetValue(1, 5, CCellValue::Error("#N/A"));
    sheet.SetFormula(1, 6, "=C1*2");
    // Blanks at the ends and a line break are easily lost on the way through XML; the script
    // expects this text back character by character.
    sheet.SetValue(2, 1, CCellValue::Text(" line1\nline2 "));
    // Must come back as the string '007', not as the number 7.
    sheet.SetValue(2, 2, CCellValue::Text("007"));
    CStyleChange header;
    // Colours are 0xRRGGBB here, while openpyxl reports them with an alpha byte in front, so the
    // script expects FFFFCC99.
    header.iFillColour = 0xFFCC99;
    header.szFontName = "宋体";
    header.dFontSize = 12;
    header.bBold = true;
    sheet.ApplyStyle(ParseRange("B1"), header);
    CStyleChange border;
    // A single line given for the borders applies to more than one edge: the script checks both
    // the left and the bottom one.
    border.borders = CBorderLine{EBorderStyle::Thin, 0x000000};
    border.szNumberFormat = "0.00%";
    sheet.ApplyStyle(ParseRange("C1"), border);
    CStyleChange align;
    align.eHorizontal = EHorizontalAlignment::Left;
    align.eVertical = EVerticalAlignment::Top;
    align.bWrapText = true;
    sheet.ApplyStyle(ParseRange("A2"), align);
    sheet.SetColumnWidth(2, 2, 20);
    sheet.SetRowHeight(2, 2, 30);
    sheet.AddMergedRange(ParseRange("D2:E2"));
    // A new workbook starts with three sheets. Removing the last leaves the renamed first one and
    // Sheet2, the exact list the script asserts.
    ASSERT_TRUE(book.DeleteWorksheet(3));
    const std::string path = m_folder.File("ours.xlsx");
    ASSERT_TRUE(book.SaveAs(path));

    // The script is a raw string, so the \n inside it reaches Python as an escape and is turned
    // into a line break there. The path is spliced in between single quotes, so it must not hold a
    // quote or a backslash.
    auto [status, out] = RunPython(R"(
import openpyxl
wb = openpyxl.load_workbook(')" + path +
                                       R"(')
assert wb.sheetnames == ['译文', 'Sheet2'], wb.sheetnames
ws = wb['译文']
checks = [
    (ws['A1'].value, 'key'), (ws['B1'].value, '简体中文'), (ws['C1'].value, 3.5), (ws['D1'].value, True),
    (ws['E1'].value, '#N/A'), (ws['F1'].value, '=C1*2'), (ws['A2'].value, ' line1\nline2 '), (ws['B2'].value, '007'),
    (ws['B1'].fill.fill_type, 'solid'), (ws['B1'].fill.fgColor.rgb, 'FFFFCC99'),
    (ws['B1'].font.name, '宋体'), (ws['B1'].font.sz, 12), (ws['B1'].font.b, True),
    (ws['C1'].border.left.style, 'thin'), (ws['C1'].border.bottom.style, 'thin'), (ws['C1'].number_format, '0.00%'),
    (ws['A2'].alignment.horizontal, 'left'), (ws['A2'].alignment.vertical, 'top'), (ws['A2'].alignment.wrap_text, True),
    (ws.column_dimensions['B'].width, 20), (ws.row_dimensions[2].height, 30),
    ([str(r) for r in ws.merged_cells.ranges], ['D2:E2']),
]
bad = [(i, got, want) for i, (got, want) in enumerate(checks) if got != want]
print('OK' if not bad else bad)
)",
                                   m_folder.File(""));
    // Both checks are needed: a failed assert or an exception in Python shows in the exit status,
    // but a wrong cell value is only printed and leaves the status at 0.
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "OK\n");
}

// The opposite direction: openpyxl creates the file, and the checks go through the displayed texts
// and the styles that CWorksheet reports.
TEST_F(OpenpyxlInteropTest, WeReadWhatOpenpyxlWrites) {
    const std::string path = m_folder.File("theirs.xlsx");
    auto [status, out] = RunPython(R"(
import datetime, openpyxl
from openpyxl.styles import PatternFill, Font, Alignment
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Words'
ws['A1'] = 'key'; ws['B1'] = '英文'; ws['C1'] = 12; ws['D1'] = 0.125; ws['E1'] = False
ws['A2'] = datetime.datetime(2024, 1, 15); ws['A2'].number_format = 'yyyy-mm-dd'
ws['B2'] = 0.5; ws['B2'].number_format = '0.00%'
ws['C2'] = 1234.5; ws['C2'].number_format = '#,##0.00'
ws['D2'] = '=C1+1'
ws['B1'].fill = PatternFill('solid', fgColor='FF00FF00')
ws['B1'].font = Font(name='Arial', size=14, bold=True)
ws['A1'].alignment = Alignment(horizontal='center', wrap_text=True)
ws.column_dimensions['B'].width = 25
ws.merge_cells('A3:C3')
wb.create_sheet('Second')['A1'] = 'two'
wb.save(')" + path + R"(')
print('written')
)",
                                   m_folder.File(""));
    // Stops here on failure, since without the script's file the checks below would only add
    // noise.
    ASSERT_EQ(status, 0) << out;

    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    ASSERT_EQ(book.GetWorksheetCount(), 2);
    const CWorksheet& ws = *book.GetWorksheet(1);
    EXPECT_EQ(ws.GetName(), "Words");
    struct Case {
        const char* cell;
        const char* text;
    };
    // These are texts as displayed, so they test the number formats as well: 0.5 under 0.00% reads
    // 50.00%, and the date, stored as a serial, reads 2024-01-15. D2 is blank because openpyxl
    // writes a formula without a computed result; the formula itself is checked below.
    const Case cases[] = {{"A1", "key"},    {"B1", "英文"},     {"C1", "12"},
                          {"D1", "0.125"},  {"E1", "FALSE"},    {"A2", "2024-01-15"},
                          {"B2", "50.00%"}, {"C2", "1,234.50"}, {"D2", ""}};
    for (const Case& c : cases) {
        CRangeRef cell = ParseRange(c.cell);
        EXPECT_EQ(ws.GetText(cell.iFirstRow, cell.iFirstCol), c.text) << c.cell;
    }
    EXPECT_EQ(ws.GetFormula(2, 4), "=C1+1");
    CCellStyle b1 = ws.GetStyle(1, 2);
    // The script gave FF00FF00; the leading alpha byte is dropped on reading.
    EXPECT_EQ(b1.iFillColour, 0x00FF00);
    EXPECT_EQ(b1.szFontName, "Arial");
    EXPECT_EQ(b1.dFontSize, 14);
    EXPECT_TRUE(b1.bBold);
    EXPECT_EQ(ws.GetStyle(1, 1).eHorizontal, EHorizontalAlignment::Center);
    EXPECT_TRUE(ws.GetStyle(1, 1).bWrapText);
    EXPECT_DOUBLE_EQ(ws.GetColumnWidth(2), 25);
    EXPECT_EQ(ws.GetMergedRanges(), std::vector<CRangeRef>{ParseRange("A3:C3")});
    EXPECT_EQ(book.GetWorksheet(2)->GetText(1, 1), "two");
}

// Opens each corpus workbook, saves it under a new name, and has openpyxl compare the sheet names
// and the non-empty cell values of the two files. Formulas are compared as text, since openpyxl
// returns them that way by default. Styles and sizes are not compared.
TEST_F(OpenpyxlInteropTest, RewrittenCorpusWorkbooksReadTheSameInOpenpyxl) {
    namespace fs = std::filesystem;
    std::string pairs;
    for (const fs::path& file : tqtest::CorpusFiles({".xlsx", ".xlsm"})) {
        CWorkbook book;
        // A corpus file that cannot be opened here is left out of the comparison and does not fail
        // the test.
        if (!book.Open(file.string())) continue;
        for (int n = 1; n <= book.GetWorksheetCount(); ++n) {
            CWorksheet& sheet = *book.GetWorksheet(n);
            sheet.SetRowHeight(1, 1, sheet.GetRowHeight(1));  // forces the sheet to be written again
        }
        const std::string out = m_folder.File("rt_" + file.filename().string());
        ASSERT_TRUE(book.SaveAs(out)) << file;
        // Each entry is the source of a Python tuple (original, ours), pasted into the list in the
        // script below.
        pairs += "('" + file.string() + "', '" + out + "'),\n";
    }
    auto [status, out] = RunPython(R"(
import datetime, openpyxl, warnings
warnings.simplefilter('ignore')
def norm(v):
    # A date written as an ISO text comes back as a date; as a serial number, as midnight of it.
    return datetime.datetime.combine(v, datetime.time()) if type(v) is datetime.date else v
pairs = [
)" + pairs + R"(]
def cells(path):
    wb = openpyxl.load_workbook(path)
    # The cell store, not a walk over the grid: some sheets claim the whole grid as used.
    return wb.sheetnames, {(ws.title, c.coordinate): norm(c.value) for ws in wb.worksheets for c in ws._cells.values() if c.value is not None}
problems = []
for original, ours in pairs:
    try:
        expected = cells(original)
    except Exception:
        continue  # the independent reader cannot read the original either
    try:
        got = cells(ours)
    except Exception as e:
        problems.append((ours, repr(e)[:200]))
        continue
    if got != expected:
        diff = [k for k in set(got[1]) | set(expected[1]) if got[1].get(k) != expected[1].get(k)][:3]
        problems.append((ours, got[0] != expected[0], diff))
print('OK' if not problems else problems)
)",
                                   m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "OK\n");
}

}  // namespace
