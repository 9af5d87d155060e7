// Writing .xls files: new workbooks read back the same, files we opened keep every record we
// did not change, long texts are split the way readers expect, and colours go through the
// palette without disturbing the colours cells already have.
#include "ExcelTestSupport.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/cfb/CompoundFile.h"
#include "excel/Workbook.h"
#include "excel/xls/XlsStyleExport.h"
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

using tqtest::CScratchFolder;

// An unreadable file, or one that is not a compound file, gives an empty string instead of a
// failed check, so callers notice through their own expectations. The names differ because writers
// spell the stream differently; "Book" is the name BIFF5 files use.
std::string WorkbookStream(const std::string& path) {
    std::string bytes, stream;
    CCompoundFile file;
    if (!ReadWholeFile(path, bytes) || !file.Open(bytes)) return {};
    for (const std::string& name : file.GetStreamPaths())
        if (name == "Workbook" || name == "WORKBOOK" || name == "workbook" || name == "Book")
            file.ReadStream(name, stream);
    return stream;
}

// Equality compares the id and the body and leaves out iOffset, so a record that only moved within
// the stream still counts as unchanged.
struct CRecord {
    std::uint16_t iId;
    std::string szBody;
    std::uint32_t iOffset;
    bool operator==(const CRecord& o) const { return iId == o.iId && szBody == o.szBody; }
};
// Lets gtest print a record as its id and size instead of dumping its bytes. The switch back to
// std::dec matters because the hex flag would otherwise stay on the stream and change every number
// printed after it.
std::ostream& operator<<(std::ostream& os, const CRecord& r) {
    return os << "record 0x" << std::hex << r.iId << std::dec << " (" << r.szBody.size() << " bytes)";
}

// The substreams of a workbook stream: the globals, then each sheet by its BOUNDSHEET offset.
struct CParsedStream {
    std::vector<CRecord> lstGlobals;
    // One entry for each BOUNDSHEET, chart sheets included, so an index here is not a worksheet
    // number.
    std::vector<std::vector<CRecord>> lstSheets;
};

// Copies each body out of the stream, so the returned records stay valid after the string behind
// the view is gone.
std::vector<CRecord> ReadSubstream(std::string_view stream, std::uint32_t iOffset) {
    std::vector<CRecord> out;
    CBiffCursor cursor(stream, iOffset);
    CBiffRecordRef rec;
    std::string_view body;
    while (cursor.Next(rec, body)) {
        out.push_back({rec.iId, std::string(body), rec.iOffset});
        // The EOF record is stored before the loop stops, so it takes part in comparisons. Without
        // the stop, the records of the next substream would be collected as well.
        if (rec.iId == BiffId::kEof) break;
    }
    return out;
}

// The globals have to be read first: the first four bytes of each BOUNDSHEET body are the stream
// position at which that sheet's substream starts.
CParsedStream ParseStream(std::string_view stream) {
    CParsedStream parsed;
    parsed.lstGlobals = ReadSubstream(stream, 0);
    for (const CRecord& r : parsed.lstGlobals)
        if (r.iId == BiffId::kBoundSheet)
            parsed.lstSheets.push_back(ReadSubstream(stream, ReadU32(r.szBody.data())));
    return parsed;
}

// The records that a rewrite must keep as they were: without those in lstDropped and the
// CONTINUE records that belong to them.
std::vector<CRecord> KeptRecords(const std::vector<CRecord>& records, bool (*isRebuilt)(std::uint16_t)) {
    // The predicate picks the records a save may write anew; everything else stays in its original
    // order, so comparing two results also catches records that were added, lost or swapped.
    std::vector<CRecord> out;
    bool bDropping = false;
    for (const CRecord& r : records) {
        // A CONTINUE does not say whose it is, so it shares the fate of the last record that was
        // not a CONTINUE; the assignment inside the condition remembers that fate. With
        // IsRebuiltGlobal, the run SST, CONTINUE, CONTINUE, EXTSST, EOF leaves only EOF.
        if (r.iId == BiffId::kContinue ? bDropping : (bDropping = isRebuilt(r.iId))) continue;
        out.push_back(r);
    }
    return out;
}

// Every INDEX points at its sheet's DEFCOLWIDTH and DBCELL records: positions in the stream
// that must move when a sheet moves.
void ExpectIndexesPointRight(std::string_view stream) {
    const CParsedStream parsed = ParseStream(stream);
    for (const std::vector<CRecord>& sheet : parsed.lstSheets)
        for (const CRecord& r : sheet) {
            if (r.iId != BiffId::kIndex) continue;
            // Gives the record id at a stream position, or 0 when no four-byte record header fits
            // there. Zero matches neither expected id, so a position past the end fails the check
            // instead of reading outside the stream.
            auto idAt = [&](std::uint32_t at) {
                return at + 4 <= stream.size() ? ReadU16(stream.data() + at) : 0;
            };
            // Bytes 12 to 15 of an INDEX body hold the position of DEFCOLWIDTH; zero means none is
            // given, and then there is nothing to check.
            const std::uint32_t iDefColWidth = ReadU32(r.szBody.data() + 12);
            if (iDefColWidth != 0) {
                EXPECT_EQ(idAt(iDefColWidth), BiffId::kDefColWidth);
            }
            // From byte 16 on there is one four-byte DBCELL position for each block of rows. A
            // body of 24 bytes gives k = 16 and k = 20, reported as blocks 0 and 1.
            for (std::size_t k = 16; k + 4 <= r.szBody.size(); k += 4)
                EXPECT_EQ(idAt(ReadU32(r.szBody.data() + k)), BiffId::kDbCell) << "block " << (k - 16) / 4;
        }
}

// These records depend on the sheets and texts: BOUNDSHEET and EXTSST hold stream positions, and
// SST holds the texts, so a changed cell can alter all three.
bool IsRebuiltGlobal(std::uint16_t iId) {
    return iId == BiffId::kBoundSheet || iId == BiffId::kSst || iId == BiffId::kExtSst;
}
// INDEX holds absolute stream positions, so it may differ even in a sheet nobody touched, once
// something before that sheet grows or shrinks.
bool IsIndex(std::uint16_t iId) {
    return iId == BiffId::kIndex;
}

class XlsWriteTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so this member is created and destroyed
    // with the test that writes into it.
    CScratchFolder m_folder;
};

// ---- a new workbook, every kind of value and look, read back by our own reader

TEST_F(XlsWriteTest, NewWorkbookReadsBackTheSame) {
    struct CValueCase {
        const char* szCell;
        CCellValue value;
    };
    // The numbers are picked to need different stored forms: 1.23 becomes the integer 123 after *
    // 100, while 0.1 needs the full double. The emoji in D1 takes two UTF-16 units, so a length
    // counted in characters would be wrong there.
    const std::vector<CValueCase> values = {
        {"A1", CCellValue::Text("key")},
        {"B1", CCellValue::Text("简体中文 and Ελληνικά")},
        {"C1", CCellValue::Text(" line1\nline2 ")},
        {"D1", CCellValue::Text("😀 beyond the basic plane")},
        {"A2", CCellValue::Number(42)},  // a 30-bit integer
        {"B2", CCellValue::Number(-7)},
        {"C2", CCellValue::Number(1.23)},            // an integer after * 100
        {"D2", CCellValue::Number(0.5)},             // a double with a short mantissa
        {"E2", CCellValue::Number(0.1)},             // no exact short form
        {"F2", CCellValue::Number(123456789012.0)},  // beyond 30 bits
        {"G2", CCellValue::Number(-1e-300)},
        {"A3", CCellValue::Boolean(true)},
        {"B3", CCellValue::Boolean(false)},
        {"A4", CCellValue::Error("#NULL!")},
        {"B4", CCellValue::Error("#DIV/0!")},
        {"C4", CCellValue::Error("#VALUE!")},
        {"D4", CCellValue::Error("#REF!")},
        {"E4", CCellValue::Error("#NAME?")},
        {"F4", CCellValue::Error("#NUM!")},
        {"G4", CCellValue::Error("#N/A")},
    };
    // A new workbook already has three worksheets, which the count after reopening relies on.
    // Worksheets, rows and columns are all counted from 1.
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    ASSERT_TRUE(sheet.SetName("译文"));
    for (const CValueCase& c : values) {
        CRangeRef at = ParseRange(c.szCell);
        sheet.SetValue(at.iFirstRow, at.iFirstCol, c.value);
    }
    // Row 5 is free of the values above, so the formulas overwrite none of the cells compared
    // later.
    sheet.SetFormula(5, 1, "=SUM(A2:B2)*2");
    // Refers to a sheet that keeps its default name, while the sheet holding the formula has been
    // renamed; the reference has to come back with the sheet name in it.
    sheet.SetFormula(5, 2, "=Sheet2!A1&\"x\"");

    struct CStyleCase {
        const char* szCell;
        CStyleChange change;
    };
    // Each change sets only the fields assigned here. A2, B1, B2, C2 and A1 also hold values, so
    // value and look must survive together in one cell.
    std::vector<CStyleCase> styles(6);
    styles[0] = {"A1", {}};
    styles[0].change.iFillColour = 0xFFCC99;  // in the default palette
    styles[0].change.bBold = true;
    styles[0].change.szFontName = "宋体";
    styles[0].change.dFontSize = 14;
    styles[1] = {"B1", {}};
    styles[1].change.iFillColour = 0x123456;  // not in it
    styles[1].change.borders = CBorderLine{EBorderStyle::Thin, 0xABCDEF};
    styles[2] = {"A2", {}};
    styles[2].change.szNumberFormat = "0.00%";
    styles[2].change.eHorizontal = EHorizontalAlignment::Center;
    styles[2].change.eVertical = EVerticalAlignment::Top;
    styles[2].change.bWrapText = true;
    styles[3] = {"B2", {}};
    styles[3].change.szNumberFormat = "yyyy-mm-dd hh:mm";
    // A border without a colour of its own must come back as kNoColour, not as some concrete
    // colour.
    styles[3].change.borders = CBorderLine{EBorderStyle::Double, kNoColour};
    styles[4] = {"H9", {}};  // a formatted empty cell
    styles[4].change.iFillColour = 0x00FF00;
    styles[5] = {"C2", {}};
    // Differs from the fill of B1 by one step of blue. The styles are compared exactly later, so
    // the two colours need a palette slot each; mapping one to the other as its nearest match
    // would fail.
    styles[5].change.iFillColour = 0x123457;  // one more colour outside the palette
    for (const CStyleCase& c : styles) sheet.ApplyStyle(ParseRange(c.szCell), c.change);
    // Covers columns 2 to 3; column 4 is checked later as the neighbour that must keep its width.
    sheet.SetColumnWidth(2, 3, 20.5);
    sheet.SetRowHeight(3, 3, 30);
    sheet.AddMergedRange(ParseRange("D6:F7"));
    sheet.AddMergedRange(ParseRange("A10:A12"));
    book.GetWorksheet(2)->SetValue(1, 1, CCellValue::Text("two"));
    book.SetUses1904Dates(true);

    const std::string path = m_folder.File("new.xls");
    CExcelResult saved = book.SaveAs(path);
    ASSERT_TRUE(saved) << saved.szMessage;

    // Checked on the raw stream because wrong INDEX positions would not have to show up in the
    // values read back.
    ExpectIndexesPointRight(WorkbookStream(path));
    CWorkbook back;
    CExcelResult opened = back.Open(path);
    ASSERT_TRUE(opened) << opened.szMessage;
    ASSERT_EQ(back.GetWorksheetCount(), 3);
    EXPECT_EQ(back.GetWorksheet(1)->GetName(), "译文");
    EXPECT_EQ(back.GetWorksheet(3)->GetName(), "Sheet3");
    EXPECT_TRUE(back.Uses1904Dates());
    const CWorksheet& got = *back.GetWorksheet(1);
    for (const CValueCase& c : values) {
        CRangeRef at = ParseRange(c.szCell);
        EXPECT_EQ(got.GetValue(at.iFirstRow, at.iFirstCol), c.value) << c.szCell;
    }
    EXPECT_EQ(got.GetFormula(5, 1), "=SUM(A2:B2)*2");
    EXPECT_EQ(got.GetFormula(5, 2), "=Sheet2!A1&\"x\"");
    for (const CStyleCase& c : styles) {
        CRangeRef at = ParseRange(c.szCell);
        // The expected style comes from the workbook in memory, not from the case list, because a
        // change names only some fields and the rest must match too.
        EXPECT_EQ(got.GetStyle(at.iFirstRow, at.iFirstCol), sheet.GetStyle(at.iFirstRow, at.iFirstCol))
            << c.szCell;
    }
    // A2 holds 42 with the format 0.00%, and a percent format shows the value times 100: 4200.00%.
    EXPECT_EQ(got.GetText(2, 1), "4200.00%");
    EXPECT_DOUBLE_EQ(got.GetColumnWidth(2), 20.5);
    EXPECT_DOUBLE_EQ(got.GetColumnWidth(3), 20.5);
    EXPECT_DOUBLE_EQ(got.GetColumnWidth(4), sheet.GetColumnWidth(4));
    EXPECT_DOUBLE_EQ(got.GetRowHeight(3), 30);
    EXPECT_EQ(got.GetMergedRanges(), sheet.GetMergedRanges());
    EXPECT_EQ(back.GetWorksheet(2)->GetText(1, 1), "two");
}

// ---- files we opened: what we did not change stays record for record

struct CEditCase {
    const char* szFile;
    // Counted from 1 among worksheets only; chart sheets in between are skipped, as the test's own
    // counter does.
    int iSheet;  // the worksheet changed
};

class XlsEditTest : public XlsWriteTest, public ::testing::WithParamInterface<CEditCase> {};

// Changes one cell and compares the result at three levels: the records of the workbook stream,
// the other streams of the compound file, and the cells as the reader presents them.
TEST_P(XlsEditTest, EditedFileKeepsItsOtherRecords) {
    const std::string original = tqtest::CorpusFile(GetParam().szFile);
    CWorkbook book;
    CExcelResult r = book.Open(original);
    ASSERT_TRUE(r) << r.szMessage;
    CWorksheet& sheet = *book.GetWorksheet(GetParam().iSheet);
    // The text mixes Latin and Chinese characters, so the edit brings in a string that cannot be
    // stored with 8-bit characters.
    sheet.SetValue(1, 1, CCellValue::Text("changed 改"));
    const std::string path = m_folder.File("edited.xls");
    r = book.SaveAs(path);
    ASSERT_TRUE(r) << r.szMessage;

    const CParsedStream before = ParseStream(WorkbookStream(original));
    const CParsedStream after = ParseStream(WorkbookStream(path));
    ExpectIndexesPointRight(WorkbookStream(path));
    // Since only the rebuilt records are left out, this also shows that the edit added no fonts,
    // formats or other globals.
    EXPECT_EQ(KeptRecords(after.lstGlobals, IsRebuiltGlobal),
              KeptRecords(before.lstGlobals, IsRebuiltGlobal));
    ASSERT_EQ(after.lstSheets.size(), before.lstSheets.size());
    // Sheets are counted in BOUNDSHEET order; worksheet n is the n-th worksheet among them.
    int iWorksheet = 0;
    for (std::size_t i = 0; i < before.lstSheets.size(); ++i) {
        // The first record of a sheet substream is its BOF, whose type field sits at byte 2, after
        // the version. The size checks come first so that an empty substream or a short body is
        // treated as no worksheet instead of being read out of bounds.
        const bool bWorksheet = before.lstSheets[i].size() > 0 && before.lstSheets[i][0].szBody.size() >= 4 &&
                                ReadU16(before.lstSheets[i][0].szBody.data() + 2) == kBofWorksheet;
        if (bWorksheet) ++iWorksheet;
        // The changed sheet may have all records named by IsRebuiltSheetRecord written anew; every
        // other sheet, chart sheets included, may differ only in INDEX.
        if (bWorksheet && iWorksheet == GetParam().iSheet)
            EXPECT_EQ(KeptRecords(after.lstSheets[i], IsRebuiltSheetRecord),
                      KeptRecords(before.lstSheets[i], IsRebuiltSheetRecord))
                << "changed sheet " << i;
        else
            EXPECT_EQ(KeptRecords(after.lstSheets[i], IsIndex), KeptRecords(before.lstSheets[i], IsIndex))
                << "sheet " << i;
    }

    // The other streams of the file come along unchanged.
    std::string bytesBefore, bytesAfter;
    CCompoundFile fileBefore, fileAfter;
    ASSERT_TRUE(ReadWholeFile(original, bytesBefore) && fileBefore.Open(bytesBefore));
    ASSERT_TRUE(ReadWholeFile(path, bytesAfter) && fileAfter.Open(bytesAfter));
    EXPECT_EQ(fileAfter.GetStreamPaths(), fileBefore.GetStreamPaths());
    for (const std::string& name : fileBefore.GetStreamPaths()) {
        std::string a, b;
        fileBefore.ReadStream(name, a);
        fileAfter.ReadStream(name, b);
        // The workbook stream is left out here because the edit changes it; its records were
        // compared above.
        if (name != "Workbook" && name != "WORKBOOK") {
            EXPECT_TRUE(a == b) << name;
        }
    }

    // Every cell reads as before but the one changed.
    CWorkbook source, back;
    // The original is opened again because book already holds the edited cell and cannot serve as
    // the reference.
    ASSERT_TRUE(source.Open(original));
    r = back.Open(path);
    ASSERT_TRUE(r) << r.szMessage;
    ASSERT_EQ(back.GetWorksheetCount(), source.GetWorksheetCount());
    for (int n = 1; n <= source.GetWorksheetCount(); ++n) {
        const CWorksheet& a = *source.GetWorksheet(n);
        const CWorksheet& b = *back.GetWorksheet(n);
        EXPECT_EQ(b.GetName(), a.GetName());
        EXPECT_EQ(b.GetMergedRanges(), a.GetMergedRanges());
        // Taking the larger extent of the two sheets makes a cell that was lost or added at the
        // edge show up as a difference.
        const int iRows = std::max(a.GetLastRow(), b.GetLastRow());
        const int iCols = std::max(a.GetLastColumn(), b.GetLastColumn());
        for (int row = 1; row <= iRows; ++row)
            for (int col = 1; col <= iCols; ++col) {
                if (n == GetParam().iSheet && row == 1 && col == 1) {
                    EXPECT_EQ(b.GetText(row, col), "changed 改");
                    continue;
                }
                // ASSERT stops at the first cell that differs, so one systematic error does not
                // print a message for each cell of the sheet.
                ASSERT_EQ(b.GetText(row, col), a.GetText(row, col))
                    << a.GetName() << " " << row << "," << col;
                ASSERT_EQ(b.GetFormula(row, col), a.GetFormula(row, col))
                    << a.GetName() << " " << row << "," << col;
                ASSERT_EQ(b.GetStyle(row, col), a.GetStyle(row, col))
                    << a.GetName() << " " << row << "," << col;
            }
        for (int col = 1; col <= iCols; ++col) EXPECT_DOUBLE_EQ(b.GetColumnWidth(col), a.GetColumnWidth(col));
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, XlsEditTest,
                         ::testing::Values(CEditCase{"merge_cells.xls", 1}, CEditCase{"xls_formula.xls", 1},
                                           CEditCase{"picture.xls", 1}, CEditCase{"sst_continue.xls", 1},
                                           CEditCase{"xls_cross_sheet_chart.xls", 2},
                                           CEditCase{"issue_271.xls", 1},
                                           CEditCase{"optional_records.xls", 1},
                                           CEditCase{"date_1904.xls", 1}),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in the name of a
                             // parameterised test and requires the names to differ.
                             // "merge_cells.xls" becomes "merge_cells", so two corpus files added
                             // here must differ before their first dot.
                             std::string name = info.param.szFile;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_F(XlsWriteTest, UnchangedFileIsWrittenBackByteForByte) {
    // Texts with formatting runs, a table over CONTINUE records, drawings, a chart sheet, no
    // texts at all: saved without a change, the workbook stream is the one read (streams may
    // carry padding after their last record).
    for (const char* name : {"sst_continue.xls", "picture.xls", "merge_cells.xls", "date.xls",
                             "xls_cross_sheet_chart.xls", "issue_271.xls"}) {
        CWorkbook book;
        ASSERT_TRUE(book.Open(tqtest::CorpusFile(name))) << name;
        const std::string path = m_folder.File(name);
        CExcelResult r = book.SaveAs(path);
        ASSERT_TRUE(r) << name << ": " << r.szMessage;
        const std::string before = WorkbookStream(tqtest::CorpusFile(name)), after = WorkbookStream(path);
        // Has to hold before the next two checks: the saved stream is compared with the start of
        // the original, so it may be shorter but not longer.
        ASSERT_LE(after.size(), before.size()) << name;
        EXPECT_TRUE(before.compare(0, after.size(), after) == 0) << name;
        // Whatever the original has beyond the saved length must be zero bytes. A stream that lost
        // real records at its end would leave other bytes here and fail.
        EXPECT_EQ(before.find_first_not_of('\0', after.size()), std::string::npos) << name;
    }
}

TEST_F(XlsWriteTest, SheetsAddedDeletedAndMovedFollowTheModel) {
    CWorkbook book;
    ASSERT_TRUE(book.Open(tqtest::CorpusFile("any_sheets.xls")));
    const int iSheets = book.GetWorksheetCount();
    ASSERT_GE(iSheets, 2);
    // Name and text are taken before any change, because deleting and adding shift the worksheet
    // numbers.
    const std::string firstName = book.GetWorksheet(1)->GetName();
    const std::string secondText = book.GetWorksheet(2)->GetText(1, 1);
    // The old second sheet becomes number 1 here and number 2 again once the new sheet is put in
    // front, so the total and its number end up as they began.
    ASSERT_TRUE(book.DeleteWorksheet(1));
    CWorksheet& added = book.AddWorksheet(1);
    added.SetValue(1, 1, CCellValue::Text("added"));
    ASSERT_TRUE(book.GetWorksheet(2)->SetName("Renamed"));
    const std::string path = m_folder.File("sheets.xls");
    CExcelResult r = book.SaveAs(path);
    ASSERT_TRUE(r) << r.szMessage;

    CWorkbook back;
    r = back.Open(path);
    ASSERT_TRUE(r) << r.szMessage;
    ASSERT_EQ(back.GetWorksheetCount(), iSheets);
    EXPECT_EQ(back.GetWorksheet(1)->GetText(1, 1), "added");
    EXPECT_EQ(back.GetWorksheet(2)->GetName(), "Renamed");
    EXPECT_EQ(back.GetWorksheet(2)->GetText(1, 1), secondText);
    // The deleted sheet must be gone by name as well, which also means that the added sheet did
    // not take over its name.
    EXPECT_EQ(back.FindWorksheet(firstName), nullptr);
}

TEST_F(XlsWriteTest, ReferencesToOtherSheetsFollowTheSheets) {
    // Sheet1's formulas refer to Sheet2 through the file's sheet reference list: a sheet put in
    // front of them moves the sheets they name.
    CWorkbook source;
    ASSERT_TRUE(source.Open(tqtest::CorpusFile("xls_formula.xls")));
    std::vector<std::pair<CRangeRef, std::string>> formulas;
    const CWorksheet& first = *source.GetWorksheet(1);
    // Collects the formulas that contain '!', the mark of a reference to another sheet; formulas
    // within one sheet would not show whether the references were adjusted.
    for (int row = 1; row <= first.GetLastRow(); ++row)
        for (int col = 1; col <= first.GetLastColumn(); ++col)
            if (first.GetFormula(row, col).find('!') != std::string::npos)
                formulas.push_back({CRangeRef::Cell(row, col), first.GetFormula(row, col)});
    // Without a formula to compare, the final loop would pass without testing anything.
    ASSERT_FALSE(formulas.empty());

    CWorkbook book;
    ASSERT_TRUE(book.Open(tqtest::CorpusFile("xls_formula.xls")));
    // Sheet 1 becomes sheet 2 and the sheets it refers to move up by one as well. The formula text
    // names sheets, not numbers, so it has to read exactly as before.
    book.AddWorksheet(1).SetValue(1, 1, CCellValue::Text("in front"));
    const std::string path = m_folder.File("moved.xls");
    CExcelResult r = book.SaveAs(path);
    ASSERT_TRUE(r) << r.szMessage;
    CWorkbook back;
    r = back.Open(path);
    ASSERT_TRUE(r) << r.szMessage;
    for (const auto& [cell, formula] : formulas)
        EXPECT_EQ(back.GetWorksheet(2)->GetFormula(cell.iFirstRow, cell.iFirstCol), formula)
            << RangeNameOf(cell);
}

TEST_F(XlsWriteTest, Biff5FileIsWrittenAsBiff8) {
    CWorkbook book;
    ASSERT_TRUE(book.Open(tqtest::CorpusFile("biff5_write.xls")));
    const std::string path = m_folder.File("from5.xls");
    CExcelResult r = book.SaveAs(path);
    ASSERT_TRUE(r) << r.szMessage;
    const CParsedStream parsed = ParseStream(WorkbookStream(path));
    ASSERT_FALSE(parsed.lstGlobals.empty());
    // The first record is the BOF, and its first two bytes give the version of the format.
    EXPECT_EQ(ReadU16(parsed.lstGlobals[0].szBody.data()), kBiff8Version);
    CWorkbook back;
    ASSERT_TRUE(back.Open(path));
    // The expected texts come from the workbook that was saved, so this compares what was written
    // with what is read back, cell by cell.
    const CWorksheet& a = *book.GetWorksheet(1);
    const CWorksheet& b = *back.GetWorksheet(1);
    for (int row = 1; row <= a.GetLastRow(); ++row)
        for (int col = 1; col <= a.GetLastColumn(); ++col)
            EXPECT_EQ(b.GetText(row, col), a.GetText(row, col));
}

// ---- shared strings: long texts split over CONTINUE records, and the lookup buckets

TEST_F(XlsWriteTest, LongTextsSplitOverContinueRecords) {
    // A record body holds at most 8,224 bytes, so the first text, at 20,000 bytes, needs three
    // records, and 9,000 characters of 16 bits make 18,000 bytes. The last text is 11,000
    // characters long and mixes Latin and Chinese ones.
    const std::vector<std::string> texts = {
        std::string(20000, 'a'),  // 8-bit, over two records
        [] {
            std::string s;
            for (int i = 0; i < 9000; ++i) s += "中";
            return s;
        }(),                                                  // 16-bit
        std::string(8213, 'b') + "é" + std::string(10, 'c'),  // ends right at a boundary
        [] {
            std::string s(5000, 'x');
            for (int i = 0; i < 3000; ++i) s += "ü字";
            return s;
        }(),
    };
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    for (std::size_t i = 0; i < texts.size(); ++i)
        sheet.SetValue(static_cast<int>(i) + 1, 1, CCellValue::Text(texts[i]));
    // Enough short texts for many lookup buckets.
    for (int i = 0; i < 3000; ++i) sheet.SetValue(i + 1, 2, CCellValue::Text("t" + std::to_string(i)));
    // The pool holds the texts in the order the cells were given them.
    std::vector<std::string> pool = texts;
    // All texts differ, so none is shared between cells and the pool size equals the number of
    // strings in the table: 4 + 3000 = 3004.
    for (int i = 0; i < 3000; ++i) pool.push_back("t" + std::to_string(i));

    // Every record within bounds, and each lookup bucket naming the stream position of its
    // first string and that string's place in its record.
    auto checkTable = [&](const std::string& path) {
        // The lambda sees pool by reference, so the second call checks against the longer list. A
        // failed ASSERT in here leaves only the lambda, and the test itself goes on.
        const std::string stream = WorkbookStream(path);
        const CParsedStream parsed = ParseStream(stream);
        std::size_t iSst = 0, iExtSst = 0;
        for (std::size_t i = 0; i < parsed.lstGlobals.size(); ++i) {
            EXPECT_LE(parsed.lstGlobals[i].szBody.size(), kMaxBiffRecordBody);
            if (parsed.lstGlobals[i].iId == BiffId::kSst) iSst = i;
            if (parsed.lstGlobals[i].iId == BiffId::kExtSst) iExtSst = i;
        }
        // The lookup record must come at least two places after the SST, which leaves room for a
        // CONTINUE between them. If no EXTSST was found, iExtSst is still 0 and the check fails.
        ASSERT_GT(iExtSst, iSst + 1) << "the table needs CONTINUE records";
        // The SST body starts with two counts: all uses of strings in cells, then, at byte 4, the
        // number of different strings.
        EXPECT_EQ(ReadU32(parsed.lstGlobals[iSst].szBody.data() + 4), pool.size());
        const std::string& ext = parsed.lstGlobals[iExtSst].szBody;
        const std::uint16_t iPerBucket = ReadU16(ext.data());
        // With 3004 strings, 3004 / 128 + 1 gives 24 strings for each bucket; with 3504 after the
        // second save it gives 28. The lower limit of 8 matters only for small tables.
        EXPECT_EQ(iPerBucket, std::max<std::size_t>(pool.size() / 128 + 1, 8));
        // After the two bytes for the bucket size, each bucket takes 8 bytes. The number of
        // buckets is rounded up so that a partly filled last one counts: (3004 + 23) / 24 = 126.
        EXPECT_EQ((ext.size() - 2) / 8, (pool.size() + iPerBucket - 1) / iPerBucket);
        for (std::size_t b = 0; 2 + 8 * b + 8 <= ext.size(); ++b) {
            const std::uint32_t iPos = ReadU32(ext.data() + 2 + 8 * b);
            const std::uint16_t iInRecord = ReadU16(ext.data() + 6 + 8 * b);
            // Bucket b starts with string number b * iPerBucket. With 24 in a bucket, bucket 1
            // starts at pool[24], which is "t20", because the four long texts come first.
            const std::string& want = pool[b * iPerBucket];
            std::size_t iUnits = 0;  // UTF-16 units: one per character, two beyond U+FFFF
            // Counts the lead bytes of the UTF-8 text and skips continuation bytes. A lead byte
            // from 0xF0 on starts a four-byte character, which needs a surrogate pair and so
            // counts twice; "é" is two bytes but one unit.
            for (unsigned char c : want) iUnits += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
            // Three bytes are the string's header: two for its length in units and one for its
            // flags.
            ASSERT_LE(iPos + 3, stream.size());
            EXPECT_EQ(ReadU16(stream.data() + iPos), iUnits) << "bucket " << b;
            // Raw bytes can be compared only for short ASCII texts stored with 8-bit characters
            // and no extras, which is what a flag byte of 0 says. Units equal to bytes means
            // ASCII, and the size limit skips long texts that are split over records.
            if (iUnits == want.size() && want.size() < 100 && stream[iPos + 2] == 0) {
                EXPECT_TRUE(stream.compare(iPos + 3, want.size(), want) == 0) << "bucket " << b;
            }
            // The offset counts from the start of the record's header, so stepping back by it from
            // the string must land on the id of an SST or CONTINUE record.
            const std::uint16_t iId = ReadU16(stream.data() + iPos - iInRecord);
            EXPECT_TRUE(iId == BiffId::kSst || iId == BiffId::kContinue) << "bucket " << b;
        }
    };
    const std::string path = m_folder.File("long.xls");
    CExcelResult r = book.SaveAs(path);
    ASSERT_TRUE(r) << r.szMessage;
    checkTable(path);

    // Saved again after new texts: the file's table is copied, the new texts follow it.
    CWorkbook back;
    r = back.Open(path);
    ASSERT_TRUE(r) << r.szMessage;
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(back.GetWorksheet(1)->GetText(static_cast<int>(i) + 1, 1), texts[i]);
    EXPECT_EQ(back.GetWorksheet(1)->GetText(3000, 2), "t2999");
    for (int i = 0; i < 500; ++i) {
        // Odd numbers give a text of plain Latin letters, even ones start with a Chinese
        // character, so the appended part switches between 8-bit and 16-bit strings. Each text
        // also goes into pool, since checkTable expects the new ones behind the old.
        pool.push_back(i % 2 ? "new " + std::to_string(i) : "新 " + std::to_string(i));
        back.GetWorksheet(1)->SetValue(i + 1, 3, CCellValue::Text(pool.back()));
    }
    const std::string again = m_folder.File("again.xls");
    r = back.SaveAs(again);
    ASSERT_TRUE(r) << r.szMessage;
    checkTable(again);
    // ...copied: the records of the first table come back unchanged after the two counts.
    auto tableRecords = [](const std::string& file) {
        std::vector<std::string> bodies;
        for (const CRecord& r : ParseStream(WorkbookStream(file)).lstGlobals) {
            if (r.iId == BiffId::kSst)
                bodies.push_back(r.szBody.substr(8));
            else if (r.iId == BiffId::kContinue && !bodies.empty())
                bodies.push_back(r.szBody);
        }
        return bodies;
    };
    const std::vector<std::string> first = tableRecords(path), second = tableRecords(again);
    // Also guards the next line: std::equal reads as many elements from second as first has, and
    // must not run past its end.
    ASSERT_GT(second.size(), first.size());
    // Even the last record of the first table must match, so the new texts start in a record of
    // their own instead of filling up that one.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin()));
    CWorkbook third;
    r = third.Open(again);
    ASSERT_TRUE(r) << r.szMessage;
    EXPECT_EQ(third.GetWorksheet(1)->GetText(2, 1), texts[1]);
    // Row 500 was given i = 499, an odd number and so "new 499"; row 499 was given i = 498, an
    // even one.
    EXPECT_EQ(third.GetWorksheet(1)->GetText(500, 3), "new 499");
    EXPECT_EQ(third.GetWorksheet(1)->GetText(499, 3), "新 498");
}

// ---- what a .xls file cannot hold is refused, not cut off

TEST_F(XlsWriteTest, RefusesWhatTheFormatCannotHold) {
    // The lambdas capture nothing, so they convert to the plain function pointer in fill.
    // szMessagePart is the piece of the message that tells the user which limit or cell stopped
    // the save.
    struct CCase {
        const char* szWhat;
        void (*fill)(CWorksheet&);
        const char* szMessagePart;
    };
    const CCase cases[] = {
        {"row", [](CWorksheet& s) { s.SetValue(65537, 1, CCellValue::Number(1)); }, "row 65,536"},
        {"column", [](CWorksheet& s) { s.SetValue(1, 257, CCellValue::Number(1)); }, "column IV"},
        {"text", [](CWorksheet& s) { s.SetValue(1, 1, CCellValue::Text(std::string(40000, 'z'))); },
         "32,767"},
        {"formula", [](CWorksheet& s) { s.SetFormula(3, 2, "=NOSUCHFUNCTION(1)"); }, "Sheet1!B3"},
        {"formats",
         [](CWorksheet& s) {
             // Each row gets a font size of its own, from 6.00 to 46.99, so the sheet has 4,100
             // different looks, more than the format has room for.
             for (int i = 0; i < 4100; ++i) {
                 CStyleChange change;
                 change.dFontSize = 6 + i * 0.01;
                 s.ApplyStyle(CRangeRef::Cell(i + 1, 1), change);
             }
         },
         "cell formats"},
    };
    for (const CCase& c : cases) {
        // A new workbook for each case keeps one refusal from hiding another.
        CWorkbook book;
        c.fill(*book.GetWorksheet(1));
        const std::string path = m_folder.File(std::string(c.szWhat) + ".xls");
        CExcelResult r = book.SaveAs(path);
        EXPECT_FALSE(r) << c.szWhat;
        EXPECT_NE(r.szMessage.find(c.szMessagePart), std::string::npos) << c.szWhat << ": " << r.szMessage;
        // A refused save must leave no file behind, not even a partial one.
        EXPECT_FALSE(FileExists(path)) << c.szWhat;
    }
}

// ---- the palette

TEST(XlsPaletteTest, ColoursFindTheirSlots) {
    // The 56 colours of the palette have the indexes 8 to 63, so slot i is entry i - 8 of this
    // array and of Colours().
    const std::array<std::int32_t, 56> defaults = DefaultBiffPalette();
    {  // An equal colour is reused; nothing changes.
        CXlsPalette palette;
        EXPECT_EQ(palette.IndexOf(0xFF0000), 10);
        // Written as 8 + 39 to show the shift: entry 39 of the defaults has index 47.
        EXPECT_EQ(palette.IndexOf(0xFFCC99), 8 + 39);
        EXPECT_FALSE(palette.IsChanged());
    }
    {  // A new colour takes a free slot, once.
        CXlsPalette palette;
        // Which free slot is taken is left open; only the range of valid indexes is checked.
        const int i = palette.IndexOf(0x123456);
        ASSERT_GE(i, 8);
        ASSERT_LT(i, 64);
        EXPECT_EQ(palette.Colours()[i - 8], 0x123456);
        EXPECT_TRUE(palette.IsChanged());
        EXPECT_EQ(palette.IndexOf(0x123456), i);
    }
    {  // A slot in use is never given another colour: the one free slot left is taken.
        CXlsPalette palette;
        // Marking every slot but 20 leaves a single possible answer, so the index can be checked
        // exactly.
        for (int i = 8; i < 64; ++i)
            if (i != 20) palette.MarkUsed(i);
        EXPECT_EQ(palette.IndexOf(0x123456), 20);
        for (int i = 8; i < 64; ++i)
            if (i != 20) {
                EXPECT_EQ(palette.Colours()[i - 8], defaults[i - 8]) << i;
            }
    }
    {  // Every slot in use: the nearest colour serves and the palette stays as it was.
        CXlsPalette palette;
        for (int i = 8; i < 64; ++i) palette.MarkUsed(i);
        // 0xFE0101 is one step away from red in each channel, so the nearest slot is beyond doubt;
        // the next colour is one step from navy in two channels.
        EXPECT_EQ(palette.IndexOf(0xFE0101), 10);      // red
        EXPECT_EQ(palette.IndexOf(0x010180), 8 + 10);  // navy
        EXPECT_FALSE(palette.IsChanged());
        EXPECT_EQ(palette.Colours(), defaults);
    }
    {  // Slots taken by new colours count as used: 60 new colours fill the palette, the rest
        // map to the nearest, and no slot is given two colours.
        CXlsPalette palette;
        // Maps each slot to the new colour it received exactly.
        std::map<int, std::int32_t> given;
        for (int k = 0; k < 60; ++k) {
            // The steps never carry from one channel into the next: k = 0 gives 0x010204 and k =
            // 59 gives 0x3C78B5. So all 60 colours differ, and as there are 56 slots, at least
            // four of them have to share the nearest one.
            const std::int32_t colour = 0x010203 * (k + 1) + 0x000001;
            const int i = palette.IndexOf(colour);
            const std::int32_t now = palette.Colours()[i - 8];
            // Only an exact match means the colour has a slot; otherwise the index is that of the
            // nearest colour and nothing is recorded.
            if (now == colour) {
                EXPECT_EQ(given.count(i), 0u) << "slot " << i << " recoloured";
                given[i] = colour;
            }
        }
        // Looks at the slots again after the last request, which catches one that was recoloured
        // later in the loop.
        for (const auto& [i, colour] : given) EXPECT_EQ(palette.Colours()[i - 8], colour);
    }
}

TEST_F(XlsWriteTest, NewFillColourLeavesTheFileColoursAlone) {
    const std::string original = tqtest::CorpusFile("optional_records.xls");
    CWorkbook book;
    ASSERT_TRUE(book.Open(original));
    CWorksheet& sheet = *book.GetWorksheet(1);
    CStyleChange change;
    // The last check needs this exact value back, so a near match from the file's palette would
    // not pass.
    change.iFillColour = 0x2B5C8A;
    sheet.ApplyStyle(ParseRange("A2"), change);
    const std::string path = m_folder.File("coloured.xls");
    CExcelResult r = book.SaveAs(path);
    ASSERT_TRUE(r) << r.szMessage;

    CWorkbook source, back;
    ASSERT_TRUE(source.Open(original));
    ASSERT_TRUE(back.Open(path));
    const CWorksheet& a = *source.GetWorksheet(1);
    const CWorksheet& b = *back.GetWorksheet(1);
    for (int row = 1; row <= a.GetLastRow(); ++row)
        for (int col = 1; col <= a.GetLastColumn(); ++col) {
            // A2 is the cell that was filled; it is checked on its own after the loop.
            if (row == 2 && col == 1) continue;
            // Cells refer to colours by slot, so recolouring a slot in use would change the fill
            // of cells nobody touched; this comparison with the original shows it.
            ASSERT_EQ(b.GetStyle(row, col).iFillColour, a.GetStyle(row, col).iFillColour)
                << row << "," << col;
        }
    // The file's palette has free slots: the colour is exact.
    EXPECT_EQ(b.GetStyle(2, 1).iFillColour, 0x2B5C8A);
}

TEST_F(XlsWriteTest, NewFillKeepsTheCellsFontLook) {
    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    sheet.SetValue(1, 1, CCellValue::Text("marked"));
    CStyleChange red;
    red.iFontColour = 0xFF0000;
    sheet.ApplyStyle(ParseRange("A1"), red);
    const std::string first = m_folder.File("red.xls");
    ASSERT_TRUE(book.SaveAs(first));

    // The second change is made on the workbook read back from the file, so the red font has to
    // survive being read and written again, not just stay in memory.
    CWorkbook again;
    ASSERT_TRUE(again.Open(first));
    CStyleChange fill;
    // Only the fill is set; the font colour is left out of the change and must come from the
    // cell's existing look.
    fill.iFillColour = 0xFFFF00;
    again.GetWorksheet(1)->ApplyStyle(ParseRange("A1"), fill);
    const std::string second = m_folder.File("red-filled.xls");
    ASSERT_TRUE(again.SaveAs(second));

    CWorkbook back;
    ASSERT_TRUE(back.Open(second));
    const CCellStyle style = back.GetWorksheet(1)->GetStyle(1, 1);
    EXPECT_EQ(style.iFontColour, 0xFF0000);
    EXPECT_EQ(style.iFillColour, 0xFFFF00);
}

}  // namespace
