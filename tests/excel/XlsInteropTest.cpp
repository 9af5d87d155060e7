// The .xls files we write must open in independent readers with the same contents: Debian's
// python3-xlrd (which also checks the format records: XF, FONT, palette), and LibreOffice
// where it is installed.
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using tqtest::CScratchFolder;
using tqtest::RunPython;

// Without xlrd the skip in SetUp keeps the test body from running, and that holds for the
// LibreOffice test too, as it uses the same fixture. Googletest builds a new fixture object per
// test, so each test has its own CScratchFolder.
class XlsInteropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tqtest::HaveXlrd())
            GTEST_SKIP() << "python3-xlrd is not installed (scripts/install-deps installs it)";
    }
    CScratchFolder m_folder;
};

// The cells written here and the checks list in the script must be kept in step. xlrd counts rows
// and columns from 0, so B1 is (0, 1) there.
TEST_F(XlsInteropTest, XlrdReadsWhatWeWrite) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    ASSERT_TRUE(sheet.SetName("译文"));
    sheet.SetValue(1, 1, CCellValue::Text("key"));
    sheet.SetValue(1, 2, CCellValue::Text("简体中文"));
    sheet.SetValue(1, 3, CCellValue::Number(3.5));
    sheet.SetValue(1, 4, CCellValue::Boolean(true));
    sheet.SetValue(1, 5, CCellValue::Error("#N/A"));
    sheet.SetValue(1, 6, CCellValue::Number(0.1));
    sheet.SetValue(1, 7, CCellValue::Number(-123456789));
    sheet.SetFormula(1, 8, "=C1*2");
    sheet.SetValue(2, 1, CCellValue::Text(" line1\nline2 "));
    // A BIFF8 record holds at most 8224 bytes of data, so 9000 characters have to go on in a
    // CONTINUE record.
    sheet.SetValue(2, 2, CCellValue::Text(std::string(9000, 'L')));
    // A date is a plain number in the file. xlrd reports XL_CELL_DATE because of the cell's number
    // format, so that check also depends on the format given to C2 below.
    sheet.SetValue(2, 3, CCellValue::Number(45306));
    // xlrd gives the font height in twentieths of a point, so 12 points read back as 240, and bold
    // reads back as weight 700.
    CStyleChange header;
    header.iFillColour = 0xFFCC99;
    header.szFontName = "宋体";
    header.dFontSize = 12;
    header.bBold = true;
    sheet.ApplyStyle(ParseRange("B1"), header);
    // BIFF8 cell formats name a colour by palette index, so this fill survives only if the writer
    // puts it into the file's own palette. The script looks the index up in colour_map and expects
    // the exact RGB.
    CStyleChange custom;
    custom.iFillColour = 0x2B5C8A;  // not in the default palette
    custom.szNumberFormat = "0.00%";
    sheet.ApplyStyle(ParseRange("C1"), custom);
    CStyleChange date;
    date.szNumberFormat = "yyyy-mm-dd";
    sheet.ApplyStyle(ParseRange("C2"), date);
    // Width 20 reads back as 20 * 256 = 5120 and height 30 as 30 * 20 = 600. xlrd counts merged
    // ranges from 0 with exclusive ends, so D2:E3 is (1, 3, 3, 5): rows 1 to 2, columns 3 to 4.
    sheet.SetColumnWidth(2, 2, 20);
    sheet.SetRowHeight(2, 2, 30);
    sheet.AddMergedRange(ParseRange("D2:E3"));
    book.GetWorksheet(2)->SetValue(1, 1, CCellValue::Text("two"));
    ASSERT_TRUE(book.DeleteWorksheet(3));
    const std::string path = m_folder.File("ours.xls");
    CExcelResult r = book.SaveAs(path);
    ASSERT_TRUE(r) << r.szMessage;

    // The script prints OK, or the index, actual and expected value of the failed checks, so a
    // mismatch can be read from the output comparison.
    auto [status, out] = RunPython(R"(
import xlrd
wb = xlrd.open_workbook(')" + path + R"(', formatting_info=True)
assert wb.sheet_names() == ['译文', 'Sheet2'], wb.sheet_names()
ws = wb.sheet_by_index(0)
def fill(r, c):
    xf = wb.xf_list[ws.cell_xf_index(r, c)]
    return wb.colour_map.get(xf.background.pattern_colour_index) if xf.background.fill_pattern == 1 else None
def font(r, c):
    f = wb.font_list[wb.xf_list[ws.cell_xf_index(r, c)].font_index]
    return (f.name, f.height, f.weight)
def fmt(r, c):
    return wb.format_map[wb.xf_list[ws.cell_xf_index(r, c)].format_key].format_str
checks = [
    (ws.cell(0, 0).value, 'key'), (ws.cell(0, 1).value, '简体中文'), (ws.cell(0, 2).value, 3.5),
    (ws.cell(0, 3).ctype, xlrd.XL_CELL_BOOLEAN), (ws.cell(0, 3).value, 1),
    (ws.cell(0, 4).ctype, xlrd.XL_CELL_ERROR), (ws.cell(0, 4).value, 0x2A),
    (ws.cell(0, 5).value, 0.1), (ws.cell(0, 6).value, -123456789.0),
    (ws.cell(1, 0).value, ' line1\nline2 '), (ws.cell(1, 1).value, 'L' * 9000),
    (ws.cell(1, 2).ctype, xlrd.XL_CELL_DATE), (ws.cell(1, 2).value, 45306.0), (fmt(1, 2), 'yyyy-mm-dd'),
    (fill(0, 1), (255, 204, 153)), (font(0, 1), ('宋体', 240, 700)),
    (fill(0, 2), (0x2B, 0x5C, 0x8A)), (fmt(0, 2), '0.00%'), (fill(0, 0), None),
    (ws.colinfo_map[1].width, 20 * 256), (ws.rowinfo_map[1].height, 600),
    (sorted(ws.merged_cells), [(1, 3, 3, 5)]),
    (wb.sheet_by_index(1).cell(0, 0).value, 'two'), (wb.datemode, 0),
]
bad = [(i, got, want) for i, (got, want) in enumerate(checks) if got != want]
print('OK' if not bad else bad)
)",
                                   m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "OK\n");
}

// The visibility read from the .xlsx must pass through the model into the .xls. xlrd reports 0 for
// visible, 1 for hidden and 2 for very hidden.
TEST_F(XlsInteropTest, HiddenSheetsOfAnXlsxStayHidden) {
    CWorkbook book;
    ASSERT_TRUE(book.Open(tqtest::CorpusFile("any_sheets.xlsx")));
    const std::string path = m_folder.File("sheets.xls");
    CExcelResult r = book.SaveAs(path);
    ASSERT_TRUE(r) << r.szMessage;
    auto [status, out] = RunPython(R"(
import xlrd
wb = xlrd.open_workbook(')" + path + R"(')
print([(s.name, s.visibility) for s in wb.sheets()])
)",
                                   m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "[('Visible', 0), ('Hidden', 1), ('VeryHidden', 2)]\n");
}

// Every corpus file we can open, edited and saved, reads in xlrd as the original does except
// for the cells we changed.
TEST_F(XlsInteropTest, XlrdReadsEditedCorpusFilesLikeTheOriginals) {
    namespace fs = std::filesystem;
    // Collects one Python tuple per saved file: original path, new path, and the added row counted
    // from 0 as xlrd does.
    std::string pairs;
    for (const fs::path& file : tqtest::CorpusFiles({".xls"})) {
        CWorkbook book;
        if (!book.Open(file.string())) continue;  // refused files are the reader's business
        CWorksheet& sheet = *book.GetWorksheet(1);
        // Two rows past the last used one leaves a blank row between, so no existing cell is
        // overwritten and the script can leave the new row out of its comparison.
        const int iRow = sheet.GetLastRow() + 2;
        sheet.SetValue(iRow, 1, CCellValue::Text("added 加"));
        CStyleChange change;
        change.iFillColour = 0x3A7F1C;
        sheet.ApplyStyle(CRangeRef::Cell(iRow, 1), change);
        const std::string out = m_folder.File(file.filename().string());
        CExcelResult r = book.SaveAs(out);
        EXPECT_TRUE(r) << file.filename() << ": " << r.szMessage;
        if (r) pairs += "('" + file.string() + "', '" + out + "', " + std::to_string(iRow - 1) + "),\n";
    }
    // With no pair the script would print OK without having compared anything.
    ASSERT_FALSE(pairs.empty());
    // Empty and blank cells, types 0 and 6, count as nothing, so a formatted cell without content
    // makes no difference between two files. Rows and columns run to the larger of both sizes,
    // which also catches lost or extra cells. The added row is left out on the first sheet and
    // checked by itself for its text and solid fill.
    auto [status, out] = RunPython(R"(
import xlrd
pairs = [
)" + pairs + R"(]
bad = []
for a, b, added in pairs:
    try:
        wa = xlrd.open_workbook(a, formatting_info=True, logfile=open('/dev/null', 'w'))
    except Exception:
        continue  # xlrd cannot read the original either
    try:
        wb = xlrd.open_workbook(b, formatting_info=True, logfile=open('/dev/null', 'w'))
    except Exception as e:
        bad.append((b, repr(e)))
        continue
    if wa.sheet_names() != wb.sheet_names():
        bad.append((b, 'names', wa.sheet_names(), wb.sheet_names()))
        continue
    for n, (sa, sb) in enumerate(zip(wa.sheets(), wb.sheets())):
        if sorted(sa.merged_cells) != sorted(sb.merged_cells):
            bad.append((b, sa.name, 'merged'))
        for r in range(max(sa.nrows, sb.nrows)):
            for c in range(max(sa.ncols, sb.ncols)):
                if n == 0 and r == added:
                    continue
                ca = sa.cell(r, c) if r < sa.nrows and c < sa.ncols else None
                cb = sb.cell(r, c) if r < sb.nrows and c < sb.ncols else None
                va = (ca.ctype, ca.value) if ca and ca.ctype not in (0, 6) else None
                vb = (cb.ctype, cb.value) if cb and cb.ctype not in (0, 6) else None
                if va != vb:
                    bad.append((b, sa.name, r, c, va, vb))
    sb = wb.sheet_by_index(0)
    xf = wb.xf_list[sb.cell_xf_index(added, 0)]
    if sb.cell(added, 0).value != 'added 加' or xf.background.fill_pattern != 1:
        bad.append((b, 'added cell', sb.cell(added, 0).value))
print('OK' if not bad else bad[:10])
)",
                                   m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "OK\n");
}

TEST_F(XlsInteropTest, LibreOfficeConvertsWhatWeWriteWithTheSameCells) {
    if (!tqtest::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; this check runs where it is";
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    sheet.SetValue(1, 1, CCellValue::Text("key"));
    sheet.SetValue(1, 2, CCellValue::Text("简体中文"));
    sheet.SetValue(2, 1, CCellValue::Number(3.5));
    sheet.SetValue(2, 2, CCellValue::Boolean(false));
    sheet.SetValue(3, 1, CCellValue::Text(std::string(9000, 'x')));
    sheet.SetFormula(3, 2, "=A2*2");
    const std::string path = m_folder.File("ours.xls");
    ASSERT_TRUE(book.SaveAs(path));
    // The conversion result is ours.xlsx in the same folder, and our own .xlsx reader then
    // supplies the cells to compare.
    ASSERT_TRUE(tqtest::ConvertWithLibreOffice(path, "xlsx", m_folder.File("")));
    CWorkbook converted;
    CExcelResult r = converted.Open(m_folder.File("ours.xlsx"));
    ASSERT_TRUE(r) << r.szMessage;
    const CWorksheet& got = *converted.GetWorksheet(1);
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 2; ++col) {
            if (row == 3 && col == 2) continue;  // a formula: its value is computed there
            EXPECT_EQ(got.GetValue(row, col), sheet.GetValue(row, col)) << row << "," << col;
        }
    EXPECT_EQ(got.GetFormula(3, 2), "=A2*2");
    // SetFormula stores no result, so sheet has no value to compare in B3. The 7 is A2 * 2 = 3.5 *
    // 2, worked out by LibreOffice and read from the converted file.
    EXPECT_EQ(got.GetValue(3, 2), CCellValue::Number(7));
}

}  // namespace
