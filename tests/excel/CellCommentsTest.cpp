// Cell comments travel with the workbook: read from and written to both formats, converted
// either way, read right by independent readers (openpyxl, xlrd, LibreOffice), kept once on
// same-format saves, and named in a warning wherever a saved file cannot hold them.
#include "BiffBytes.h"
#include "ExcelTestSupport.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/cfb/CompoundFile.h"
#include "excel/Workbook.h"
#include "excel/xlsx/XlsxComments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>

namespace {

using tqtest::Record;
using tqtest::U16;

using tqtest::CScratchFolder;
using tqtest::RunPython;

// Rows and columns count from 1. The box size is left as CCellComment sets it up, so a test that
// needs a certain size assigns it afterwards.
CCellComment Comment(int iRow, int iCol, std::string szAuthor, std::string szText, bool bShown = false) {
    CCellComment c;
    c.iRow = iRow;
    c.iCol = iCol;
    c.szAuthor = std::move(szAuthor);
    c.szText = std::move(szText);
    c.bShown = bShown;
    return c;
}

// What both formats carry of a comment (the box size is approximate in a .xls file).
using CCarried = std::tuple<int, int, std::string, std::string, bool>;
// The order is that of List(), which goes by cell position and not by file order: a file that
// holds B2 before A1 is expected to give A1 first.
std::vector<CCarried> CarriedOf(const CWorksheet& sheet) {
    std::vector<CCarried> lst;
    for (const CCellComment& c : sheet.GetComments().List())
        lst.emplace_back(c.iRow, c.iCol, c.szAuthor, c.szText, c.bShown);
    return lst;
}

// Two sheets with comments: one shown, one of several lines, one in Chinese, one without author.
void AddComments(CWorkbook& book) {
    // Sheets 1 and 2 come with a new workbook, so none has to be added. Sheet 3 stays without
    // comments, which the xlrd check below relies on.
    CWorksheet& first = *book.GetWorksheet(1);
    first.SetValue(1, 1, CCellValue::Text("key"));
    first.SetValue(2, 2, CCellValue::Number(3));
    first.GetComments().Set(Comment(1, 1, "Ann", "Always on view", true));
    // The empty third line checks that two line breaks in a row are not merged into one.
    CCellComment large = Comment(3, 2, "Bob", "first line\nsecond line\n\nfourth line");
    large.dWidth = 200;
    large.dHeight = 80.25;
    first.GetComments().Set(large);
    CWorksheet& second = *book.GetWorksheet(2);
    second.SetValue(1, 1, CCellValue::Text("译文"));
    second.GetComments().Set(Comment(2, 3, "李雷", "请翻译这一行"));
    // The 9001 characters do not fit in one BIFF8 record, so the .xls writer has to split the text
    // and the reader has to join it again. Column 27 is AA, the first with two letters.
    second.GetComments().Set(Comment(40, 27, "", std::string(9000, 'x') + "é"));
}

class CellCommentsTest : public ::testing::Test {
  protected:
    CScratchFolder m_folder;
};

TEST_F(CellCommentsTest, CommentsSurviveEveryChainOfFormats) {
    // Each inner list is one chain of saves, and each file is the source of the next. The third
    // one writes chain_xlsx.xlsx, chain_xlsx_xls.xls and chain_xlsx_xls_xlsx.xlsx.
    const std::vector<std::vector<std::string>> lstChains = {
        {"xlsx"}, {"xls"}, {"xlsx", "xls", "xlsx"}, {"xls", "xlsx", "xls"}, {"xls", "xls"}, {"xlsx", "xlsx"},
    };
    // This workbook is never saved or reopened, so it gives the expected comments for every chain.
    CWorkbook original;
    AddComments(original);
    for (const auto& chain : lstChains) {
        std::string path;
        CWorkbook book;
        AddComments(book);
        std::string name = "chain";
        for (const std::string& ext : chain) {
            name += "_" + ext;
            path = m_folder.File(name + "." + ext);
            CExcelResult r = book.SaveAs(path);
            ASSERT_TRUE(r) << name << ": " << r.szMessage;
            // Warnings are checked twice because they answer different questions: after the save,
            // whether something was left out of the file, and after the open, whether the reader
            // found fault with what was written.
            EXPECT_FALSE(book.HasWarning(EExcelWarning::NotCarried)) << name;
            r = book.Open(path);
            ASSERT_TRUE(r) << name << ": " << r.szMessage;
            EXPECT_TRUE(book.GetWarnings().empty()) << name;
            // A cell edit makes the sheet be written again around what the file kept.
            book.GetWorksheet(1)->SetValue(5, 5, CCellValue::Text(name));
        }
        for (int n = 1; n <= 2; ++n)
            EXPECT_EQ(CarriedOf(*book.GetWorksheet(n)), CarriedOf(*original.GetWorksheet(n)))
                << name << " sheet " << n;
        // Box sizes come back to within a point (a .xls file spreads them over columns and rows).
        const CCellComment* got = book.GetWorksheet(1)->GetComments().Find(3, 2);
        ASSERT_NE(got, nullptr) << name;
        EXPECT_NEAR(got->dWidth, 200, 1) << name;
        EXPECT_NEAR(got->dHeight, 80.25, 1) << name;
        got = book.GetWorksheet(1)->GetComments().Find(1, 1);
        // The first comment was never given a size. A reader may report 0 for that or bring back
        // the default box from the file, and both count as the default.
        EXPECT_NEAR(got->dWidth > 0 ? got->dWidth : kDefaultCommentWidth, kDefaultCommentWidth, 1) << name;
        EXPECT_NEAR(got->dHeight > 0 ? got->dHeight : kDefaultCommentHeight, kDefaultCommentHeight, 1)
            << name;
    }
}

TEST_F(CellCommentsTest, SameFormatSavesKeepTheFilesCommentsOnce) {
    CWorkbook book;
    AddComments(book);
    const std::string xlsx = m_folder.File("made.xlsx"), xls = m_folder.File("made.xls");
    ASSERT_TRUE(book.SaveAs(xlsx));
    ASSERT_TRUE(book.SaveAs(xls));
    const std::string xlsxAgain = m_folder.File("again.xlsx"), xlsAgain = m_folder.File("again.xls");
    // Each file is opened and saved in its own format, the case in which comments could be written
    // a second time next to those kept from the source. Only sheet 1 is edited, so the second
    // sheet covers a sheet without changes.
    for (const auto& [from, to] : {std::pair{xlsx, xlsxAgain}, std::pair{xls, xlsAgain}}) {
        CWorkbook edited;
        ASSERT_TRUE(edited.Open(from));
        edited.GetWorksheet(1)->SetValue(9, 1, CCellValue::Text("edited"));
        ASSERT_TRUE(edited.SaveAs(to));
    }
    // Two sheets have comments, so each kind of part has to appear twice. More would mean that old
    // parts were kept beside new ones.
    std::size_t iCommentParts = 0, iDrawingParts = 0;
    for (const auto& [name, data] : tqtest::ReadZip(xlsxAgain)) {
        iCommentParts += name.find("comments") != std::string::npos;
        iDrawingParts += name.find("vmlDrawing") != std::string::npos;
        if (name == "xl/worksheets/sheet1.xml") {
            // The first and the last position are equal only if the word does not occur more than
            // once.
            EXPECT_EQ(data.find("legacyDrawing"), data.rfind("legacyDrawing")) << "one legacyDrawing";
        }
    }
    EXPECT_EQ(iCommentParts, 2u);
    EXPECT_EQ(iDrawingParts, 2u);
    // The skip comes after the .xlsx checks so that these still run where xlrd is missing.
    if (!tqtest::HaveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    auto [status, out] = RunPython(R"(
import xlrd
wb = xlrd.open_workbook(')" + xlsAgain +
                                       R"(', formatting_info=True)
print([sorted(s.cell_note_map) for s in wb.sheets()])
)",
                                   m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    // xlrd counts from 0, so (2, 1) is the comment in row 3, column 2. The empty list is the third
    // sheet.
    EXPECT_EQ(out, "[[(0, 0), (2, 1)], [(1, 2), (39, 26)], []]\n");
}

// Losing a comment does not make a save fail: SaveAs succeeds and leaves a NotCarried warning that
// names the sheet and the cell. An empty first save tests a workbook that never came from a file;
// the others are saved and reopened first, so that their comments belong to a file when the edit
// is made.
TEST_F(CellCommentsTest, WhatAFileCannotHoldIsNamedInAWarning) {
    struct CCase {
        const char* szWhat;
        const char* szFirstSave;  // "" for none
        const char* szSecondSave;
        const char* szCell;  // named in the warning
    };
    const CCase lstCases[] = {
        {"a comment beyond the rows of a .xls file", "", "far.xls", "A70000"},
        {"edits to the comments of a .xlsx sheet", "kept.xlsx", "kept2.xlsx", "D4"},
        {"edits to the comments of a .xls sheet", "kept.xls", "kept2.xls", "D4"},
        {"comments of a sheet added to a .xls file", "added.xls", "added2.xls", "B2"},
    };
    for (const CCase& c : lstCases) {
        CWorkbook book;
        book.GetWorksheet(1)->GetComments().Set(Comment(1, 1, "Ann", "kept"));
        if (*c.szFirstSave) {
            ASSERT_TRUE(book.SaveAs(m_folder.File(c.szFirstSave)));
            ASSERT_TRUE(book.Open(m_folder.File(c.szFirstSave)));
        }
        // szCell also selects the edit: a comment past row 65536, the last of a .xls sheet, one
        // more comment on a sheet that came from the file, or a comment on a sheet added after
        // opening.
        if (std::string(c.szCell) == "A70000")
            book.GetWorksheet(1)->GetComments().Set(Comment(70000, 1, "Ann", "far away"));
        else if (std::string(c.szCell) == "D4")
            book.GetWorksheet(1)->GetComments().Set(Comment(4, 4, "Ann", "new"));
        else
            book.AddWorksheet().GetComments().Set(Comment(2, 2, "Ann", "on a new sheet"));
        CExcelResult r = book.SaveAs(m_folder.File(c.szSecondSave));
        ASSERT_TRUE(r) << c.szWhat << ": " << r.szMessage;
        ASSERT_TRUE(book.HasWarning(EExcelWarning::NotCarried)) << c.szWhat;
        std::string said;
        // All messages are joined because the cell may be named in any one of them.
        for (const CExcelWarning& w : book.GetWarnings()) said += w.szMessage;
        EXPECT_NE(said.find(c.szCell), std::string::npos) << c.szWhat << ": " << said;
        EXPECT_NE(said.find("Sheet"), std::string::npos) << c.szWhat << ": " << said;
    }
}

// Notes as other programs write them, put at the end of a corpus file's only worksheet: BIFF8
// text split over CONTINUE records that switch from 8-bit to 16-bit characters, and BIFF5 notes
// that hold their text and go on in notes of row 0xFFFF.
TEST_F(CellCommentsTest, NotesOfOtherWritersAreRead) {
    // The lengths inside the record have to agree with the data: 0x12 is 18 bytes, three 16-bit
    // fields and 12 zeros, and 0x16 is the 22 zeros after it. The 7 is the object's number, which
    // the note record below repeats so that the reader can join the note to its text.
    const std::string obj = Record(BiffId::kObj, U16(0x15) + U16(0x12) + U16(0x19) + U16(7) + U16(0x4011) +
                                                     std::string(12, '\0') + U16(0x0D) + U16(0x16) +
                                                     std::string(22, '\0') + U16(0) + U16(0));
    // The 5 counts the characters over both text records, four in the first and one in the second,
    // and the 16 is the size in bytes of the third CONTINUE record.
    const std::string txo =
        Record(0x01B6, U16(0x0212) + U16(0) + std::string(6, '\0') + U16(5) + U16(16) + U16(0) + U16(0));
    // Each text record starts with a byte for its character width, 0 for 8-bit and 1 for 16-bit.
    // The explicit string lengths are needed because a literal would otherwise end at its first
    // zero byte. The note itself comes last, with row 1 and column 2 counted from 0, so the
    // comment is expected in row 2, column 3. The carriage return and line feed are read as one
    // line break.
    const std::string biff8 =
        Record(0x00EC, std::string(8, '\0')) + obj + Record(0x00EC, std::string(8, '\0')) + txo +
        Record(BiffId::kContinue, std::string("\0ab\r\n", 5)) +
        Record(BiffId::kContinue, "\x01" + U16(0x4E2D)) + Record(BiffId::kContinue, std::string(16, '\0')) +
        Record(0x001C,
               U16(1) + U16(2) + U16(2) + U16(7) + U16(3) + std::string("\0Ann", 4) + std::string(1, '\0'));
    // Each of the two notes gives the length of its own piece, 6 and 5, and the reader joins them
    // to one comment. Row 4 and column 0 become row 5, column 1. The byte F6 is an ö in the
    // workbook's 8-bit code page.
    const std::string biff5 = Record(0x001C, U16(4) + U16(0) + U16(6) + "Hello ") +
                              Record(0x001C, U16(0xFFFF) + U16(0) + U16(5) + "w\xF6rld");
    const struct {
        const char* szFile;
        std::string szRecords;
        CCarried expected;
    } lstCases[] = {
        {"date.xls", biff8, {2, 3, "Ann", "ab\n中", true}},
        {"issue_643_biff5_formula.xls", biff5, {5, 1, "", "Hello wörld", false}},
    };
    for (const auto& c : lstCases) {
        std::ifstream in(tqtest::CorpusFile(c.szFile), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        CCompoundFile file;
        ASSERT_TRUE(file.Open(bytes.str()));
        std::string stream;
        // BIFF8 files name the stream Workbook and BIFF5 files Book, so the second name is tried
        // only if the first fails.
        ASSERT_TRUE(file.ReadStream("Workbook", stream) || file.ReadStream("Book", stream));
        // The last record is the worksheet's EOF: the notes go before it.
        stream.insert(stream.size() - 4, c.szRecords);
        // The changed stream is stored as Workbook in both cases, and Book is removed so that the
        // reader cannot find the old stream without the notes.
        ASSERT_TRUE(file.WriteStream("Workbook", stream));
        file.Remove("Book");
        std::string saved;
        ASSERT_TRUE(file.Save(saved));
        const std::string path = m_folder.File("notes.xls");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is opened below.
        std::ofstream(path, std::ios::binary) << saved;
        CWorkbook book;
        CExcelResult r = book.Open(path);
        ASSERT_TRUE(r) << c.szFile << ": " << r.szMessage;
        EXPECT_EQ(CarriedOf(*book.GetWorksheet(1)), std::vector<CCarried>{c.expected}) << c.szFile;
        // The second round shows that comments read from such records can also be written, here to
        // the other format.
        ASSERT_TRUE(book.SaveAs(m_folder.File("notes.xlsx")));
        ASSERT_TRUE(book.Open(m_folder.File("notes.xlsx")));
        EXPECT_EQ(CarriedOf(*book.GetWorksheet(1)), std::vector<CCarried>{c.expected}) << c.szFile;
    }
}

// Comments as spreadsheets write them in .xlsx: rich text runs (the author's name in bold
// first), phonetic readings, escaped characters, a box size in pixels; and a damaged part.
TEST_F(CellCommentsTest, XlsxCommentsOfOtherWritersAreRead) {
    const std::string kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // B2 comes before A1 on purpose, and authorId is an index from 0, so 1 is Bob. The escape
    // _x000D_ stands for a carriage return and joins the line end after it, so the text reads as
    // "Bob:", "line" and "two". The phonetic reading is not part of the comment's text.
    const std::string comments =
        "<comments " + kMain +
        "><authors><author>Ann</author><author>Bob</author></authors><commentList>"
        "<comment ref=\"B2\" authorId=\"1\"><text><r><rPr><b/></rPr><t>Bob:</t></r><r><t "
        "xml:space=\"preserve\">"
        "\nline_x000D_\r\ntwo</t></r><rPh sb=\"0\" eb=\"1\"><t>ふりがな</t></rPh></text></comment>"
        "<comment ref=\"A1\" authorId=\"0\"><text><t>plain</t></text></comment></commentList></comments>";
    // Row and column count from 0 here, so 1 and 1 are B2. The second shape is a button over A1
    // and is marked visible; since it is not a note, the comment in A1 has to stay hidden.
    const std::string vml =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
        "<v:shape style=\"position:absolute;width:144px;height:1in;visibility:visible\"><x:ClientData "
        "ObjectType=\"Note\"><x:Row>1</x:Row><x:Column>1</x:Column><x:Visible/></x:ClientData></v:shape>"
        "<v:shape><x:ClientData ObjectType=\"Button\"><x:Row>0</x:Row><x:Column>0</x:Column><x:Visible/>"
        "</x:ClientData></v:shape></xml>";
    // One target is relative to the worksheet's folder and one starts at the root of the package.
    // Neither name follows from the sheet's number, so the parts can be found only through these
    // relationships.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "comments\" Target=\"../comments7.xml\"/><Relationship Id=\"rId2\" Type=\"http://schemas."
        "openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" Target=\"/xl/drawings/v.vml\"/>"
        "</Relationships>";
    const struct {
        const char* szWhat;
        std::string szComments;
        std::vector<CCarried> lstExpected;
    } lstCases[] = {
        {"as written", comments, {{1, 1, "Ann", "plain", false}, {2, 2, "Bob", "Bob:\nline\ntwo", true}}},
        {"damaged", comments.substr(0, 200), {}},
    };
    for (const auto& c : lstCases) {
        const std::string path = m_folder.File("theirs.xlsx");
        ASSERT_TRUE(tqtest::WriteZip(
            path, {{"[Content_Types].xml", tqtest::kContentTypes},
                   {"_rels/.rels", tqtest::kRootRels},
                   {"xl/workbook.xml", tqtest::kWorkbookOneSheet},
                   {"xl/_rels/workbook.xml.rels", tqtest::kWorkbookRelsOneSheet},
                   {"xl/worksheets/sheet1.xml", "<worksheet " + kMain + "><sheetData/></worksheet>"},
                   {"xl/worksheets/_rels/sheet1.xml.rels", rels},
                   {"xl/comments7.xml", c.szComments},
                   {"xl/drawings/v.vml", vml}}));
        CWorkbook book;
        CExcelResult r = book.Open(path);
        ASSERT_TRUE(r) << c.szWhat << ": " << r.szMessage;
        EXPECT_EQ(CarriedOf(*book.GetWorksheet(1)), c.lstExpected) << c.szWhat;
        EXPECT_EQ(book.HasWarning(EExcelWarning::Damaged), c.lstExpected.empty()) << c.szWhat;
        // Only the undamaged case has a comment here. At 96 pixels to the inch 144 pixels are 144
        // * 72 / 96 = 108 points, and one inch is 72.
        if (const CCellComment* sized = book.GetWorksheet(1)->GetComments().Find(2, 2)) {
            EXPECT_DOUBLE_EQ(sized->dWidth, 108);
            EXPECT_DOUBLE_EQ(sized->dHeight, 72);
        }
    }
}

// The element order in a worksheet is fixed: legacyDrawing follows pageMargins and drawing and
// precedes tableParts and the worksheet's own extLst. In the last case the sheet already has one;
// the call then reports success and leaves the XML as it was, with rId9 and not rId7.
TEST(CellCommentsXml, TheLegacyDrawingGoesWhereTheSchemaPutsIt) {
    const std::string head = "<worksheet><sheetData><row r=\"1\"/></sheetData>";
    const std::vector<std::pair<std::string, std::string>> lstCases = {
        {"<pageMargins/></worksheet>", "<pageMargins/><legacyDrawing"},
        // An extLst inside a conditional format is not the worksheet's own.
        {"<conditionalFormatting><cfRule><extLst/></cfRule></conditionalFormatting><pageMargins/><extLst/>"
         "</worksheet>",
         "<pageMargins/><legacyDrawing"},
        {"<drawing r:id=\"rId1\"/><tableParts count=\"0\"/></worksheet>", "\"rId1\"/><legacyDrawing"},
        {"<legacyDrawing r:id=\"rId9\"/></worksheet>", "<legacyDrawing r:id=\"rId9\"/></worksheet>"},
    };
    for (const auto& [tail, expected] : lstCases) {
        std::string xml = head + tail;
        EXPECT_TRUE(InsertLegacyDrawing(xml, "rId7")) << tail;
        EXPECT_NE(xml.find(expected), std::string::npos) << xml;
        EXPECT_EQ(xml.find("legacyDrawing"), xml.rfind("legacyDrawing")) << xml;
    }
}

// A suite of its own over the same scratch folder, so that the checks that need other programs can
// be selected or left out by name.
class CellCommentsInteropTest : public CellCommentsTest {};

TEST_F(CellCommentsInteropTest, OpenpyxlReadsTheCommentsOfAConvertedXls) {
    if (!tqtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    CWorkbook book;
    AddComments(book);
    ASSERT_TRUE(book.SaveAs(m_folder.File("from.xls")));
    CWorkbook converted;
    ASSERT_TRUE(converted.Open(m_folder.File("from.xls")));
    const std::string path = m_folder.File("to.xlsx");
    ASSERT_TRUE(converted.SaveAs(path));
    auto [status, out] = RunPython(R"(
import openpyxl
wb = openpyxl.load_workbook(')" + path +
                                       R"(')
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for cell in row:
            if cell.comment:
                print(cell.coordinate, repr(cell.comment.author), repr(cell.comment.text[:40]))
)",
                                   m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    // The texts are cut to 40 characters to keep the long one readable. openpyxl reports the
    // missing author as the string None.
    EXPECT_EQ(out,
              "A1 'Ann' 'Always on view'\n"
              "B3 'Bob' 'first line\\nsecond line\\n\\nfourth line'\n"
              "C2 '李雷' '请翻译这一行'\n"
              "AA40 'None' 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'\n");
}

TEST_F(CellCommentsInteropTest, XlrdReadsTheCommentsOfAConvertedXlsx) {
    if (!tqtest::HaveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    CWorkbook book;
    AddComments(book);
    ASSERT_TRUE(book.SaveAs(m_folder.File("from.xlsx")));
    CWorkbook converted;
    ASSERT_TRUE(converted.Open(m_folder.File("from.xlsx")));
    const std::string path = m_folder.File("to.xls");
    ASSERT_TRUE(converted.SaveAs(path));
    auto [status, out] = RunPython(R"(
import xlrd
wb = xlrd.open_workbook(')" + path + R"(', formatting_info=True)
for ws in wb.sheets():
    for (r, c), note in sorted(ws.cell_note_map.items()):
        print(r, c, repr(note.author), repr(note.text[:40]), len(note.text), note.show)
)",
                                   m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    // The lengths show that no text was cut: 35 counts the three line breaks of the second
    // comment, and 9001 is the long text put together from all its records. The missing author
    // arrives as a single space, which our own reader gives back as empty in the chain test above.
    EXPECT_EQ(out,
              "0 0 'Ann' 'Always on view' 14 1\n"
              "2 1 'Bob' 'first line\\nsecond line\\n\\nfourth line' 35 0\n"
              "1 2 '李雷' '请翻译这一行' 6 0\n"
              "39 26 ' ' 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' 9001 0\n");
}

TEST_F(CellCommentsInteropTest, LibreOfficeReadsOurCommentsAndWeReadItsOnes) {
    if (!tqtest::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; this check runs where it is";
    CWorkbook book;
    AddComments(book);
    // Ours converted by LibreOffice into the other format, read back here.
    for (const auto& [ours, filter, theirs] :
         {std::tuple{"ours.xls", "xlsx", "ours.xlsx"},
          std::tuple{"theirs.xlsx", "xls:\"MS Excel 97\"", "theirs.xls"}}) {
        const std::string path = m_folder.File(ours);
        ASSERT_TRUE(book.SaveAs(path));
        const std::string outdir = m_folder.File("lo");
        ASSERT_TRUE(tqtest::ConvertWithLibreOffice(path, filter, outdir)) << ours;
        CWorkbook converted;
        CExcelResult r = converted.Open(outdir + "/" + theirs);
        ASSERT_TRUE(r) << theirs << ": " << r.szMessage;
        for (int n = 1; n <= 2; ++n) {
            // Only the cell and the text are compared over all comments; whether a comment is
            // shown is checked below for one of each kind.
            std::vector<std::pair<std::string, std::string>> lstGot, lstWanted;
            for (const CCellComment& c : converted.GetWorksheet(n)->GetComments().List())
                lstGot.emplace_back(CellNameOf(c.iRow, c.iCol), c.szText);
            for (const CCellComment& c : book.GetWorksheet(n)->GetComments().List())
                lstWanted.emplace_back(CellNameOf(c.iRow, c.iCol), c.szText);
            EXPECT_EQ(lstGot, lstWanted) << theirs << " sheet " << n;
        }
        const CCellComment* shown = converted.GetWorksheet(1)->GetComments().Find(1, 1);
        ASSERT_NE(shown, nullptr) << theirs;
        EXPECT_TRUE(shown->bShown) << theirs;
        EXPECT_FALSE(converted.GetWorksheet(1)->GetComments().Find(3, 2)->bShown) << theirs;
    }
}

}  // namespace
