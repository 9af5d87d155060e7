/*
 * Tests the reading of .xls files in three ways: against xlrd's view of the corpus files, on
 * streams built or altered here, and directly on the decoders for shared strings and RK numbers.
 * An altered file takes one path: WorkbookStreamOf gets the workbook stream out of a corpus file,
 * a callback changes its bytes, CompoundFileWith wraps it in a new container, and CWorkbook::Open
 * reads the result. RecordOffsets points to the four-byte record header, so a record's data starts
 * at offset + 4. A refused file must leave a new workbook with three sheets.
 */
#include "BiffBytes.h"
#include "ExcelTestSupport.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xls/cfb/CompoundFile.h"
#include "excel/model/StringPool.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

using tqtest::Record;
using tqtest::U16;
using tqtest::U32;

namespace fs = std::filesystem;

using tqtest::CorpusFile;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which then fails the Open expectation in WorkbookStreamOf.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A .xls file whose workbook stream is the given bytes.
std::string CompoundFileWith(const std::string& stream, const std::string& streamName = "Workbook") {
    // A function that returns a value cannot use the ASSERT macros, so a failure is noted with
    // EXPECT and the call still returns what it has.
    CCompoundFile file;
    EXPECT_TRUE(file.WriteStream(streamName, stream));
    std::string bytes;
    EXPECT_TRUE(file.Save(bytes));
    return bytes;
}

// Workbook is the stream name of BIFF8 files; BIFF5 and BIFF7 files call it Book, so the sources
// for altered files have to be BIFF8.
std::string WorkbookStreamOf(const std::string& path) {
    CCompoundFile file;
    EXPECT_TRUE(file.Open(ReadBytes(path)));
    std::string stream;
    EXPECT_TRUE(file.ReadStream("Workbook", stream));
    return stream;
}

// Offsets of the records with this id in a stream.
std::vector<std::size_t> RecordOffsets(const std::string& stream, std::uint16_t iId) {
    std::vector<std::size_t> offsets;
    // A record is a two-byte id, a two-byte length and that many bytes of data: 10 data bytes at
    // offset 20 put the next record at 34. The loop needs a full header to go on, and a length
    // that runs past the end moves pos beyond the stream and ends it.
    for (std::size_t pos = 0; pos + 4 <= stream.size();) {
        const std::uint16_t id = ReadU16(stream.data() + pos);
        const std::uint16_t length = ReadU16(stream.data() + pos + 2);
        if (id == iId) offsets.push_back(pos);
        pos += 4u + length;
    }
    return offsets;
}

// ---- what Debian's xlrd reads from every corpus file, as tab-separated lines ---------------

const char* kXlrdScript = R"PY(
import sys, os, xlrd
folder = sys.argv[1]
def hx(s): return s.encode('utf-8').hex()
for name in sorted(os.listdir(folder)):
    if not name.endswith('.xls'): continue
    try:
        b = xlrd.open_workbook(os.path.join(folder, name), formatting_info=True)
    except Exception as e:
        print('X', name, sep='\t'); continue
    print('B', name, int(b.datemode), sep='\t')
    for si, s in enumerate(b.sheets()):
        print('S', name, si, hx(s.name), s.nrows, s.ncols, sep='\t')
        for (r1, r2, c1, c2) in s.merged_cells:
            print('M', name, si, r1, r2, c1, c2, sep='\t')
        for c, info in sorted(s.colinfo_map.items()):
            print('W', name, si, c, info.width, sep='\t')
        for r in range(s.nrows):
            for c in range(s.ncols):
                cell = s.cell(r, c)
                t = cell.ctype
                if t == 0: v = ''
                elif t == 1: v = hx(cell.value)
                elif t in (2, 3): v = repr(float(cell.value))
                elif t == 4: v = str(int(cell.value))
                elif t == 5: v = hx(xlrd.error_text_from_code.get(cell.value, '#N/A'))
                else: v = ''
                xf = b.xf_list[cell.xf_index] if t != 0 else None
                if xf is None:
                    print('C', name, si, r, c, t, v, sep='\t'); continue
                font = b.font_list[xf.font_index]
                fill = -1
                if xf.background.fill_pattern == 1:
                    rgb = b.colour_map.get(xf.background.pattern_colour_index)
                    if rgb: fill = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]
                fmt = b.format_map[xf.format_key].format_str if xf.format_key in b.format_map else ''
                # Bold is the weight, as the spreadsheet shows it (xlrd reads an old flag instead).
                print('C', name, si, r, c, t, v, hx(font.name), font.height / 20.0, int(font.weight >= 700),
                      int(font.italic), fill, xf.alignment.hor_align, int(xf.alignment.text_wrapped),
                      hx(fmt), xf.format_key, sep='\t')
)PY";

// The script sends text as the hex of its UTF-8 bytes, so tabs and line breaks inside a cell
// cannot split a line: e4b8ad gives the three bytes of one Chinese character. A single digit left
// at the end is ignored.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Empty fields are kept, which matters because fields are read by position: a line ending in a tab
// has an empty last field. When no tab is left, tab - start exceeds the rest of the line and
// substr stops at its end.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Files refused on purpose, and a word their message holds.
const std::map<std::string, std::string> kRefused = {
    {"issue_385.xls", "password"},
    {"too_small.xls", "not a workbook"},
    {"OOM_alloc3.xls", "damaged"},  // its directory points past the end of the file
};

// Compares the model with the lines the script prints. The first field tells their kind: B the
// book, S a sheet, M a merged range, W a column width, C a cell, X a file xlrd cannot open.
TEST(XlsReadTest, CorpusFilesReadAsXlrdReadsThem) {
    tqtest::CScratchFolder folder;
    // The lines put in front of the script set sys.argv, so that sys.argv[1] is the corpus folder
    // however RunPython starts it.
    auto [status, output] = tqtest::RunPython(std::string("import sys\nsys.argv = ['x', '") +
                                                  tqtest::CorpusFolder().string() + "']\n" + kXlrdScript,
                                              folder.File(""));
    // A missing xlrd module skips the test; another failure of the script fails it and shows the
    // output.
    if (status != 0 && output.find("No module named 'xlrd'") != std::string::npos) GTEST_SKIP() << "no xlrd";
    ASSERT_EQ(status, 0) << output;

    std::map<std::string, std::vector<std::vector<std::string>>> linesOf;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f = Split(line);
        if (f.size() >= 2) linesOf[f[1]].push_back(f);
    }
    for (const fs::path& file : tqtest::CorpusFiles({".xls"})) {
        const std::string name = file.filename().string();
        CWorkbook book;
        CExcelResult r = book.Open(file.string());
        auto refused = kRefused.find(name);
        if (refused != kRefused.end()) {
            EXPECT_FALSE(r) << name;
            EXPECT_NE(r.szMessage.find(refused->second), std::string::npos) << name << ": " << r.szMessage;
            EXPECT_EQ(book.GetWorksheetCount(), 3) << "a refused file leaves a usable new workbook";
            continue;
        }
        ASSERT_TRUE(r) << name << ": " << r.szMessage;
        const auto& lines = linesOf[name];
        if (lines.empty() || lines[0][0] == "X") continue;  // xlrd cannot read it: nothing to compare
        std::map<int, const CWorksheet*> sheets;
        int iXlrdSheets = 0;
        for (const auto& f : lines) {
            const std::string what = name + " " + (f.size() > 2 ? f[2] : "");
            if (f[0] == "B") {
                EXPECT_EQ(book.Uses1904Dates(), f[2] == "1") << name;
            } else if (f[0] == "S") {
                ++iXlrdSheets;
                const CWorksheet* sheet = book.GetWorksheet(std::stoi(f[2]) + 1);
                ASSERT_NE(sheet, nullptr) << what;
                // Kept under xlrd's index, which starts at 0. The M, W and C lines look the sheet
                // up here, so they rely on the script printing a sheet's S line first.
                sheets[std::stoi(f[2])] = sheet;
                EXPECT_EQ(sheet->GetName(), FromHex(f[3])) << what;
                EXPECT_EQ(sheet->GetLastRow(), std::stoi(f[4])) << what;
                EXPECT_EQ(sheet->GetLastColumn(), std::stoi(f[5])) << what;
            } else if (f[0] == "M") {
                const CWorksheet* sheet = sheets[std::stoi(f[2])];
                // xlrd gives first row, end row, first column, end column, from 0 and with
                // exclusive ends. The starts need 1 added, while an exclusive end counted from 0
                // already equals an inclusive end counted from 1: 1, 3, 3, 5 becomes rows 2 to 3
                // and columns 4 to 5, which is D2:E3.
                CRangeRef range{std::stoi(f[3]) + 1, std::stoi(f[5]) + 1, std::stoi(f[4]), std::stoi(f[6])};
                const auto& merged = sheet->GetMergedRanges();
                EXPECT_NE(std::find(merged.begin(), merged.end(), range), merged.end()) << what << " merge";
            } else if (f[0] == "W") {
                // Width 0 (a hidden column) is kept as the default width, hidden by its attributes.
                const CWorksheet* sheet = sheets[std::stoi(f[2])];
                if (std::stod(f[4]) > 0) {
                    EXPECT_DOUBLE_EQ(sheet->GetColumnWidth(std::stoi(f[3]) + 1) * 256, std::stod(f[4]))
                        << what << " column " << f[3];
                }
            } else if (f[0] == "C") {
                const CWorksheet* sheet = sheets[std::stoi(f[2])];
                const int row = std::stoi(f[3]) + 1, col = std::stoi(f[4]) + 1;
                const std::string cell = what + "!" + CellNameOf(row, col);
                const int type = std::stoi(f[5]);
                const CCellValue value = sheet->GetValue(row, col);
                // These are xlrd's cell types: 0 empty, 1 text, 2 number, 3 date, 4 boolean, 5
                // error, 6 blank but formatted. Dates share the number case because the model
                // keeps them as numbers and leaves the date to the number format.
                switch (type) {
                    case 0:
                    case 6:
                        EXPECT_EQ(value.eKind, ECellKind::Empty) << cell;
                        break;
                    case 1: {
                        EXPECT_EQ(value, CCellValue::Text(FromHex(f[6]))) << cell;
                        // A text format (such as _(@_) pads the text it shows.
                        const std::string format = f.size() > 14 ? FromHex(f[14]) : "General";
                        if (format == "General" || format == "@") {
                            EXPECT_EQ(sheet->GetText(row, col), FromHex(f[6])) << cell;
                        }
                        break;
                    }
                    case 2:
                    case 3:
                        EXPECT_EQ(value, CCellValue::Number(std::stod(f[6]))) << cell;
                        EXPECT_FALSE(sheet->GetText(row, col).empty()) << cell;
                        break;
                    case 4:
                        EXPECT_EQ(value, CCellValue::Boolean(f[6] == "1")) << cell;
                        EXPECT_EQ(sheet->GetText(row, col), f[6] == "1" ? "TRUE" : "FALSE") << cell;
                        break;
                    case 5:
                        EXPECT_EQ(value, CCellValue::Error(FromHex(f[6]))) << cell;
                        EXPECT_EQ(sheet->GetText(row, col), FromHex(f[6])) << cell;
                        break;
                }
                // Cells of type 0 come with 7 fields and no format; the checks below need the 16
                // fields of a full line.
                if (f.size() < 16) continue;
                const CCellStyle style = sheet->GetStyle(row, col);
                EXPECT_EQ(style.szFontName, FromHex(f[7])) << cell;
                EXPECT_DOUBLE_EQ(style.dFontSize, std::stod(f[8])) << cell;
                EXPECT_EQ(style.bBold, f[9] == "1") << cell;
                EXPECT_EQ(style.bItalic, f[10] == "1") << cell;
                // The script prints -1 where there is no solid fill, so the model's value for no
                // colour has to be -1 too. The alignment below is compared as the number stored in
                // the file, which ties the values of EHorizontalAlignment to the BIFF codes.
                EXPECT_EQ(style.iFillColour, std::stoi(f[11])) << cell;
                EXPECT_EQ(static_cast<int>(style.eHorizontal), std::stoi(f[12])) << cell;
                EXPECT_EQ(style.bWrapText, f[13] == "1") << cell;
                // Built-in formats (below 164) are the engine's own codes, not the file's.
                if (std::stoi(f[15]) >= 164) {
                    EXPECT_EQ(style.szNumberFormat, FromHex(f[14])) << cell;
                }
            }
        }
        EXPECT_GE(book.GetWorksheetCount(), iXlrdSheets) << name;
    }
}

}  // namespace

namespace {

TEST(XlsReadTest, WhatIsReadConvertsToXlsxUnchanged) {
    // The model a .xls fills must be one the .xlsx writer can write: same cells, texts,
    // formulas and looks after the round trip through .xlsx.
    tqtest::CScratchFolder folder;
    for (const fs::path& file : tqtest::CorpusFiles({".xls"})) {
        const std::string name = file.filename().string();
        CWorkbook original, converted;
        if (!original.Open(file.string())) continue;
        ASSERT_TRUE(original.SaveAs(folder.File("converted.xlsx"))) << name;
        ASSERT_TRUE(converted.Open(folder.File("converted.xlsx"))) << name;
        ASSERT_EQ(original.GetWorksheetCount(), converted.GetWorksheetCount()) << name;
        for (int n = 1; n <= original.GetWorksheetCount(); ++n) {
            const CWorksheet& a = *original.GetWorksheet(n);
            const CWorksheet& b = *converted.GetWorksheet(n);
            EXPECT_EQ(a.GetName(), b.GetName()) << name;
            EXPECT_EQ(a.GetMergedRanges(), b.GetMergedRanges()) << name;
            // At least three columns are compared, so sheets without cells have their widths
            // checked as well.
            for (int col = 1; col <= std::max(a.GetLastColumn(), 3); ++col)
                EXPECT_DOUBLE_EQ(a.GetColumnWidth(col), b.GetColumnWidth(col)) << name << " column " << col;
            for (int row = 1; row <= a.GetLastRow(); ++row)
                for (int col = 1; col <= a.GetLastColumn(); ++col) {
                    const std::string cell = name + " " + a.GetName() + "!" + CellNameOf(row, col);
                    // ASSERT ends the test at the first differing cell, so one wrong rule does not
                    // give a message for thousands of them.
                    ASSERT_EQ(a.GetValue(row, col), b.GetValue(row, col)) << cell;
                    ASSERT_EQ(a.GetText(row, col), b.GetText(row, col)) << cell;
                    ASSERT_EQ(a.GetFormula(row, col), b.GetFormula(row, col)) << cell;
                    ASSERT_EQ(a.GetStyle(row, col), b.GetStyle(row, col)) << cell;
                }
        }
    }
}

// ---- strings across CONTINUE records ---------------------------------------------------------

TEST(XlsReadTest, SharedStringsSwitchCharacterWidthAtContinueBoundaries) {
    // Item 1 starts as 8-bit "Hel" and goes on in a CONTINUE record as 16-bit "lo\u00e9\u4e2d";
    // item 2 has formatting runs and phonetic text that themselves cross a boundary; item 3
    // starts right at a boundary (no option byte is repeated for a header).
    const std::string sst = U32(3) + U32(3) + U16(7) + std::string("\x00Hel", 4);
    // Item 1 announced 7 characters and 3 came before the boundary; option byte 1 makes the other
    // 4 16-bit. Item 2 has 2 characters and option byte 0C, which announces formatting runs and
    // phonetic text: 1 run of 4 bytes and 6 phonetic bytes, stored after the characters. The
    // closing U16 is the first half of that run.
    const std::string cont1 = std::string("\x01", 1) + U16('l') + U16('o') + U16(0xE9) + U16(0x4E2D) +
                              U16(2) + std::string("\x0C", 1) + U16(1) + U32(6) + "ab" + U16(0);
    // The second half of the run comes first, with no option byte before it because it is not
    // character data. The 6 phonetic bytes follow.
    const std::string cont2 = U16(0) + U32(0) + std::string("\x00\x00", 2);
    const std::string cont3 = U16(1) + std::string("\x00", 1) + "z";
    // The segments are views, so the strings above must outlive the call.
    std::vector<std::string_view> segments = {sst, cont1, cont2, cont3};
    CStringPool pool;
    std::uint32_t count = 0;
    ASSERT_TRUE(ReadSharedStringTable(segments, pool, count));
    ASSERT_EQ(count, 3u);
    // Text comes out as UTF-8 and the items take their indexes in stream order; runs and phonetic
    // data leave no trace in it.
    EXPECT_EQ(pool.Text(0), "Hello\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(pool.Text(1), "ab");
    EXPECT_EQ(pool.Text(2), "z");
}

// Reading goes by the data: a table that ends between two items is complete whatever count it
// claims, while one that ends inside an item is refused. The last part announces 50 characters and
// supplies 3.
TEST(XlsReadTest, SharedStringTableCountIsOnlyAHint) {
    // A unique count of 2^31 (or 0) over two real items: both read, nothing huge reserved.
    for (std::uint32_t claimed : {0x80000000u, 0u, 2u}) {
        const std::string sst = U32(2) + U32(claimed) + U16(1) + std::string("\x00", 1) + "a" + U16(1) +
                                std::string("\x00", 1) + "b";
        std::vector<std::string_view> segments = {sst};
        CStringPool pool;
        std::uint32_t count = 0;
        ASSERT_TRUE(ReadSharedStringTable(segments, pool, count)) << claimed;
        EXPECT_EQ(count, 2u) << claimed;
    }
    // An item whose characters are cut off by the end of the record is damage.
    const std::string cut = U32(1) + U32(1) + U16(50) + std::string("\x00", 1) + "abc";
    std::vector<std::string_view> segments = {cut};
    CStringPool pool;
    std::uint32_t count = 0;
    EXPECT_FALSE(ReadSharedStringTable(segments, pool, count));
}

// Bit 0 of an RK value means divide by 100. Bit 1 means the upper 30 bits are a signed integer;
// without it they are the top bits of a double. (12345 << 2) | 3 is 49383: shifting right by 2
// gives 12345, and the division 123.45. For -5 the shift must keep the sign.
TEST(XlsReadTest, RkValuesDecodeInAllFourForms) {
    struct Case {
        std::uint32_t rk;
        double value;
    } cases[] = {
        {0x3FF00000u, 1.0},                               // the top of a double
        {0x3FF00001u, 0.01},                              // the top of a double, / 100
        {(123u << 2) | 2u, 123.0},                        // an integer
        {(12345u << 2) | 3u, 123.45},                     // an integer, / 100
        {static_cast<std::uint32_t>(-5 * 4) | 2u, -5.0},  // a negative integer
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(DecodeRk(c.rk), c.value) << std::hex << c.rk;
}

// ---- files of the corpus that show one feature ----------------------------------------------

TEST(XlsReadTest, SharedFormulasAreExpandedForEveryCell) {
    // M10:M36 share "=N10/1000" and AA11:AA74 share "=N11": each cell gets its own references.
    CWorkbook book;
    ASSERT_TRUE(book.Open(CorpusFile("optional_records.xls")));
    const CWorksheet& sheet = *book.GetWorksheet(1);
    // A shared formula is stored once with relative references, so in M36, 26 rows below M10, N10
    // must turn into N36.
    const struct {
        const char* cell;
        const char* formula;
    } cases[] = {
        {"M10", "=N10/1000"}, {"M11", "=N11/1000"}, {"M36", "=N36/1000"},
        {"AA11", "=N11"},     {"AA74", "=N74"},     {"AA92", "=N92"},
    };
    for (const auto& c : cases) {
        int row = 0, col = 0;
        ASSERT_TRUE(ParseCellName(c.cell, row, col));
        EXPECT_EQ(sheet.GetFormula(row, col), c.formula) << c.cell;
    }
    // Formulas that are not shared, across sheets.
    CWorkbook plain;
    ASSERT_TRUE(plain.Open(CorpusFile("xls_formula.xls")));
    // The reference to another sheet has to be resolved to that sheet's name. The value 110 is the
    // result stored with the formula in the file.
    EXPECT_EQ(plain.GetWorksheet(1)->GetFormula(3, 1), "=2*Sheet2!A1");
    EXPECT_EQ(plain.GetWorksheet(1)->GetValue(3, 1), CCellValue::Number(110));
}

TEST(XlsReadTest, DatesOf1904WorkbooksKeepTheirSerialNumbers) {
    CWorkbook b1900, b1904;
    // 2021-01-01 is serial 44197 in the 1900 system and 42735 in the 1904 system. The reader must
    // keep the stored number and set the workbook's flag; converting the number as well would move
    // the shown date by about four years.
    ASSERT_TRUE(b1900.Open(CorpusFile("date.xls")));
    ASSERT_TRUE(b1904.Open(CorpusFile("date_1904.xls")));
    EXPECT_FALSE(b1900.Uses1904Dates());
    EXPECT_TRUE(b1904.Uses1904Dates());
    // The same dates, shown alike, stored 1462 days apart.
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(b1904.GetWorksheet(1)->GetText(row, 1), b1900.GetWorksheet(1)->GetText(row, 1));
        EXPECT_DOUBLE_EQ(
            b1900.GetWorksheet(1)->GetValue(row, 1).dNumber - b1904.GetWorksheet(1)->GetValue(row, 1).dNumber,
            1462);
    }
    // Equal texts could both be wrong, so one is also pinned to a known date.
    EXPECT_EQ(b1900.GetWorksheet(1)->GetText(1, 1), "2021-01-01");
}

TEST(XlsReadTest, FormatsComeThroughTheFilesOwnPalette) {
    // A BIFF7 file whose PALETTE redefines colour 13 (yellow by default) as orange.
    CWorkbook book;
    ASSERT_TRUE(book.Open(CorpusFile("malformed_format.xls")));
    const CWorksheet& sheet = *book.GetWorksheet(1);
    const CCellStyle b2 = sheet.GetStyle(2, 2);
    // The fill goes from the cell's format through a palette index to a colour; a reader that used
    // the default palette would give yellow here.
    EXPECT_EQ(b2.iFillColour, 0xFFC000);
    EXPECT_EQ(b2.szFontName, "Arial");
    EXPECT_DOUBLE_EQ(b2.dFontSize, 10);
    EXPECT_TRUE(b2.bBold);
    EXPECT_EQ(sheet.GetStyle(2, 4).iFillColour, 0xBFBFBF);
    EXPECT_FALSE(sheet.GetStyle(2, 4).bBold);
    EXPECT_DOUBLE_EQ(sheet.GetStyle(1, 1).dFontSize, 12);
    // Widths are stored in 1/256 of a character, so 1462 is a width of about 5.71.
    EXPECT_DOUBLE_EQ(sheet.GetColumnWidth(1), 1462 / 256.0);
    EXPECT_DOUBLE_EQ(sheet.GetColumnWidth(2), 3513 / 256.0);
}

// BIFF5 encodes cell references differently from BIFF8, so its formulas need their own decoding.
// Absolute marks and a leading plus sign must survive it.
TEST(XlsReadTest, Biff5FormulasAreReadAsText) {
    const struct {
        const char* file;
        const char* cell;
        const char* formula;
    } cases[] = {
        {"issue_643_biff5_formula.xls", "B4", "=$A$1"},
        {"ptgexp-truncated-operand.xls", "D7", "=+B7*C7"},
        {"ptgexp-truncated-operand.xls", "F7", "=SUM(D7:E7)"},
    };
    for (const auto& c : cases) {
        CWorkbook book;
        ASSERT_TRUE(book.Open(CorpusFile(c.file))) << c.file;
        int row = 0, col = 0;
        ASSERT_TRUE(ParseCellName(c.cell, row, col));
        EXPECT_EQ(book.GetWorksheet(1)->GetFormula(row, col), c.formula) << c.file << " " << c.cell;
    }
}

// ---- refusals and damaged input --------------------------------------------------------------

std::string Biff8Bof(std::uint16_t type) {
    // 0x0600 is the BIFF8 version, and type tells the kind of substream that starts here, such as
    // the workbook globals. The fields add up to the 16 data bytes of a BIFF8 BOF.
    return Record(BiffId::kBof, U16(0x0600) + U16(type) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(0x0206));
}

TEST(XlsReadTest, EncryptedAndForeignCompoundFilesAreRefused) {
    tqtest::CScratchFolder folder;
    const std::string secret = folder.File("secret.xls");
    // A FILEPASS record after the globals BOF marks an encrypted workbook. This stream has no
    // sheets at all, so the password message must come from that record before the reader misses
    // them.
    WriteBytes(secret, CompoundFileWith(Biff8Bof(kBofGlobals) +
                                        Record(BiffId::kFilePass, U16(1) + std::string(52, 'x')) +
                                        Record(BiffId::kEof, "")));
    CWorkbook book;
    CExcelResult r = book.Open(secret);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.szMessage,
              "The workbook secret.xls is protected by a password; remove the password in the spreadsheet "
              "program and save it again.");
    EXPECT_EQ(book.GetWorksheetCount(), 3);

    const std::string other = folder.File("document.xls");
    // The container itself is intact here; the refusal has to come from the missing workbook
    // stream.
    WriteBytes(other, CompoundFileWith("just words", "WordDocument"));
    r = book.Open(other);
    EXPECT_FALSE(r);
    EXPECT_NE(r.szMessage.find("not a workbook"), std::string::npos) << r.szMessage;

    // A lower-case stream name is still the workbook stream.
    const std::string lower = folder.File("lower.xls");
    // Stream names in a compound file compare without regard to letter case. The same book object
    // has been refused twice by now and must still open a good file.
    WriteBytes(lower, CompoundFileWith(WorkbookStreamOf(CorpusFile("date.xls")), "workbook"));
    EXPECT_TRUE(book.Open(lower));
}

// The workbook stream of a corpus file changed by fn, saved as a file, then opened.
CExcelResult OpenChanged(const tqtest::CScratchFolder& folder, const std::string& source,
                         const std::function<void(std::string&)>& fn, CWorkbook& book) {
    // The container is built anew around the changed stream, so the damage meets the record reader
    // and not the compound file reader. The next call with the same folder overwrites changed.xls.
    std::string stream = WorkbookStreamOf(CorpusFile(source));
    fn(stream);
    const std::string path = folder.File("changed.xls");
    WriteBytes(path, CompoundFileWith(stream));
    return book.Open(path);
}

TEST(XlsReadTest, DamagedStreamsAreRefusedWithAReason) {
    tqtest::CScratchFolder folder;
    const struct {
        const char* name;
        const char* file;
        const char* message;
        std::function<void(std::string&)> change;
    } cases[] = {
        {"record length past the end", "date.xls", "damaged",
         [](std::string& s) {
             // The two bytes after the id are the length, low byte first, so F0 7F claims 0x7FF0 =
             // 32752 bytes of data. If the corpus file lacked the record, at() would throw and
             // fail the test instead of leaving the stream unchanged.
             const std::size_t at = RecordOffsets(s, BiffId::kWindow1).at(0);
             s[at + 2] = '\xF0', s[at + 3] = '\x7F';
         }},
        {"sheet offset past the end", "date.xls", "damaged",
         [](std::string& s) {
             // The data of a BOUNDSHEET record begins with the four-byte position of the sheet's
             // BOF in the workbook stream; the + 4 steps over the record header to reach it.
             s.replace(RecordOffsets(s, BiffId::kBoundSheet).at(0) + 4, 4, U32(0x7FFFFFF0));
         }},
        {"sheet offset not at a sheet", "date.xls", "damaged",
         [](std::string& s) {
             // This position lies inside the stream and at the start of a proper record, so a
             // range check is not enough: the reader has to see that no BOF stands there.
             const auto xf = static_cast<std::uint32_t>(RecordOffsets(s, BiffId::kXf).at(0));
             s.replace(RecordOffsets(s, BiffId::kBoundSheet).at(0) + 4, 4, U32(xf));
         }},
        {"two sheets at one place", "issues.xls", "damaged",
         [](std::string& s) {
             // The second sheet gets the first one's position, which needs a source file with at
             // least two sheets.
             const auto sheets = RecordOffsets(s, BiffId::kBoundSheet);
             s.replace(sheets.at(1) + 4, 4, s.substr(sheets.at(0) + 4, 4));
         }},
        {"stream cut inside the globals", "date.xls", "damaged",
         [](std::string& s) { s.resize(RecordOffsets(s, BiffId::kBoundSheet).at(0) + 6); }},
        {"stream cut inside a sheet", "date.xls", "damaged", [](std::string& s) { s.resize(s.size() - 30); }},
        {"no BOF", "date.xls", "not a workbook", [](std::string& s) { s[0] = 'x'; }},
    };
    for (const auto& c : cases) {
        CWorkbook book;
        CExcelResult r = OpenChanged(folder, c.file, c.change, book);
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.szMessage.find(c.message), std::string::npos) << c.name << ": " << r.szMessage;
        EXPECT_EQ(book.GetWorksheetCount(), 3) << c.name;
    }
}

TEST(XlsReadTest, AWrongStringCountDoesNotMatter) {
    tqtest::CScratchFolder folder;
    CWorkbook original, changed;
    ASSERT_TRUE(original.Open(CorpusFile("sst_continue.xls")));
    // The SST data begins with the total count and then the unique count, so the unique one is at
    // 4 bytes of header + 4 = 8. It becomes 2^31, and the texts must still match those of the
    // unchanged file.
    ASSERT_TRUE(OpenChanged(
        folder, "sst_continue.xls",
        [](std::string& s) { s.replace(RecordOffsets(s, BiffId::kSst).at(0) + 8, 4, U32(0x80000000u)); },
        changed));
    const CWorksheet& a = *original.GetWorksheet(1);
    const CWorksheet& b = *changed.GetWorksheet(1);
    ASSERT_EQ(a.GetLastRow(), b.GetLastRow());
    for (int row = 1; row <= a.GetLastRow(); ++row) EXPECT_EQ(a.GetText(row, 1), b.GetText(row, 1)) << row;
}

TEST(XlsReadTest, NoDamageCrashesOrHangsTheReader) {
    // Cuts of a small file at many places, and bytes changed at many places in turn.
    tqtest::CScratchFolder folder;
    const std::string good = WorkbookStreamOf(CorpusFile("issues.xls"));
    // Adding 1 keeps the step above 0 for a tiny stream and the number of cuts at 250 or less:
    // 10000 bytes are cut at 0, 41, 82 and so on. The result of Open is ignored, because what
    // counts is that it returns and leaves a workbook with at least one sheet.
    for (std::size_t cut = 0; cut < good.size(); cut += good.size() / 250 + 1) {
        CWorkbook book;
        OpenChanged(
            folder, "issues.xls", [&](std::string& s) { s.resize(cut); }, book);
        EXPECT_GE(book.GetWorksheetCount(), 1);
    }
    for (std::size_t at = 0; at < good.size(); at += good.size() / 400 + 1) {
        CWorkbook book;
        // XOR with a value other than 0 changes the byte whatever it was. The callback gets a
        // newly read stream, so one byte differs per run and the changes do not add up.
        OpenChanged(
            folder, "issues.xls", [&](std::string& s) { s[at] = static_cast<char>(s[at] ^ 0xA5); }, book);
        EXPECT_GE(book.GetWorksheetCount(), 1);
    }
}

}  // namespace
