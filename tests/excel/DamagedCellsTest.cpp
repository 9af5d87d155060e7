// Damaged cells are never read in silence: whatever can be read around them is, and the
// workbook carries a warning naming the part and the first cell of each kind of damage, which
// makes the command line exit 1.
#include "BiffBytes.h"
#include "ExcelTestSupport.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/cfb/CompoundFile.h"
#include "excel/Workbook.h"
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

namespace {

using tqtest::U16;

using tqtest::CScratchFolder;

// Two sheets of the same rows, between a first row (A1 "alpha") and a last (A9 "beta"): the
// first sheet is scanned while the shared-string table is still being read, the second after.
bool WriteDamagedPackage(const std::string& path, const std::string& szRows) {
    // Row 9 comes after the rows under test, so a reader that gives up at the damage loses "beta";
    // finding it shows that reading went on. That holds even after a row numbered 99999999, which
    // is higher than 9.
    const std::string sheet =
        "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" +
        szRows + "<row r=\"9\"><c r=\"A9\" t=\"s\"><v>1</v></c></row></sheetData></worksheet>";
    // The table has two strings, so 0 and 1 are the valid indexes, and a case using 77 or 999999
    // points past its end.
    return tqtest::WriteTwoSheetPackage(path, "<sst><si><t>alpha</t></si><si><t>beta</t></si></sst>", sheet,
                                        sheet);
}

// Ends each message with a newline, so one string serves both as failure output and as the text to
// search when it doesn't matter which warning holds a phrase.
std::string AllWarnings(const CWorkbook& book) {
    std::string sz;
    for (const CExcelWarning& w : book.GetWarnings()) sz += w.szMessage + "\n";
    return sz;
}

// Each case writes its package, opens it in a new workbook and checks both sheets: the first and
// last cell, one cell in or near the damage, then the phrases of the warning.
TEST(DamagedCellsTest, EachDamageReadsTheCellsAroundItAndWarnsOncePerPart) {
    // The phrases are searched for one by one, so their order in a case doesn't matter. The clean
    // case uses "$B$2" and "c2": absolute and lower-case references are read as B2 and C2 and must
    // give no warning. In the formula case the checked cell is the damaged one, which must show
    // empty text.
    const struct {
        const char* name;
        const char* rows;
        int iRow, iCol;                    // a cell the damage must not cost
        const char* text;                  // what it shows
        std::vector<std::string> lstSaid;  // in the warning of each sheet; none: no warning at all
    } cases[] = {
        {"clean",
         "<row r=\"2\"><c r=\"$B$2\" t=\"s\"><v>1</v></c><c r=\"c2\"><v>3.5</v></c></row>",
         2,
         3,
         "3.5",
         {}},
        {"row past the grid",
         "<row r=\"99999999\"><c r=\"A99999999\"><v>1</v></c><c r=\"B99999999\"><v>2</v></c></row>"
         "<row r=\"3\"><c r=\"A3\"><v>7</v></c></row>",
         3,
         1,
         "7",
         {"1 row skipped (2 cells)", "99999999", "1,048,576"}},
        {"row number past any integer",
         "<row r=\"99999999999\"><c><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>7</v></c></row>",
         3,
         1,
         "7",
         {"1 row skipped (1 cell)", "99999999999"}},
        {"row zero",
         "<row r=\"0\"><c><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>7</v></c></row>",
         3,
         1,
         "7",
         {"1 row skipped", "numbered 0"}},
        {"column past XFD",
         "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"XFE2\"><v>2</v></c><c r=\"B2\"><v>3</v></c></row>",
         2,
         2,
         "3",
         {"1 cell skipped", "\"XFE2\"", "XFD"}},
        {"reference without a column",
         "<row r=\"2\"><c r=\"2\"><v>1</v></c><c r=\"B2\"><v>3</v></c></row>",
         2,
         2,
         "3",
         {"1 cell skipped", "\"2\"", "no column"}},
        {"reference naming another row",
         "<row r=\"3\"><c r=\"B7\"><v>5</v></c></row>",
         3,
         2,
         "5",
         {"\"B7\" in row 3", "read in the row that holds them"}},
        {"shared string past the table",
         "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>999999</v></c><c r=\"B2\" t=\"s\"><v>1</v></c>"
         "<c r=\"C2\" t=\"s\"><v>5000000000</v></c></row>",
         2,
         2,
         "beta",
         {"2 cells left empty", "A2", "index 999999", "table's 2 strings"}},
        {"formula result past the table",
         "<row r=\"2\"><c r=\"B2\" t=\"s\"><f>A1</f><v>77</v></c></row>",
         2,
         2,
         "",
         {"1 cell left empty", "B2", "index 77"}},
        {"malformed numbers",
         "<row r=\"2\"><c r=\"A2\"><v>12abc</v></c><c r=\"B2\"><v>4</v></c><c r=\"C2\"><v>1e</v></c></row>"
         "<row r=\"3\"><c r=\"A3\"><v>--</v></c></row>",
         2,
         2,
         "4",
         {"3 cells left empty", "the first A2", "\"12abc\" is no number"}},
        {"malformed date",
         "<row r=\"2\"><c r=\"A2\" t=\"d\"><v>someday</v></c><c r=\"B2\"><v>4</v></c></row>",
         2,
         2,
         "4",
         {"A2", "\"someday\" is no date"}},
        {"malformed string index",
         "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1x</v></c><c r=\"B2\"><v>4</v></c></row>",
         2,
         2,
         "4",
         {"A2", "\"1x\" is no shared-string index"}},
    };
    // The cases share one file name, each overwriting the last, so a failure is told apart by the
    // case name and not by the path.
    CScratchFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.File("damaged.xlsx");
        ASSERT_TRUE(WriteDamagedPackage(path, c.rows)) << c.name;
        CWorkbook book;
        ASSERT_TRUE(book.Open(path)) << c.name;
        for (int iSheet = 1; iSheet <= 2; ++iSheet) {
            const CWorksheet& sheet = *book.GetWorksheet(iSheet);
            EXPECT_EQ(sheet.GetText(1, 1), "alpha") << c.name;
            EXPECT_EQ(sheet.GetText(9, 1), "beta") << c.name;
            EXPECT_EQ(sheet.GetText(c.iRow, c.iCol), c.text) << c.name << ", sheet " << iSheet;
        }
        if (c.lstSaid.empty()) {
            EXPECT_TRUE(book.GetWarnings().empty()) << c.name << ":\n" << AllWarnings(book);
            continue;
        }
        // One warning per sheet, each naming its part.
        ASSERT_EQ(book.GetWarnings().size(), 2u) << c.name << ":\n" << AllWarnings(book);
        for (int iSheet = 1; iSheet <= 2; ++iSheet) {
            // The warnings stand in sheet order, and the size check above keeps both indexes in
            // range.
            const CExcelWarning& warning = book.GetWarnings()[static_cast<std::size_t>(iSheet - 1)];
            EXPECT_EQ(warning.eKind, EExcelWarning::Damaged);
            const std::string szPart = "xl/worksheets/sheet" + std::to_string(iSheet) + ".xml: ";
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means the message begins with the part's name. The phrases below may stand anywhere
            // in it.
            EXPECT_EQ(warning.szMessage.rfind(szPart, 0), 0u) << c.name << ": " << warning.szMessage;
            for (const std::string& said : c.lstSaid)
                EXPECT_NE(warning.szMessage.find(said), std::string::npos)
                    << c.name << ": " << warning.szMessage;
        }
    }
}

// ---- .xls: a workbook written by the engine, its cell records then damaged ------------------

// The LABELSST records of a workbook stream, in order.
std::vector<std::size_t> LabelSstOffsets(const std::string& stream) {
    // Walks record by record: two bytes of type, two of body length, then the body. A LABELSST
    // body has 10 bytes, so the next record starts 14 bytes on. The offsets are those of the
    // record headers, so a caller adds 4 to reach the body.
    std::vector<std::size_t> lst;
    // A header needs four bytes, so the walk ends when fewer are left, and also when a length
    // leads past the end of the stream.
    for (std::size_t pos = 0; pos + 4 <= stream.size();) {
        if (ReadU16(stream.data() + pos) == BiffId::kLabelSst) lst.push_back(pos);
        pos += 4u + ReadU16(stream.data() + pos + 2);
    }
    return lst;
}

// Row 1 holds "alpha", "beta", "gamma", "delta" in A..D; B1 then points past the table, C1
// lies in column 301 and D1 in column 20001.
std::string WriteDamagedXls(const CScratchFolder& folder) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    const char* texts[] = {"alpha", "beta", "gamma", "delta"};
    for (int i = 0; i < 4; ++i) sheet.SetValue(1, i + 1, CCellValue::Text(texts[i]));
    const std::string good = folder.File("good.xls");
    // EXPECT is used here because the ASSERT macros return without a value and don't compile in a
    // function that returns a string.
    EXPECT_TRUE(book.SaveAs(good));
    std::string bytes, stream;
    EXPECT_TRUE(ReadWholeFile(good, bytes));
    CCompoundFile file;
    EXPECT_TRUE(file.Open(bytes));
    EXPECT_TRUE(file.ReadStream("Workbook", stream));
    const std::vector<std::size_t> cells = LabelSstOffsets(stream);
    EXPECT_EQ(cells.size(), 4u);
    // With fewer cells the offsets below would lie past the end of the vector. The undamaged file
    // is returned instead, so the calling test goes on and misses its warnings.
    if (cells.size() != 4) return good;
    // The 4 skips the record header and the 6 skips row, column and format, two bytes each, which
    // leads to the four-byte string index. It is stored low half first, so 0x423F and 0x000F make
    // 0x000F423F.
    stream.replace(cells[1] + 4 + 6, 4, U16(0x423F) + U16(0x000F));  // 999999
    // The column is the second field and counts from 0: 300 is column 301, or KO, past the .xls
    // limit of 256 (IV) but within the 16,384 columns of the workbook.
    stream.replace(cells[2] + 4 + 2, 2, U16(300));
    // Column 20001 lies past XFD too, so the workbook has no place for "delta" and the cell is
    // dropped.
    stream.replace(cells[3] + 4 + 2, 2, U16(20000));
    // Every replacement is as long as what it replaces, so the record lengths and the stream size
    // still fit.
    EXPECT_TRUE(file.WriteStream("Workbook", stream));
    EXPECT_TRUE(file.Save(bytes));
    const std::string path = folder.File("damaged.xls");
    EXPECT_TRUE(WriteFileAtomically(path, bytes));
    return path;
}

TEST(DamagedCellsTest, XlsCellsPastTheTableOrTheGridAreToldOf) {
    CScratchFolder folder;
    CWorkbook book;
    ASSERT_TRUE(book.Open(WriteDamagedXls(folder)));
    const CWorksheet& sheet = *book.GetWorksheet(1);
    EXPECT_EQ(sheet.GetText(1, 1), "alpha");
    EXPECT_EQ(sheet.GetText(1, 2), "");
    EXPECT_EQ(sheet.GetText(1, 301), "gamma");  // the workbook can hold it
    const std::string said = AllWarnings(book);
    // Three kinds of damage give three warnings. The phrases are searched for in the joined text,
    // so the order of the warnings is left open.
    ASSERT_EQ(book.GetWarnings().size(), 3u) << said;
    EXPECT_TRUE(book.HasWarning(EExcelWarning::Damaged));
    for (const char* part : {"sheet \"Sheet1\": 1 cell left empty, the first B1: shared-string index 999999",
                             "1 cell past the format's last column IV, the first at KO1",
                             "1 cell skipped, the first \"column 20001\" in row 1"})
        EXPECT_NE(said.find(part), std::string::npos) << part << " in:\n" << said;
}

// ---- the command line -----------------------------------------------------------------------

struct CRun {
    int iExit;
    std::string szOut, szErr;
};

// Runs through the shell with standard output and standard error sent to two files, which keeps
// the warnings apart from the printed cells. A second run in the same folder overwrites both.
CRun RunCli(const std::string& szArgs, const CScratchFolder& folder) {
    const std::string out = folder.File("cli.out"), err = folder.File("cli.err");
    const int status =
        std::system((std::string(TQ_CLI_PATH) + " " + szArgs + " > " + out + " 2> " + err).c_str());
    // std::system returns a wait status, not the exit code. A run that did not exit normally gives
    // -1, which matches no expected code.
    CRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, {}};
    ReadWholeFile(out, run.szOut);
    ReadWholeFile(err, run.szErr);
    return run;
}

TEST(DamagedCellsTest, ExcelCatPrintsWhatItReadAndExitsOneWithTheWarning) {
    CScratchFolder folder;
    const std::string xlsx = folder.File("damaged.xlsx");
    ASSERT_TRUE(WriteDamagedPackage(xlsx,
                                    "<row r=\"2\"><c r=\"A2\"><v>12abc</v></c><c r=\"B2\"><v>4</v></c></row>"
                                    "<row r=\"99999999\"><c><v>1</v></c></row>"));
    CRun run = RunCli("excel-cat " + xlsx, folder);
    EXPECT_EQ(run.iExit, 1);
    // The cells span A1:B9, so each row prints two cells with a tab between: A2 is empty and B2 is
    // 4, then come six empty rows. The rows of one sheet are expected although the package has
    // two.
    std::string szExpected = "alpha\t\n\t4\n";
    for (int i = 3; i <= 8; ++i) szExpected += "\t\n";
    EXPECT_EQ(run.szOut, szExpected + "beta\t\n");
    EXPECT_NE(run.szErr.find("warning: xl/worksheets/sheet1.xml: 1 cell left empty, the first A2"),
              std::string::npos)
        << run.szErr;
    // Two kinds of damage in one part give a warning each, and both begin with the part's name.
    EXPECT_NE(run.szErr.find("warning: xl/worksheets/sheet1.xml: 1 row skipped"), std::string::npos)
        << run.szErr;

    run = RunCli("excel-cat " + WriteDamagedXls(folder), folder);
    EXPECT_EQ(run.iExit, 1);
    // One tab follows "alpha" and another the emptied B1, which makes the seven characters
    // compared.
    EXPECT_EQ(run.szOut.substr(0, 7), "alpha\t\t");
    EXPECT_NE(run.szErr.find("warning: sheet \"Sheet1\": 1 cell left empty, the first B1"), std::string::npos)
        << run.szErr;
}

}  // namespace
