// The limits of reading a workbook (WorkbookLimits.h): a file past one is refused with a message
// naming it, or read around with a warning, and never makes the reader hold memory or spend time
// in proportion to what it merely declares. The crafted files are small: where a limit cannot be
// reached cheaply, the test lowers it.
#include "BiffBytes.h"
#include "ExcelTestSupport.h"
#include "excel/xls/biff/BiffFormula.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/cfb/CompoundFile.h"
#include "excel/Workbook.h"
#include "platform/Path.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using tqtest::Record;
using tqtest::U16;
using tqtest::U32;
using tqtest::U8;

using tqtest::CScratchFolder;

// Gives the opening record of a substream: the version, the type (0x0005 for the global part,
// 0x0010 for a worksheet in WriteXls) and twelve zero bytes that bring the body to 16.
std::string Bof(std::uint16_t iType) {
    return Record(BiffId::kBof, U16(0x0600) + U16(iType) + std::string(12, '\0'));
}

// A .xls file of worksheets "S1", "S2", ... each holding the given records, and the given
// records in its global part.
bool WriteXls(const std::string& path, const std::string& szGlobals,
              const std::vector<std::string>& lstSheets) {
    // Writes the record that names a sheet and tells where it starts. The offset fills four bytes
    // whatever its value, so calling this with offset 0 gives the true record size before the real
    // offsets are known.
    auto boundSheet = [](std::uint32_t iOffset, std::size_t i) {
        const std::string name = "S" + std::to_string(i + 1);
        return Record(BiffId::kBoundSheet,
                      U32(iOffset) + U8(0) + U8(0) + U8(static_cast<unsigned>(name.size())) + U8(0) + name);
    };
    // Sheet offsets count from the start of the stream, so the global part must be measured in
    // full before its first sheet record is written. With no extra globals and one sheet that is
    // 20 bytes of opening record, 14 of sheet record and 4 of closing record, so S1 starts at 38.
    std::size_t iGlobals = Bof(0x0005).size() + szGlobals.size() + Record(BiffId::kEof, "").size();
    for (std::size_t i = 0; i < lstSheets.size(); ++i) iGlobals += boundSheet(0, i).size();
    std::string stream = Bof(0x0005) + szGlobals, sheets;
    for (std::size_t i = 0; i < lstSheets.size(); ++i) {
        // The size of the sheets gathered so far is the start of this one, so the offset has to be
        // taken before the next line appends the sheet itself.
        stream += boundSheet(static_cast<std::uint32_t>(iGlobals + sheets.size()), i);
        sheets += Bof(0x0010) + lstSheets[i] + Record(BiffId::kEof, "");
    }
    stream += Record(BiffId::kEof, "") + sheets;
    CCompoundFile file;
    std::string bytes;
    // The chain stops at the first step that fails, so nothing is written to disk unless the whole
    // compound file could be built in memory.
    return file.WriteStream("Workbook", stream) && file.Save(bytes) && WriteFileAtomically(path, bytes);
}

// One record holding a run of blank cells from the first column on: row, first column, one zero
// format index per cell, last column. For 300 cells the last column is 299. At least one cell is
// needed, since zero would make the last column wrap around.
std::string MulBlank(unsigned iRow, unsigned iCells) {
    std::string body = U16(iRow) + U16(0);
    for (unsigned i = 0; i < iCells; ++i) body += U16(0);
    return Record(0x00BE, body + U16(iCells - 1));
}

// An SST record: the two counts as declared, then the texts.
std::string Sst(std::uint32_t iDeclared, const std::vector<std::string>& lstTexts) {
    // Both counts take the declared number and not the size of the list, which lets a test claim
    // four billion strings over three.
    std::string body = U32(iDeclared) + U32(iDeclared);
    // Each text is preceded by its length in characters and a zero flag byte, which marks one byte
    // per character, so the texts here must be plain ASCII.
    for (const std::string& text : lstTexts) body += U16(static_cast<unsigned>(text.size())) + U8(0) + text;
    return Record(0x00FC, body);
}

// Builds the string table of an .xlsx package. The attributes are pasted directly behind the
// namespace, so a non-empty value must begin with a space. Item i reads "text i", so a test can
// tell from the text which index was looked up.
std::string SharedStrings(const std::string& szAttributes, int iTexts) {
    std::string xml =
        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"" +
        szAttributes + ">";
    for (int i = 0; i < iTexts; ++i) xml += "<si><t>text " + std::to_string(i) + "</t></si>";
    return xml + "</sst>";
}
// The second argument lands behind the cell data but inside the worksheet, where elements that
// follow the rows belong.
std::string SheetXml(const std::string& szRows, const std::string& szAfter = "") {
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" +
           szRows + "</sheetData>" + szAfter + "</worksheet>";
}
std::string Repeated(const std::string& sz, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += sz;
    return out;
}

// Joins the messages so that a test can search for one wording without knowing its position, and
// can print them all when it fails.
std::string AllWarnings(const CWorkbook& book) {
    std::string all;
    for (const CExcelWarning& w : book.GetWarnings()) all += w.szMessage + "\n";
    return all;
}

TEST(ReadLimitsTest, AFileOverTheSizeLimitIsRefusedBeforeItIsRead) {
    // A sparse file one byte over the real limit: nothing of it is read, so its content (zeros)
    // does not matter and no gigabyte is written.
    CScratchFolder folder;
    const std::string path = folder.File("huge.xlsx");
    // The file is made with system calls because ftruncate can set a length of over a gigabyte
    // without any data being written.
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const CWorkbookLimits limits;
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(limits.iMaxFileBytes + 1)), 0);
    ::close(fd);
    CWorkbook book;
    const CExcelResult r = book.Open(path);
    EXPECT_FALSE(r);
    EXPECT_NE(r.szMessage.find("huge.xlsx is too large to be read safely: 1,073,741,825 bytes, the limit is "
                               "1,073,741,824 bytes"),
              std::string::npos)
        << r.szMessage;
    // The refused file has no sheets to give, so these three belong to the book itself: a failed
    // open must leave it usable rather than empty or half filled.
    EXPECT_EQ(book.GetWorksheetCount(), 3);
    // At the limit the file is read (and then found to be no workbook).
    ASSERT_EQ(::truncate(path.c_str(), 64), 0);
    // The file is now 64 zero bytes and the limit is lowered to exactly 64. The limit is
    // inclusive, so the refusal must come from the content and not from the size.
    CWorkbookLimits tight;
    tight.iMaxFileBytes = 64;
    EXPECT_NE(book.Open(path, tight).szMessage.find("not a workbook"), std::string::npos);
}

TEST(ReadLimitsTest, SheetsPastTheCellOrFormulaLimitAreRefused) {
    // A case writes its own file to the path it is given, and names the part of the refusal
    // message that must appear.
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> write;
        const char* message;
    };
    // The cell carries no reference, so its place follows from its order in the row.
    const std::string valueCell = "<c><v>1</v></c>";
    const Case cases[] = {
        {"xlsx: cells over several rows",
         [&](const std::string& p) {
             // Eleven rows of 100 cells make 1,100. No single row comes near the limit of 1,000,
             // so the count has to run on across rows.
             return tqtest::WriteOneSheetPackage(p,
                                                 Repeated("<row>" + Repeated(valueCell, 100) + "</row>", 11));
         },
         "more than 1,000 cells"},
        {"xlsx: one cell repeated in a row",
         [&](const std::string& p) {
             // All 1,001 elements name A1, so the finished sheet would hold one cell. The refusal
             // shows that cells are counted as they are read and not by how many places they fill.
             return tqtest::WriteOneSheetPackage(
                 p, "<row r=\"1\">" + Repeated("<c r=\"A1\"><v>1</v></c>", 1001) + "</row>");
         },
         "more than 1,000 cells"},
        {"xlsx: cells of both sheets together",
         [&](const std::string& p) {
             // Each sheet holds 600 cells and would pass alone. Together they make 1,200, so the
             // count must carry over from sheet to sheet, and the message blames the second, where
             // the limit is crossed.
             const std::string half = SheetXml(Repeated("<row>" + Repeated(valueCell, 100) + "</row>", 6));
             return tqtest::WriteTwoSheetPackage(p, SharedStrings("", 1), half, half);
         },
         "worksheet \"Two\" is too large to be read safely: the workbook holds more than 1,000 cells"},
        {"xlsx: formulas",
         [&](const std::string& p) {
             return tqtest::WriteOneSheetPackage(
                 p, "<row r=\"1\">" + Repeated("<c><f>1+1</f></c>", 11) + "</row>");
         },
         "more than 10 formulas"},
        {"xls: runs of blank cells",
         [&](const std::string& p) {
             // Four short records stand for 1,200 cells: 900 after the third, past the limit with
             // the fourth. Blank cells without a value count like others.
             return WriteXls(p, "",
                             {MulBlank(0, 300) + MulBlank(1, 300) + MulBlank(2, 300) + MulBlank(3, 300)});
         },
         "worksheet \"S1\" is too large to be read safely: the workbook holds more than 1,000 cells"},
    };
    CScratchFolder folder;
    CWorkbookLimits limits;
    limits.iMaxCells = 1000;
    limits.iMaxFormulas = 10;
    for (const Case& c : cases) {
        // The fourth character decides the extension: "xls:" is the old format, while "xlsx" means
        // a package. Names of new cases must keep one of these prefixes.
        const std::string path =
            folder.File(std::string(c.name).substr(0, 4) == "xls:" ? "cells.xls" : "cells.xlsx");
        ASSERT_TRUE(c.write(path)) << c.name;
        CWorkbook book;
        const CExcelResult r = book.Open(path, limits);
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.szMessage.find(c.message), std::string::npos) << c.name << ": " << r.szMessage;
        EXPECT_EQ(book.GetWorksheetCount(), 3) << c.name;
        // Within the production limits the same file opens.
        CWorkbook whole;
        // Opening without lowered limits proves that the crafted file is well formed, so the
        // refusal above was due to the limits alone.
        EXPECT_TRUE(whole.Open(path)) << c.name;
    }
}

TEST(ReadLimitsTest, DeclaredSizesAreNeverTrusted) {
    // Counts of four billion strings and a dimension of a million rows over three strings and
    // one row: what is there is read, nothing is sized from the claims.
    CScratchFolder folder;
    const std::string xlsx = folder.File("claims.xlsx");
    ASSERT_TRUE(tqtest::WriteTwoSheetPackage(
        xlsx, SharedStrings(" count=\"4000000000\" uniqueCount=\"4000000000\"", 3),
        SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c></row>"),
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<dimension ref=\"A1:XFD1048576\"/><sheetData><row r=\"1\" spans=\"1:16384\"><c r=\"C1\" t=\"s\"><v>0</v></c>"
        "</row></sheetData></worksheet>"));
    CWorkbook book;
    ASSERT_TRUE(book.Open(xlsx));
    // Index 2 is the last of the three strings really there. Finding it shows that the false count
    // did not stop the table from being read to its end.
    EXPECT_EQ(book.GetWorksheet(1)->GetText(1, 1), "text 2");
    EXPECT_EQ(book.GetWorksheet(2)->GetText(1, 3), "text 0");
    // The used range is C1 alone. It comes from the cell found, and neither the declared dimension
    // nor the row's span of 16,384 columns widens it.
    EXPECT_EQ(book.GetWorksheet(2)->GetUsedRange(), (CRangeRef{1, 3, 1, 3}));

    const std::string xls = folder.File("claims.xls");
    // The same claims in the old format: four billion strings over three, and 65,536 rows by 256
    // columns over a single cell in A1 that uses string 2.
    ASSERT_TRUE(WriteXls(xls, Sst(4000000000u, {"one", "two", "three"}),
                         {Record(0x0200, U32(0) + U32(65536) + U16(0) + U16(256) + U16(0)) +
                          Record(0x00FD, U16(0) + U16(0) + U16(0) + U32(2))}));
    CWorkbook old;
    ASSERT_TRUE(old.Open(xls));
    EXPECT_EQ(old.GetWorksheet(1)->GetText(1, 1), "three");
    // A count that is merely too high costs no data, so it must not be reported as damage.
    EXPECT_FALSE(old.HasWarning(EExcelWarning::Damaged)) << AllWarnings(old);
}

TEST(ReadLimitsTest, SharedStringTablesPastTheLimitAreRefused) {
    CScratchFolder folder;
    CWorkbookLimits limits;
    // The limit is inclusive: each case is written once with 11 strings, which is refused, and
    // once with 10, which is read.
    limits.iMaxSharedStrings = 10;
    const std::string sheet = SheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    struct Case {
        const char* file;
        std::function<bool(const std::string&, int)> write;
    };
    const Case cases[] = {
        {"strings.xlsx",
         [&](const std::string& p, int n) {
             return tqtest::WriteTwoSheetPackage(p, SharedStrings("", n), sheet, sheet);
         }},
        {"strings.xls",
         [&](const std::string& p, int n) {
             std::vector<std::string> texts;
             for (int i = 0; i < n; ++i) texts.push_back("text " + std::to_string(i));
             return WriteXls(p, Sst(static_cast<std::uint32_t>(n), texts),
                             {Record(0x00FD, U16(0) + U16(0) + U16(0) + U32(0))});
         }},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File(c.file);
        ASSERT_TRUE(c.write(path, 11)) << c.file;
        CWorkbook book;
        const CExcelResult r = book.Open(path, limits);
        EXPECT_FALSE(r) << c.file;
        EXPECT_NE(
            r.szMessage.find("shared-string table of the workbook is too large to be read safely: it holds "
                             "more than 10 strings"),
            std::string::npos)
            << c.file << ": " << r.szMessage;
        // A table at the limit is read.
        ASSERT_TRUE(c.write(path, 10)) << c.file;
        // This is the same book object that has just refused a file, so a failed open must leave
        // nothing behind that disturbs the next one.
        ASSERT_TRUE(book.Open(path, limits)) << c.file;
        EXPECT_EQ(book.GetWorksheet(1)->GetText(1, 1), "text 0") << c.file;
    }
}

// ---- formulas

constexpr std::uint8_t kTokInt = 0x1E, kTokStr = 0x17, kTokConcat = 0x08, kTokParen = 0x15, kTokExp = 0x01;

// A text operand: the token, a length of one byte, a zero flag byte and the characters. The length
// field allows at most 255 characters, which is why longer texts are built by joining several
// operands.
std::string StrToken(std::size_t iChars, char c) {
    return U8(kTokStr) + U8(static_cast<unsigned>(iChars)) + U8(0) + std::string(iChars, c);
}
// "aaa…"&"bbb…"&…: iParts texts of 200 characters, about 200 * iParts characters of text.
std::string ConcatTokens(int iParts) {
    // Tokens are in postfix order: the first text stands alone, and each further text is followed
    // by the operator joining it to what came before. Three parts give a, b, &, c, &. With n parts
    // there are n - 1 operators, so one operand is left at the end.
    std::string tokens = StrToken(200, 'a');
    for (int i = 1; i < iParts; ++i)
        tokens += StrToken(200, static_cast<char>('a' + i % 26)) + U8(kTokConcat);
    return tokens;
}

TEST(ReadLimitsTest, FormulaTokensCannotBuildUnboundedText) {
    const CBiffFormulaNames names;
    // A modest formula reads; a chain of parentheses around one number, which builds its text
    // over and over, and a text past the length limit do not.
    EXPECT_EQ(DecompileBiffFormula(U8(kTokInt) + U16(7) + Repeated(U8(kTokParen), 3), 0, 0, names),
              "(((7)))");
    // If the text is rebuilt for each parenthesis, it passes through 3, 5, 7 and so on up to
    // 120,001 characters, about 3.6 billion in total from a token string of only 60,003 bytes.
    EXPECT_EQ(DecompileBiffFormula(U8(kTokInt) + U16(7) + Repeated(U8(kTokParen), 60000), 0, 0, names),
              std::nullopt);
    // 400 quoted texts of 202 characters and 399 operators would make 81,199 characters, which is
    // refused. The 20 parts on the next line make 4,059 and are read.
    EXPECT_EQ(DecompileBiffFormula(ConcatTokens(400), 0, 0, names), std::nullopt);
    EXPECT_TRUE(DecompileBiffFormula(ConcatTokens(20), 0, 0, names).has_value());
    // The budget of a workbook runs out, and says so.
    CBiffFormulaBudget budget;
    budget.iWorkLeft = 10000;
    CBiffFormulaNames counted;
    // The names hold only a pointer, so both calls below draw on the same budget, which has to
    // outlive them.
    counted.pBudget = &budget;
    EXPECT_TRUE(DecompileBiffFormula(ConcatTokens(2), 0, 0, counted).has_value());
    EXPECT_FALSE(budget.bExhausted);
    // These 20 parts were read above without a budget. The finished texts of both calls come to
    // 405 + 4,059 characters, well under 10,000, so it is the work of building that uses up the
    // budget: joining from left to right handles about 42,000 characters.
    EXPECT_EQ(DecompileBiffFormula(ConcatTokens(20), 0, 0, counted), std::nullopt);
    EXPECT_TRUE(budget.bExhausted);
}

// Cells A1:A(iCells) each using one shared formula of ConcatTokens(iParts).
std::string SharedFormulaSheet(int iCells, int iParts) {
    // A formula cell in column A whose only token refers to the shared formula anchored at row 0,
    // column 0. The eight zero bytes are its stored result, the number 0, which is what the cell
    // shows when its formula is not kept.
    auto formulaCell = [](unsigned iRow) {
        const std::string tokens = U8(kTokExp) + U16(0) + U16(0);
        return Record(0x0006, U16(iRow) + U16(0) + U16(0) + std::string(8, '\0') + U16(0x0008) + U32(0) +
                                  U16(static_cast<unsigned>(tokens.size())) + tokens);
    };
    const std::string shared = ConcatTokens(iParts);
    // The shared formula directly follows the first cell that uses it, and the other cells come
    // after. Its range covers rows 0 to iCells - 1 of column A. The number of users is a single
    // byte, so iCells must stay at or below 255.
    std::string records =
        formulaCell(0) + Record(0x04BC, U16(0) + U16(static_cast<unsigned>(iCells - 1)) + U8(0) + U8(0) +
                                            U8(0) + U8(static_cast<unsigned>(iCells)) +
                                            U16(static_cast<unsigned>(shared.size())) + shared);
    for (int i = 1; i < iCells; ++i) records += formulaCell(static_cast<unsigned>(i));
    return records;
}

TEST(ReadLimitsTest, SharedFormulasCannotMultiplyTheirTextPastTheLimits) {
    CScratchFolder folder;
    const std::string path = folder.File("shared.xls");
    ASSERT_TRUE(WriteXls(path, "", {SharedFormulaSheet(50, 20)}));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path)) << "within the limits";
    // One equals sign, 20 texts of 200 characters with their two quotes, and 19 operators: 4,060
    // characters, present in full even in the last cell of the group.
    EXPECT_EQ(book.GetWorksheet(1)->GetFormula(50, 1).size(), 1u + 20 * 202 + 19);

    // Fifty cells of 4 KB each pass a workbook budget of 100 KB.
    CWorkbookLimits limits;
    // Counting just the finished texts, 50 cells of 4,059 characters need 202,950 bytes, about
    // twice this budget. The file itself stores the formula once, so its size gives no hint of
    // that.
    limits.iMaxFormulaWorkBytes = 100u << 10;
    CExcelResult r = book.Open(path, limits);
    EXPECT_FALSE(r);
    EXPECT_NE(r.szMessage.find("formulas are too large to be read safely: their text passes 102,400 bytes"),
              std::string::npos)
        << r.szMessage;

    // A formula longer than one formula may be keeps its last value, and is told of.
    limits = CWorkbookLimits();
    // Starting from fresh limits restores the workbook budget, so only the limit on a single
    // formula is tested: 4,059 characters against 1,000. This one does not refuse the workbook.
    limits.iMaxFormulaTextBytes = 1000;
    ASSERT_TRUE(book.Open(path, limits));
    EXPECT_EQ(book.GetWorksheet(1)->GetText(50, 1), "0");
    EXPECT_NE(
        AllWarnings(book).find("sheet \"S1\": 50 cells with a formula too long to be read safely, the first "
                               "A1: read as its last value"),
        std::string::npos)
        << AllWarnings(book);
}

// ---- sheets and merged blocks

TEST(ReadLimitsTest, SheetStyleAndMergedBlockCountsAreBounded) {
    CScratchFolder folder;
    CWorkbookLimits limits;
    // This limit stays in force for the rest of the test, so all files written further down have a
    // single sheet.
    limits.iMaxSheets = 1;
    limits.iMaxMergedRanges = 2;
    const std::string sheet = SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    const std::string xlsx = folder.File("sheets.xlsx"), xls = folder.File("sheets.xls");
    ASSERT_TRUE(tqtest::WriteTwoSheetPackage(xlsx, SharedStrings("", 1), sheet, sheet));
    ASSERT_TRUE(WriteXls(xls, "", {"", ""}));
    for (const std::string& path : {xlsx, xls}) {
        CWorkbook book;
        const CExcelResult r = book.Open(path, limits);
        EXPECT_FALSE(r) << path;
        EXPECT_NE(r.szMessage.find("too large to be read safely: it has more than 1 sheets"),
                  std::string::npos)
            << r.szMessage;
    }

    // Cell formats past what a 16-bit index can name.
    limits.iMaxXlsStyleRecords = 3;
    const std::string xf = Record(0x00E0, U16(0) + U16(0) + U16(0xFFF5) + std::string(14, '\0'));
    const std::string styles = folder.File("styles.xls");
    ASSERT_TRUE(WriteXls(styles, Repeated(xf, 4), {""}));
    CWorkbook book;
    const CExcelResult r = book.Open(styles, limits);
    EXPECT_FALSE(r);
    EXPECT_NE(r.szMessage.find("too large to be read safely: it has more than 3 cell formats"),
              std::string::npos)
        << r.szMessage;
    // Three formats equal the limit and are accepted. The second Open in the check runs only when
    // the first has failed, to fetch its message.
    ASSERT_TRUE(WriteXls(styles, Repeated(xf, 3), {""}));
    EXPECT_TRUE(book.Open(styles, limits)) << book.Open(styles, limits).szMessage;

    // Merged blocks past the limit are skipped with a warning; the cells are all read.
    const std::string merged = folder.File("merged.xlsx"), mergedXls = folder.File("merged.xls");
    ASSERT_TRUE(tqtest::WriteOneSheetPackage(
        merged, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
        "<mergeCells count=\"3\"><mergeCell ref=\"A1:B1\"/><mergeCell ref=\"A2:B2\"/><mergeCell "
        "ref=\"A3:B3\"/></mergeCells>"));
    std::string ranges = U16(3);
    // Each block is given as first row, last row, first column, last column, so the three are
    // A1:B1, A2:B2 and A3:B3, the same as in the package.
    for (unsigned i = 0; i < 3; ++i) ranges += U16(i) + U16(i) + U16(0) + U16(1);
    // The two 32-bit halves, low one first, form the floating-point number 1.0, so A1 reads "1" as
    // it does in the package.
    ASSERT_TRUE(WriteXls(
        mergedXls, "",
        {Record(0x0203, U16(0) + U16(0) + U16(0) + U32(0) + U32(0x3FF00000u)) + Record(0x00E5, ranges)}));
    // The two readers name the place differently in a warning: the package reader gives the part,
    // the old format gives the sheet.
    for (const auto& [path, where] : {std::pair<std::string, std::string>{merged, "xl/worksheets/sheet1.xml"},
                                      {mergedXls, "sheet \"S1\""}}) {
        CWorkbook book;
        ASSERT_TRUE(book.Open(path, limits)) << path;
        EXPECT_EQ(book.GetWorksheet(1)->GetMergedRanges().size(), 2u) << path;
        EXPECT_EQ(book.GetWorksheet(1)->GetText(1, 1), "1") << path;
        EXPECT_NE(AllWarnings(book).find(where + ": 1 merged blocks skipped past the first 2, too many to be "
                                                 "read safely"),
                  std::string::npos)
            << AllWarnings(book);
        // Reopened without lowered limits, the same file gives all three blocks, so the one
        // missing before was skipped because of the limit.
        ASSERT_TRUE(book.Open(path)) << path;
        EXPECT_EQ(book.GetWorksheet(1)->GetMergedRanges().size(), 3u) << path;
    }
}

TEST(ReadLimitsTest, RowsWrittenBottomToTopReadAsInOrder) {
    // 50,000 rows from the last to the first, then row 2 again with a cell of its own and one
    // that replaces the first write: each row is put in its place once the sheet is read (not
    // inserted one by one before all rows read so far).
    std::string rows;
    for (int r = 50000; r >= 1; --r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"C" + n + "\"><v>" + n +
                "</v></c></row>";
    }
    rows +=
        "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"B2\"><v>-1</v></c><c r=\"C2\"><v>-2</v></c></row>";
    CScratchFolder folder;
    const std::string path = folder.File("reversed.xlsx");
    ASSERT_TRUE(tqtest::WriteOneSheetPackage(path, rows));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    const CWorksheet& sheet = *book.GetWorksheet(1);
    EXPECT_EQ(sheet.GetUsedRange(), (CRangeRef{1, 1, 50000, 3}));
    // The sample takes the first and last rows, one from the middle and row 3 next to the
    // rewritten one. Column B is empty in these, so the B2 added at the end must not have slipped
    // into another row.
    for (int r : {1, 3, 25000, 50000}) {
        EXPECT_EQ(sheet.GetText(r, 1), std::to_string(r));
        EXPECT_EQ(sheet.GetText(r, 2), "");
        EXPECT_EQ(sheet.GetText(r, 3), std::to_string(r));
    }
    // A2 appears only in the first writing of row 2, while B2, C2 and the height come from the
    // second. The two must be merged cell by cell, with the later one winning where both have a
    // cell.
    EXPECT_EQ(sheet.GetText(2, 1), "2");
    EXPECT_EQ(sheet.GetText(2, 2), "-1");
    EXPECT_EQ(sheet.GetText(2, 3), "-2");
    EXPECT_DOUBLE_EQ(sheet.GetRowHeight(2), 30);
    EXPECT_FALSE(book.HasWarning(EExcelWarning::Damaged)) << AllWarnings(book);
}

TEST(ReadLimitsTest, XlsxFormulasLongerThanTheLimitAreReadAsTheirValues) {
    // A shared formula of 70,000 characters heading a group: its cells keep their values.
    const std::string longFormula = "1" + Repeated("+1", 35000);
    CScratchFolder folder;
    const std::string path = folder.File("long.xlsx");
    // A1 carries the text of the shared group, A2 only refers to it by its index, and B1 has an
    // ordinary short formula. A2 therefore depends on a text that is not kept.
    ASSERT_TRUE(tqtest::WriteOneSheetPackage(
        path, "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">" + longFormula +
                  "</f><v>35001</v></c><c r=\"B1\"><f>1+1</f><v>2</v></c></row>"
                  "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>35001</v></c></row>"));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    const CWorksheet& sheet = *book.GetWorksheet(1);
    EXPECT_EQ(sheet.GetFormula(1, 1), "");
    EXPECT_EQ(sheet.GetText(1, 1), "35001");
    EXPECT_EQ(sheet.GetText(2, 1), "35001");
    // Dropping the long formula affects its own group only: the next cell in the same row keeps
    // its formula.
    EXPECT_EQ(sheet.GetFormula(1, 2), "=1+1");
    // The warning counts one cell, A1, where the long text stands. A2 has no text of its own and
    // is not counted.
    EXPECT_NE(
        AllWarnings(book).find("xl/worksheets/sheet1.xml: 1 cell with a formula too long to be read safely, "
                               "the first A1: read as its last value"),
        std::string::npos)
        << AllWarnings(book);
}

TEST(ReadLimitsTest, XlsCellsWrittenBottomToTopAndRightToLeftReadAsInOrder) {
    // Rows from 20,000 down to 1, each cell C before A; then A2 written again: the later wins.
    auto number = [](unsigned iRow, unsigned iCol, double d) {
        // The bytes of the double are copied as they lie in memory, which matches the file format
        // on a little-endian machine.
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &d, 8);
        return Record(0x0203, U16(iRow) + U16(iCol) + U16(0) + bytes);
    };
    std::string records;
    // The test compares before it decrements, so the body sees 19,999 down to 0 and the unsigned
    // counter never wraps inside it. Column C gets the row number and column A its negative, so
    // swapped columns would show.
    for (unsigned r = 20000; r-- > 0;) records += number(r, 2, r + 1) + number(r, 0, -(r + 1.0));
    // Row index 1 is row 2 of the sheet, so this replaces the -2 written to A2 earlier.
    records += number(1, 0, 0.5);
    CScratchFolder folder;
    const std::string path = folder.File("reversed.xls");
    ASSERT_TRUE(WriteXls(path, "", {records}));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    const CWorksheet& sheet = *book.GetWorksheet(1);
    EXPECT_EQ(sheet.GetUsedRange(), (CRangeRef{1, 1, 20000, 3}));
    for (int r : {1, 3, 12345, 20000}) {
        EXPECT_EQ(sheet.GetText(r, 1), "-" + std::to_string(r));
        EXPECT_EQ(sheet.GetText(r, 3), std::to_string(r));
    }
    EXPECT_EQ(sheet.GetText(2, 1), "0.5");
    // B2 was never written. The gap between A and C must read as an empty value.
    EXPECT_EQ(sheet.GetValue(2, 2), CCellValue());
}

TEST(ReadLimitsTest, ColumnEntriesCoveringAllColumnsOverAndOverAreBounded) {
    // Each entry formats every column of the sheet; the third passes the lowered limit.
    CScratchFolder folder;
    struct Case {
        std::string path, where;
        std::uint64_t iMaxColumnBytes;
    };
    // Both limits must admit two full-width entries but not three. Over 16,384 columns in the
    // package and 256 in the old format, that holds while an entry is charged between about 53 and
    // 76 bytes per column. If that cost changes, these numbers must follow.
    const Case cases[] = {{folder.File("cols.xlsx"), "xl/worksheets/sheet1.xml", 2'500'000},
                          {folder.File("cols.xls"), "sheet \"S1\"", 40'000}};
    ASSERT_TRUE(tqtest::WriteOneSheetPackage(
        cases[0].path, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
        "<cols>" + Repeated("<col min=\"1\" max=\"16384\" width=\"20\" customWidth=\"1\" style=\"0\"/>", 2) +
            "<col min=\"1\" max=\"16384\" width=\"30\" customWidth=\"1\" style=\"0\"/></cols>"));
    // Covers columns 0 to 255. The width is stored in 1/256 of a character, so 20 is written as
    // 5,120.
    const std::string colInfo = Record(0x007D, U16(0) + U16(255) + U16(20 * 256) + U16(15) + U16(2) + U16(0));
    ASSERT_TRUE(WriteXls(
        cases[1].path, "",
        {colInfo + colInfo + Record(0x007D, U16(0) + U16(255) + U16(30 * 256) + U16(15) + U16(2) + U16(0))}));
    for (const Case& c : cases) {
        CWorkbookLimits limits;
        limits.iMaxColumnBytes = c.iMaxColumnBytes;
        CWorkbook book;
        ASSERT_TRUE(book.Open(c.path, limits)) << c.path;
        // The first two entries set 20 and the third would set 30. Reading 20 shows that the
        // skipped entry changed nothing and the earlier ones still hold.
        EXPECT_DOUBLE_EQ(book.GetWorksheet(1)->GetColumnWidth(1), 20) << c.path;
        EXPECT_NE(AllWarnings(book).find(c.where + ": 1 column entries skipped"), std::string::npos)
            << AllWarnings(book);
        ASSERT_TRUE(book.Open(c.path)) << c.path;
        // With the full limit all three entries are applied in order, and the last one wins.
        EXPECT_DOUBLE_EQ(book.GetWorksheet(1)->GetColumnWidth(1), 30) << c.path;
        EXPECT_FALSE(book.HasWarning(EExcelWarning::Damaged)) << AllWarnings(book);
    }
}

}  // namespace
