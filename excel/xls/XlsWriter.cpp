/*
 * Turns a workbook model into the bytes of a .xls file: a BIFF8 record stream set inside a
 * compound file and then written to disk. Write calls BuildFile, which calls BuildStream, which
 * runs one writer object over the book. Run settles sheet order, limits, names and styles before
 * the first record goes out, since early records hold numbers that later ones depend on. A new
 * workbook gets generated globals and sheets, while one read from a BIFF8 file has its kept
 * records copied around the rebuilt ones. Positions not known when a record is written are patched
 * in later. The methods share one output buffer and scratch members such as the token buffer and
 * the pending string, so the order of their calls matters.
 */
#include "excel/xls/XlsWriter.h"

#include "platform/AsciiCase.h"
#include "excel/xls/biff/BiffFormula.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xls/biff/BiffTokens.h"
#include "excel/xls/biff/BiffWriter.h"
#include "excel/xls/cfb/CompoundFile.h"
#include "excel/model/FormulaReferences.h"
#include "excel/model/SheetRules.h"
#include "excel/xls/RichTextRuns.h"
#include "excel/xls/SheetSettingsBiff.h"
#include "excel/model/StringPool.h"
#include "excel/model/StyleTable.h"
#include "excel/Workbook.h"
#include "excel/model/CarriedAttributes.h"
#include "excel/xls/XlsComments.h"
#include "excel/xml/XmlScanner.h"
#include "platform/Path.h"
#include "platform/WriteError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// ROW records go out in blocks of at most this many, each followed by the cells of those rows and
// closed by one DBCELL. WriteIndex and WriteCellTable must count blocks alike, or the INDEX slots
// and the DBCELL records no longer match.
constexpr std::size_t kRowsPerBlock = 32;
// Rows and columns are numbered from 1 in the model and from 0 in the file, so the highest row
// 65536 is stored as 65535 and just fits 16 bits.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
// With 8 bytes a range and a 2-byte count, 1026 ranges make a body of 8210 bytes, which stays
// within the 8224 bytes a BIFF8 record may hold.
constexpr std::size_t kMergesPerRecord = 1026;
// The XF of cells, rows and columns that have no format of their own, and the fallback where a
// style number has no entry in m_lstXfOf.
constexpr std::uint16_t kDefaultCellXf = 15;
// The largest std::size_t, which no index into a record list reaches, so a comparison such as i ==
// places.iLastXf stays false when the file has no such record.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Records only a new workbook's globals have, not read by the engine.
constexpr std::uint16_t kInterfaceHdr = 0x00E1;
constexpr std::uint16_t kMms = 0x00C1;
constexpr std::uint16_t kInterfaceEnd = 0x00E2;
constexpr std::uint16_t kPlv = 0x088B;
constexpr std::uint16_t kScl = 0x00A0;
constexpr std::uint16_t kAddInTab = 0xFFFE;  // an EXTERNSHEET entry of the add-in SUPBOOK

// Records of a worksheet that say how it is shown; merged ranges follow them.
constexpr std::uint16_t kViewRecords[] = {BiffId::kWindow2, kPlv, kScl, BiffId::kPane, BiffId::kSelection};

// The error codes of the model as the file numbers them.
struct CErrorCode {
    std::string_view szCode;
    std::uint8_t iBiff;
};
constexpr CErrorCode kErrorCodes[] = {
    {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
    {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A},
};

// Goes through the text of the error, so the table above does not depend on how the model numbers
// its errors. A text the table does not hold becomes 0x2A, #N/A.
std::uint8_t BiffErrorOf(std::uint32_t iModelError) {
    std::string_view code = ErrorCodeAt(static_cast<int>(iModelError));
    for (const CErrorCode& e : kErrorCodes)
        if (e.szCode == code) return e.iBiff;
    return 0x2A;
}

// The exact RK form of a number when it has one: a 30-bit integer, or a double whose low 34
// bits are zero, each possibly scaled by 100.
bool EncodeRk(double d, std::uint32_t& iRk) {
    // Infinities must be turned away here: the low 34 bits of an infinity are zero, so the bit
    // test at the end would otherwise accept it.
    if (!std::isfinite(d)) return false;
    // An RK integer is signed and has 30 bits, so it runs from -2^29 to 2^29 - 1; hence the closed
    // lower and open upper bound in the tests below.
    constexpr double kLimit = 536870912.0;  // 2^29
    // False for negative zero alone. As an integer it would lose its sign, so it goes on to the
    // bit test, which stores it as 0x80000000.
    if (!std::signbit(d) || d != 0) {
        if (d >= -kLimit && d < kLimit && d == std::floor(d)) {
            // The integer fills the upper 30 bits, bit 1 says it is an integer and bit 0 that it
            // is scaled by 100. The number 5 becomes (5 << 2) | 2 = 22.
            iRk = (static_cast<std::uint32_t>(static_cast<std::int32_t>(d)) << 2) | 2u;
            return true;
        }
        // Numbers with up to two decimals fit as an integer of hundredths: 1.5 gives 150, stored
        // as (150 << 2) | 3 = 603.
        double dHundred = d * 100;
        if (dHundred >= -kLimit && dHundred < kLimit && dHundred == std::floor(dHundred)) {
            auto i = static_cast<std::int32_t>(dHundred);
            // The product may have been rounded to a whole number, so the division a reader will
            // do is tried here. Unless it gives back the same double, the cell would be read as a
            // slightly different number.
            if (static_cast<double>(i) / 100 == d) {
                iRk = (static_cast<std::uint32_t>(i) << 2) | 3u;
                return true;
            }
        }
    }
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // The upper half of the double becomes the RK value, and its two lowest bits double as the
    // flags, so they must be zero too; that is why 34 bits are tested and not 32. The number 2^30,
    // too large for the integer forms, has the bits 0x41D0000000000000 and is stored as
    // 0x41D00000.
    if ((bits & ((std::uint64_t(1) << 34) - 1)) == 0) {
        iRk = static_cast<std::uint32_t>(bits >> 32);
        return true;
    }
    // The caller then writes a NUMBER record with the full 8-byte double.
    return false;
}

// Where the new style records go among the kept globals: after the last font, format (or
// font) and XF, and the palette after the styles (else the XFs) unless the file had one.
struct CStylePlaces {
    // These are indexes into the list of globals, not positions in the stream; kNone means the
    // file has no such record. iPalette is the file's own PALETTE, which a changed palette
    // replaces where it stands.
    std::size_t iLastFont = kNone, iLastFormat = kNone, iLastXf = kNone, iPaletteAfter = kNone,
                iPalette = kNone;
};

// One pass in which a later record of a kind overwrites an earlier one, so the last of each kind
// remains.
CStylePlaces FindStylePlaces(const std::vector<CBiffRecordRef>& lstGlobals) {
    CStylePlaces places;
    std::size_t iLastStyle = kNone;
    for (std::size_t i = 0; i < lstGlobals.size(); ++i) {
        switch (lstGlobals[i].iId) {
            case BiffId::kFont:
                places.iLastFont = i;
                break;
            case BiffId::kFormat:
                places.iLastFormat = i;
                break;
            case BiffId::kXf:
                places.iLastXf = i;
                break;
            case BiffId::kStyle:
                iLastStyle = i;
                break;
            case BiffId::kPalette:
                places.iPalette = i;
                break;
            default:
                break;
        }
    }
    // With no FORMAT record in the file, both places name the last FONT. WriteFileGlobals then
    // puts fonts before formats there, which keeps the order of FONT, FORMAT and XF.
    if (places.iLastFormat == kNone) places.iLastFormat = places.iLastFont;
    places.iPaletteAfter = iLastStyle != kNone ? iLastStyle : places.iLastXf;
    return places;
}

bool IsOneOf(std::uint16_t iId, const std::uint16_t* begin, const std::uint16_t* end) {
    return std::find(begin, end, iId) != end;
}

// Used in failure messages, so the sheet name is not quoted: row 5, column 3 of Sheet1 reads
// Sheet1!C5.
std::string CellNameOf(const CWorksheet& sheet, int iRow, int iCol) {
    return sheet.GetName() + "!" + ColumnNameOf(iCol) + std::to_string(iRow);
}

// The range of an array formula (its .xlsx attributes t="array" ref="D1:D3"), empty for any
// other formula; a missing range is the formula's own cell. (A template only to name the
// model's formula type.)
template <class Formula>
CRangeRef ArrayRangeOf(const Formula& f, int iRow, int iCol) {
    CRangeRef range;
    // A cheap test that spares formulas without the word the parsing below. A hit proves nothing
    // yet, since the word may stand in another attribute, so the value of t still decides.
    if (f.szAttributes.find("array") == std::string::npos) return range;
    std::string_view rest = f.szAttributes, name, value;
    bool bArray = false;
    while (CXmlScanner::NextAttribute(rest, name, value)) {
        if (name == "t") bArray = value == "array";
        if (name == "ref") ParseRangeName(value, range);
    }
    if (!bArray) return {};
    // A range that starts at another cell is replaced as well: ref="D1:D3" on a formula in D2
    // gives D2 alone. A range returned from here thus starts at the formula's own cell, which
    // WriteArrayFormula relies on when it makes that cell point at the range's first one.
    if (range.IsEmpty() || range.iFirstRow != iRow || range.iFirstCol != iCol)
        range = CRangeRef::Cell(iRow, iCol);
    return range;
}

}  // namespace

// m_pSource is set only for a BIFF8 source, and the other methods take null to mean that a new
// workbook is written. The writer keeps references to the book and the output string, so both must
// outlive it.
CXlsWriter::CXlsWriter(const CWorkbook& book, std::string& out)
    : m_book(book), m_out(out), m_styles(*book.m_pStyles) {
    // A BIFF5 file read is written anew: its records are not BIFF8 records.
    if (book.m_pXlsSource && book.m_pXlsSource->iBiffVersion == 8) m_pSource = book.m_pXlsSource.get();
}

// The complete file is built in memory first, so a workbook that cannot be stored as .xls fails
// before the path is touched.
CExcelResult CXlsWriter::Write(const CWorkbook& book, const std::string& szPath) {
    std::string bytes;
    CExcelResult r = BuildFile(book, bytes);
    if (!r) return r;
    if (!WriteFileAtomically(szPath, bytes))
        return CExcelResult::Failure("The workbook could not be written to " + szPath + ": " +
                                     LastWriteErrorText() + ".");
    return CExcelResult::Success();
}

// A workbook that came from a file starts from that file's container, so streams other than the
// workbook's go along into the new file. This method asks the book for its source and not
// m_pSource, because a BIFF5 source, which the writer otherwise ignores, still supplies the
// container.
CExcelResult CXlsWriter::BuildFile(const CWorkbook& book, std::string& szBytes) {
    std::string stream;
    CExcelResult r = BuildStream(book, stream);
    if (!r) return r;
    const CXlsSource* source = book.m_pXlsSource.get();
    CCompoundFile file;
    std::string szStreamPath = "Workbook";
    if (source && source->iBiffVersion == 8) {
        file = source->container;
        // Writing back under the path the stream was read from replaces the old stream and leaves
        // no second one beside it.
        szStreamPath = source->szStreamPath;
    } else if (source) {
        // A BIFF5 file keeps its other streams; its old "Book" stream gives way to "Workbook".
        file = source->container;
        // The names are compared without regard to case: a stream already called "WORKBOOK" is not
        // removed, as the write below uses that same name.
        if (!source->szStreamPath.empty() && LowerAscii(source->szStreamPath) != "workbook")
            file.Remove(source->szStreamPath);
    } else {
        // The class id of an Excel workbook, by which programs recognise the file's kind.
        file.SetClassId("", {0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x46});
    }
    // The stream is moved into the container and must not be used after this. Save runs only when
    // that worked, and r carries the first failure out.
    r = file.WriteStream(szStreamPath, std::move(stream));
    if (r) r = file.Save(szBytes);
    return r;
}

// The output is cleared because BOUNDSHEET and INDEX hold positions counted from the start of the
// stream; bytes left over from before would shift them. After a failure szStream may hold a
// partial stream, which BuildFile discards.
CExcelResult CXlsWriter::BuildStream(const CWorkbook& book, std::string& szStream) {
    szStream.clear();
    CXlsWriter writer(book, szStream);
    return writer.Run();
}

// The one place that decides between writing a sheet's cells from the model and copying its bytes.
// The limit check, the search for used formats and the size estimate ask here too, so they cover
// the same sheets as the writing loop. A slot without a model sheet, such as a chart, answers
// false.
bool CXlsWriter::WritesCells(const CSheetSlot& slot) const {
    // Kept formulas whose names get new numbers are written again.
    return slot.pSheet && (!slot.pSource || slot.pSheet->IsChanged() || m_bRenumberNames);
}

// The order of the steps is fixed. PlanSheets comes first since the others walk m_lstSlots, and
// PrepareStyles must be finished before the globals, which hold the FONT, XF and PALETTE records.
// The globals precede the sheets and record where each sheet's start position is to be patched in.
// The first failure ends the run.
CExcelResult CXlsWriter::Run() {
    PlanSheets();
    CExcelResult r = CheckLimits();
    if (!r) return r;
    r = PlanNames();
    if (!r) return r;
    r = PrepareStyles();
    if (!r) return r;
    // The rule records are built now although WriteNewSheet writes them much later: they are given
    // the palette, and its PALETTE record goes out with the globals, before the first sheet.
    // Sheets that come from the file get no entry here.
    for (const CSheetSlot& slot : m_lstSlots)
        if (slot.pSheet && !slot.pSource)
            m_mapRuleRecords[slot.pSheet] = CSheetRules::XlsRecords(*slot.pSheet, m_styles.Palette());

    // One buffer for the whole stream: about 14 bytes a cell, plus the texts.
    std::size_t iCells = 0;
    // Each row counts as two cells more, 30 bytes at the 15 reserved per cell, which covers its
    // 20-byte ROW record and its share of the DBCELL.
    for (const CSheetSlot& slot : m_lstSlots)
        if (WritesCells(slot))
            for (const CWorksheet::CRow& row : slot.pSheet->m_lstRows) iCells += row.lstCells.size() + 2;
    // UTF-16 needs at most two bytes for each byte of UTF-8, hence twice the text bytes, with 4
    // more per string for its length and flags. The whole source stream is added because its
    // sheets and globals may be copied. This only reserves memory, so a wrong estimate costs time
    // and not correctness.
    m_out.reserve(iCells * 15 + m_book.m_pStrings->ArenaBytes() * 2 +
                  std::size_t{m_book.m_pStrings->Count()} * 4 + (m_pSource ? m_pSource->szStream.size() : 0) +
                  65536);
    CBiffWriter writer(m_out);
    // m_pWriter points at a local object, so the writing methods may be called only while Run is
    // active.
    m_pWriter = &writer;

    if (m_pSource) {
        // Must come before the globals: rewriting a moved EXTERNSHEET needs m_iSelfSupBook, and
        // compiled formulas look up their sheets in the list filled here.
        ReadExternSheets();
        r = WriteFileGlobals();
    } else {
        r = WriteNewGlobals();
    }
    if (!r) return r;

    for (std::size_t i = 0; i < m_lstSlots.size(); ++i) {
        const CSheetSlot& slot = m_lstSlots[i];
        // WriteBoundSheets noted one patch place per slot in slot order, so index i fits both
        // lists. The current position is where this sheet's BOF is about to go.
        writer.PatchU32(m_lstBoundSheetAt[i], writer.Position());
        // A slot without a source always has a model sheet, since charts and macro sheets get
        // their slots from the file's own list; pSheet can therefore be used without a test.
        if (!slot.pSource)
            r = WriteNewSheet(*slot.pSheet);
        else if (WritesCells(slot))
            r = WriteChangedSheet(*slot.pSheet, *slot.pSource);
        else
            r = CopySheet(*slot.pSource);
        if (!r) return r;
        // Both ways of writing a sheet from the file leave its comment records as they were, so
        // edited comments are reported here. New sheets deal with theirs in WriteComments.
        if (slot.pSource && slot.pSheet && slot.pSheet->m_comments.IsChanged())
            WarnNotCarried("Edits to the comments of worksheet \"" + slot.pSheet->GetName() +
                           "\" are not saved (it has comments on " +
                           DescribeCommentCells(slot.pSheet->m_comments) +
                           " now); the file keeps the comments it had.");
    }
    // Behind the 4-byte record header, the SST starts with the number of text cells in the whole
    // workbook. The table lies in the globals, before the sheets, so the count is known only now
    // that WriteValueCell and CopySheet have added up their cells.
    if (m_bSstWritten) writer.PatchU32(m_iSstAt + 4, m_iStringRefs);
    return CExcelResult::Success();
}

// Fixes the order of the sheets in the new file; the slot number becomes the tab number. Deleted
// worksheets get no slot, and worksheets follow the order of the model.
void CXlsWriter::PlanSheets() {
    m_lstSlots.clear();
    if (!m_pSource) {
        // Without source records each sheet counts as new. This also covers a book read from
        // BIFF5, whose sheets are written entirely from the model.
        for (const auto& sheet : m_book.m_lstSheets) m_lstSlots.push_back({sheet.get(), nullptr, 0});
        return;
    }
    // Sheets that are no worksheets (charts, macro sheets) stay after the worksheet they
    // followed in the file; when that one was deleted, after the one before it.
    const auto& sources = m_pSource->lstSheets;
    // A worksheet's sheet of the file, by the place the reader noted (a sheet added since has
    // none, even where it took the memory of a deleted one).
    auto sourceOf = [&](const CWorksheet* sheet) -> std::size_t {
        const int i = sheet->m_iSourcePosition;
        return i >= 0 && static_cast<std::size_t>(i) < sources.size() && sources[i].pSheet == sheet
                   ? static_cast<std::size_t>(i)
                   : kNone;
    };
    // An entry stays null for a deleted worksheet and for a sheet that is no worksheet, so the
    // search below passes over both.
    std::vector<const CWorksheet*> lstKeptSheet(sources.size(), nullptr);  // by the file's order
    for (const auto& sheet : m_book.m_lstSheets)
        if (std::size_t i = sourceOf(sheet.get()); i != kNone) lstKeptSheet[i] = sheet.get();
    // For a file with A, Chart1, B and Chart2 whose sheet B was deleted, the search back from
    // Chart2 passes B and Chart1 and stops at A. Chart2 then follows Chart1 after A. A set pSheet
    // marks a worksheet, even one deleted since, and such entries are skipped.
    auto othersAfter = [&](const CWorksheet* after) {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (sources[i].pSheet) continue;
            const CWorksheet* previous = nullptr;
            for (std::size_t k = i; k-- > 0 && !previous;) previous = lstKeptSheet[k];
            if (previous == after) m_lstSlots.push_back({nullptr, &sources[i], i});
        }
    };
    // The sheets with no surviving worksheet before them come first.
    othersAfter(nullptr);
    for (const auto& sheet : m_book.m_lstSheets) {
        std::size_t i = sourceOf(sheet.get());
        // An iSourceIndex of 0 also stands for no source, so it has a meaning only where pSource
        // is set.
        m_lstSlots.push_back({sheet.get(), i == kNone ? nullptr : &sources[i], i == kNone ? 0 : i});
        othersAfter(sheet.get());
    }
}

CExcelResult CXlsWriter::CheckLimits() const {
    for (const CSheetSlot& slot : m_lstSlots) {
        // Sheets that are copied as bytes came from a .xls file and need no check.
        if (!WritesCells(slot)) continue;
        const CWorksheet& sheet = *slot.pSheet;
        bool bBeyond = false;
        for (const CWorksheet::CRow& row : sheet.m_lstRows) {
            // The same rows that WriteIndex leaves out: nothing is written for them, so one beyond
            // the limit must not make the save fail.
            if (row.lstCells.empty() && row.dHeight <= 0 && row.szAttributes.empty()) continue;
            // The cells of a row are in column order, so looking at the last one is enough.
            bBeyond = bBeyond || row.iRow > kMaxRows ||
                      (!row.lstCells.empty() && row.lstCells.back().iCol > kMaxColumns);
        }
        for (const CRangeRef& m : sheet.m_lstMerged)
            bBeyond = bBeyond || m.iLastRow > kMaxRows || m.iLastCol > kMaxColumns;
        if (bBeyond)
            return CExcelResult::Failure("The worksheet \"" + sheet.GetName() +
                                         "\" has cells beyond row 65,536 or column IV, which a .xls file "
                                         "cannot hold; save the workbook as .xlsx instead.");
    }
    return CExcelResult::Success();
}

// Decides which XF number each model format gets and leaves the answer in m_lstXfOf, which the
// row, column and cell writers read. Formats that nothing uses get no XF, which spares room under
// the file's limit. Fonts, formats and colours have to be added here or earlier, as the globals
// write these records before the first cell.
CExcelResult CXlsWriter::PrepareStyles() {
    const std::uint32_t iFormats = m_book.m_pStyles->FormatCount();
    // One entry more than there are formats, so that marking format 0 below also works for a book
    // that has none.
    std::vector<bool> lstUsed(iFormats + 1, false);
    // Only sheets written from the model count. Copied sheets refer to the file's own XFs, and
    // those stay in place with their numbers.
    for (const CSheetSlot& slot : m_lstSlots) {
        if (!WritesCells(slot)) continue;
        for (const CWorksheet::CRow& row : slot.pSheet->m_lstRows) {
            for (const CWorksheet::CCell& cell : row.lstCells)
                if (cell.iStyle < iFormats) lstUsed[cell.iStyle] = true;
            // Rows and columns can name a format that no cell uses. Both keep it in their carried
            // attributes, a row as "s" and a column as "style", with -1 for none.
            if (!row.szAttributes.empty()) {
                int iStyle = CarriedAttributeInt(row.szAttributes, "s", -1);
                if (iStyle >= 0 && static_cast<std::uint32_t>(iStyle) < iFormats) lstUsed[iStyle] = true;
            }
        }
        for (const auto& [iCol, col] : slot.pSheet->m_mapColumns) {
            int iStyle = CarriedAttributeInt(col.szAttributes, "style", -1);
            if (iStyle >= 0 && static_cast<std::uint32_t>(iStyle) < iFormats) lstUsed[iStyle] = true;
        }
    }
    // Until a format gets an XF of its own it maps to the default one, and unused formats stay
    // that way.
    m_lstXfOf.assign(iFormats, kDefaultCellXf);
    std::uint32_t iFirstNew = 0;
    if (m_pSource) {
        m_styles.StartFromFile(*m_pSource);
        // The file's own XFs keep their numbers; formats added since get XFs after them.
        iFirstNew = std::min(m_pSource->iXfCount, iFormats);
        // Model format i is XF record i of the file. With 21 XFs in the file and 24 formats in the
        // model, formats 0 to 20 keep their numbers and 21 to 23 get new XFs if they are used.
        for (std::uint32_t i = 0; i < iFirstNew; ++i) m_lstXfOf[i] = static_cast<std::uint16_t>(i);
    } else {
        m_styles.StartNew();
        lstUsed[0] = true;  // XF 15, the format of cells without one
    }
    for (std::uint32_t i = iFirstNew; i < iFormats; ++i) {
        if (!lstUsed[i]) continue;
        int iXf = m_styles.AddCellXf(i);
        if (iXf < 0)
            return CExcelResult::Failure("The workbook uses more cell formats than a .xls file can hold (" +
                                         std::to_string(kMaxXfCount) + "); save it as .xlsx instead.");
        m_lstXfOf[i] = static_cast<std::uint16_t>(iXf);
    }
    // Rich texts' fonts join the FONT records before those are written.
    m_mapTextRuns = CollectTextRuns(*m_book.m_pStrings, m_pSource ? m_pSource->iSstCount : 0,
                                    *m_book.m_pStyles, m_styles);
    // Tab colours written here get a palette slot of their own where one is free: readers
    // that know only the palette index then show the exact colour too.
    for (const CSheetSlot& slot : m_lstSlots)
        if (slot.pSheet && (!slot.pSource || slot.pSheet->m_bSettingsChanged) &&
            slot.pSheet->m_settings.tabColour.iRgb >= 0)
            m_styles.Palette().IndexOf(slot.pSheet->m_settings.tabColour.iRgb);
    return CExcelResult::Success();
}

// PutHeader takes the length of the body in advance, so the fields put after it must add up to it:
// here four of 2 bytes and two of 4, together 16. A mismatch would make a reader take the next
// record's header from the wrong place. The same holds for the other records written with
// PutHeader.
void CXlsWriter::WriteBof(std::uint16_t iType) {
    CBiffWriter& w = *m_pWriter;
    w.PutHeader(BiffId::kBof, 16);
    w.PutU16(kBiff8Version);
    w.PutU16(iType);
    w.PutU16(0x0DBB);  // build
    w.PutU16(0x07CC);  // year
    w.PutU32(0);       // file history
    w.PutU32(6);       // the lowest version that reads every record: BIFF8
}

void CXlsWriter::WriteEof() {
    m_pWriter->PutHeader(BiffId::kEof, 0);
}

// The records refer to each other by number. EXTERNSHEET comes before the NAME records that use
// its entries, and the styles stand ahead of the sheets whose cells name their XFs.
CExcelResult CXlsWriter::WriteNewGlobals() {
    CBiffWriter& w = *m_pWriter;
    WriteBof(kBofGlobals);
    w.PutHeader(kInterfaceHdr, 2);
    // Code page 1200 is UTF-16, and the CODEPAGE record below repeats it.
    w.PutU16(1200);
    w.PutHeader(kMms, 2);
    w.PutU16(0);
    w.PutHeader(kInterfaceEnd, 0);
    w.PutHeader(BiffId::kCodePage, 2);
    w.PutU16(1200);
    WriteNewWindow();
    w.PutHeader(BiffId::kDateMode, 2);
    w.PutU16(m_book.m_b1904 ? 1 : 0);
    w.PutBytes(m_styles.FontRecords());
    w.PutBytes(m_styles.FormatRecords());
    w.PutBytes(m_styles.XfRecords());
    w.PutBytes(m_styles.StyleRecords());
    if (m_styles.Palette().IsChanged()) w.PutBytes(m_styles.PaletteRecord());
    WriteBoundSheets();
    WriteNewExternSheets();
    WriteNameRecords();
    WriteFilterDatabaseNames();
    // Comments are drawings, which the workbook registers all together.
    std::vector<const CCellComments*> lstComments;
    // A new workbook has worksheet slots only, so pSheet is set in each. Sheets without comments
    // are listed too.
    for (const CSheetSlot& slot : m_lstSlots) lstComments.push_back(&slot.pSheet->m_comments);
    // That this object exists also tells WriteComments that comments can be written; it stays null
    // when the globals come from a file.
    m_pCommentDrawings = std::make_unique<CXlsCommentDrawings>(lstComments);
    m_pCommentDrawings->WriteDrawingGroup(w);
    CExcelResult r = WriteStrings();
    // The EOF is written even when the strings failed, which does no harm because the caller drops
    // the stream when r is a failure.
    WriteEof();
    return r;
}

void CXlsWriter::WriteNewWindow() {
    CBiffWriter& w = *m_pWriter;
    w.PutHeader(BiffId::kWindow1, 18);
    w.PutU16(0x0168);  // position and size of the window, in twips
    w.PutU16(0x001E);
    w.PutU16(0x4000);
    w.PutU16(0x2000);
    w.PutU16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
    // The active sheet counts as selected even if its view does not say so, and only once if it
    // does. An active sheet with two other selected ones gives 3. If no slot holds the active
    // sheet, tab 0 is named as active.
    std::size_t iActiveTab = 0, iSelected = 0;
    for (std::size_t i = 0; i < m_lstSlots.size(); ++i) {
        const bool bActive = m_lstSlots[i].pSheet == m_book.GetActiveSheet();
        if (bActive) iActiveTab = i;
        if (bActive || m_lstSlots[i].pSheet->m_settings.view.bSelected) ++iSelected;
    }
    w.PutU16(static_cast<unsigned>(iActiveTab));
    w.PutU16(0);  // first visible tab
    w.PutU16(static_cast<unsigned>(iSelected));
    w.PutU16(0x0258);  // width of the tab bar, per mille
}

// Writes the SUPBOOK and EXTERNSHEET records if anything in the workbook will need them. The
// answer stays in m_bExternSheets, and while that is false ExternSheetIndexOf finds no sheet, so
// this must run before a formula is compiled.
void CXlsWriter::WriteNewExternSheets() {
    // Formulas and names name other sheets through this list: entry i is sheet i of this
    // workbook; the add-in functions' entry follows.
    for (const CSheetSlot& slot : m_lstSlots) {
        for (const CWorksheet::CFormula& f : slot.pSheet->m_lstFormula)
            m_bExternSheets = m_bExternSheets || !f.szText.empty();
        // A filter's range is a name that refers to its sheet through the list.
        m_bExternSheets = m_bExternSheets || !slot.pSheet->m_settings.autoFilter.IsEmpty();
    }
    m_bExternSheets = m_bExternSheets || !m_lstNames.empty();
    if (!m_bExternSheets) return;
    CBiffWriter& w = *m_pWriter;
    w.PutHeader(BiffId::kSupBook, 4);
    w.PutU16(static_cast<unsigned>(m_lstSlots.size()));
    w.PutU16(0x0401);  // this workbook
    // SUPBOOK records are numbered by their order: this workbook is 0 and the add-in functions are
    // 1, which the entries below rely on.
    if (!m_lstAddInNames.empty()) WriteAddInBook();
    w.BeginRecord(BiffId::kExternSheet);
    w.PutU16(static_cast<unsigned>(m_lstSlots.size() + (m_lstAddInNames.empty() ? 0 : 1)));
    // An entry holds the number of a SUPBOOK, then the first and the last tab. Both tabs are the
    // same here since each entry names a single sheet.
    for (std::size_t i = 0; i < m_lstSlots.size(); ++i) {
        w.PutU16(0);
        w.PutU16(static_cast<unsigned>(i));
        w.PutU16(static_cast<unsigned>(i));
    }
    if (!m_lstAddInNames.empty()) {
        w.PutU16(1);
        w.PutU16(kAddInTab);
        w.PutU16(kAddInTab);
    }
    w.EndRecord();
}

// Called after WriteNameRecords. Formulas refer to defined names by the order of the NAME records,
// so adding these at the end leaves the numbers of the others alone.
void CXlsWriter::WriteFilterDatabaseNames() {
    // A filter's range is its sheet's hidden _FilterDatabase name: written here for the sheets
    // whose names (read with the workbook) do not already hold it.
    for (std::size_t i = 0; i < m_lstSlots.size(); ++i) {
        const CRangeRef& filter = m_lstSlots[i].pSheet->m_settings.autoFilter;
        const bool bNamed = std::any_of(m_lstNames.begin(), m_lstNames.end(), [&](const CNameEntry& name) {
            return name.pSheet == m_lstSlots[i].pSheet &&
                   EqualsIgnoringAsciiCase(name.szName, "_xlnm._FilterDatabase");
        });
        // In a new workbook the number of a tab and that of its EXTERNSHEET entry are the same, so
        // i serves for both.
        if (!filter.IsEmpty() && !bNamed)
            PutBiffFilterDatabaseName(*m_pWriter, static_cast<int>(i), static_cast<int>(i), filter);
    }
}

// Writes the sheet list in slot order and notes where each entry's start position lies. The list
// of these places is rebuilt from empty, because Run pairs it with the slots by index.
void CXlsWriter::WriteBoundSheets() {
    CBiffWriter& w = *m_pWriter;
    m_lstBoundSheetAt.clear();
    CBiffText name;
    for (const CSheetSlot& slot : m_lstSlots) {
        w.BeginRecord(BiffId::kBoundSheet);
        m_lstBoundSheetAt.push_back(w.Position());
        w.PutU32(0);  // where the sheet starts, once known
        if (slot.pSheet) {
            // Hidden sheets stay hidden (the record numbers the states as the model does).
            w.PutU8(static_cast<unsigned>(slot.pSheet->GetVisibility()));
            // Type 0, a worksheet.
            w.PutU8(0);
            ConvertToBiffText(slot.pSheet->GetName(), name);
            PutShortUnicodeString(w, name);
        } else {
            // A sheet the model does not hold keeps its entry as the file had it.
            const CBiffRecordRef& rec = m_pSource->lstBoundSheets[slot.iSourceIndex];
            // The first 4 bytes are the old start position, already replaced by the zero above;
            // the state, the type and the name follow unchanged. CheckSourceGlobals has made sure
            // that the record has at least 6 bytes, so the subtraction cannot wrap.
            w.PutBytes(std::string_view(m_pSource->szStream).substr(rec.iOffset + 4, rec.iLength - 4));
        }
        w.EndRecord();
    }
}

// Writes the shared-string table and notes where its header starts, which Run needs for patching
// the reference count. With a source, ReadSourceStrings must have filled m_sstSource before, as
// the table of the file is handed over from there.
CExcelResult CXlsWriter::WriteStrings() {
    m_iSstAt = m_pWriter->Position();
    std::uint32_t iBad = 0;
    if (!WriteSharedStrings(*m_pWriter, *m_book.m_pStrings, m_pSource ? &m_sstSource : nullptr, iBad,
                            &m_mapTextRuns)) {
        std::string_view text = m_book.m_pStrings->Text(iBad).substr(0, 40);
        // The cut at 40 bytes may fall inside a UTF-8 character. Trailing continuation bytes go
        // first, then the lead byte they belonged to, so the message holds no broken character. A
        // complete last character outside ASCII goes the same way.
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.remove_suffix(1);
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.remove_suffix(1);
        return CExcelResult::Failure(
            "The text \"" + std::string(text) +
            "...\" is longer than the 32,767 characters a .xls cell can hold; save the "
            "workbook as .xlsx instead.");
    }
    // Keeps WriteFileGlobals from writing a second table and lets Run patch the count.
    m_bSstWritten = true;
    return CExcelResult::Success();
}

// iOffset is the start of the body and iLength leaves out the 4-byte header, so the copy begins 4
// bytes earlier and is 4 bytes longer. Callers have to check the bounds first, including iOffset
// >= 4.
void CXlsWriter::CopyRecord(const CBiffRecordRef& rec) {
    m_pWriter->PutBytes(std::string_view(m_pSource->szStream).substr(rec.iOffset - 4, rec.iLength + 4));
}

// Walks the file's kept globals in order, copies most of them and slips the rebuilt records in.
// Before each kept record it asks whether the sheet list, the names or the strings are due, by
// comparing that record's offset with the place these had in the file. Whatever is still open at
// the EOF goes in front of it.
CExcelResult CXlsWriter::WriteFileGlobals() {
    const CXlsSource& src = *m_pSource;
    CExcelResult r = CheckSourceGlobals();
    if (!r) return r;

    // Where the file had its rebuilt records: the sheet list and the shared strings go back
    // to the same places among the kept records.
    const std::uint32_t iSheetsAt =
        src.lstBoundSheets.empty() ? 0xFFFFFFFFu : src.lstBoundSheets.front().iOffset;
    // All ones means that the file had no table. No offset is greater than that, so the table then
    // waits for the EOF.
    const std::uint32_t iStringsAt = ReadSourceStrings();
    const CStylePlaces places = FindStylePlaces(src.lstGlobals);
    // Read only after PrepareStyles and the rule records, which are given the palette and may
    // still change it.
    const bool bNewPalette = m_styles.Palette().IsChanged();
    const std::vector<int> lstNewPosition = NewSheetPositions();
    // The count is compared as well, because a sheet added at the end moves none of the old ones.
    bool bSheetsMoved = m_lstSlots.size() != src.lstSheets.size();
    for (std::size_t k = 0; k < lstNewPosition.size(); ++k)
        bSheetsMoved = bSheetsMoved || lstNewPosition[k] != static_cast<int>(k);

    // A file without texts stays without a table until it gets some.
    const bool bStringsWanted = iStringsAt != 0xFFFFFFFFu || m_book.m_pStrings->Count() > 0;
    CBiffWriter& w = *m_pWriter;
    bool bSheetsDone = false;
    // The NAME records go where the file had its first one (else before the shared strings).
    bool bNamesDone = m_lstNames.empty();
    for (std::size_t i = 0; i < src.lstGlobals.size(); ++i) {
        const CBiffRecordRef& rec = src.lstGlobals[i];
        if (!bSheetsDone && (rec.iOffset > iSheetsAt || rec.iId == BiffId::kEof)) {
            WriteBoundSheets();
            bSheetsDone = true;
        }
        // The file's NAME records are dropped with their CONTINUE records and the model's names
        // take their place at the first one. If no names are left, bNamesDone was true from the
        // start and the old ones simply disappear.
        if (rec.iId == BiffId::kName) {
            if (!bNamesDone) WriteNameRecords();
            bNamesDone = true;
            while (i + 1 < src.lstGlobals.size() && src.lstGlobals[i + 1].iId == BiffId::kContinue) ++i;
            continue;
        }
        if (!bNamesDone && (rec.iOffset > iStringsAt || rec.iId == BiffId::kEof)) {
            WriteNameRecords();
            bNamesDone = true;
        }
        // Stands after the test for names, so when both become due at the same record the names
        // are written first.
        if (bStringsWanted && !m_bSstWritten && (rec.iOffset > iStringsAt || rec.iId == BiffId::kEof)) {
            r = WriteStrings();
            if (!r) return r;
        }
        if (rec.iId == BiffId::kPalette && bNewPalette) {
            w.PutBytes(m_styles.PaletteRecord());
        } else if (rec.iId == BiffId::kDateMode && rec.iLength == 2) {
            // The date system comes from the model and not from the file's record.
            w.PutHeader(BiffId::kDateMode, 2);
            w.PutU16(m_book.m_b1904 ? 1 : 0);
        } else if (rec.iId == BiffId::kExternSheet && bSheetsMoved && m_iSelfSupBook >= 0) {
            // The record and its CONTINUE parts are written in one go, so i moves to the last part
            // and the loop goes on behind it. A file that has no SUPBOOK for itself has nothing to
            // retarget, and its record is copied.
            i = WriteMovedExternSheet(i, lstNewPosition);
            continue;
        } else if (rec.iId == BiffId::kWindow1 && rec.iLength >= 16) {
            CopyWindow(rec);
        } else {
            CopyRecord(rec);
        }
        // New records follow the last old one of their kind, so the old ones keep the numbers by
        // which other records refer to them. The order of these lines matters when two places are
        // the same record, as fonts have to come before formats.
        if (i == places.iLastFont) w.PutBytes(m_styles.FontRecords());
        if (i == places.iLastFormat) w.PutBytes(m_styles.FormatRecords());
        if (i == places.iLastXf) w.PutBytes(m_styles.XfRecords());
        // Only for a file without a PALETTE; otherwise the changed palette has already replaced
        // the old record.
        if (i == places.iPaletteAfter && bNewPalette && places.iPalette == kNone)
            w.PutBytes(m_styles.PaletteRecord());
    }
    // For kept globals that end without an EOF record, where the loop never met its last chance to
    // write them.
    if (!bSheetsDone) WriteBoundSheets();
    if (bStringsWanted && !m_bSstWritten) {
        r = WriteStrings();
        if (!r) return r;
    }
    return r;
}

// Run once before the globals are written, so that CopyRecord and the substr calls there can rely
// on the bounds. The sum is made in 64 bits because two large 32-bit values would wrap and pass
// the test.
CExcelResult CXlsWriter::CheckSourceGlobals() const {
    const CXlsSource& src = *m_pSource;
    const std::string_view stream = src.szStream;
    for (const CBiffRecordRef& rec : src.lstGlobals)
        if (rec.iOffset < 4 || rec.iOffset + std::uint64_t(rec.iLength) > stream.size())
            return CExcelResult::Failure(
                "The workbook cannot be written back: its records are out of place.");
    // Six bytes are the start position, the state and the type; the name comes after them.
    for (const CBiffRecordRef& rec : src.lstBoundSheets)
        if (rec.iLength < 6 || rec.iOffset + std::uint64_t(rec.iLength) > stream.size())
            return CExcelResult::Failure("The workbook cannot be written back: its sheet list is damaged.");
    return CExcelResult::Success();
}

// Searches from the start of the stream to the first EOF, which ends the globals, so nothing in
// the sheets is looked at.
std::uint32_t CXlsWriter::ReadSourceStrings() {
    // The file's shared-string table, kept to be copied as it was; where it was (none: all ones).
    CBiffCursor cursor(m_pSource->szStream);
    CBiffRecordRef rec;
    std::string_view body;
    while (cursor.Next(rec, body) && rec.iId != BiffId::kEof)
        if (rec.iId == BiffId::kSst) {
            // The segments are views of the source stream and not copies, so the source must live
            // until WriteStrings has run.
            m_sstSource.lstSegments.assign(1, body);
            ReadContinues(cursor, m_sstSource.lstSegments);
            m_sstSource.iCount = m_pSource->iSstCount;
            return rec.iOffset;
        }
    return 0xFFFFFFFFu;
}

// For a file with A, B and C whose sheet B was deleted the result is {0, -1, 1}; a new sheet put
// in front of all three gives {1, 2, 3}.
std::vector<int> CXlsWriter::NewSheetPositions() const {
    // Each sheet of the file read: its place in the file written (-1: deleted).
    std::vector<int> lstNewPosition(m_pSource->lstSheets.size(), -1);
    for (std::size_t k = 0; k < m_lstSlots.size(); ++k)
        if (m_lstSlots[k].pSource) lstNewPosition[m_lstSlots[k].iSourceIndex] = static_cast<int>(k);
    return lstNewPosition;
}

// Entries are changed in place and none is added, removed or reordered, so the entry numbers
// inside copied formulas stay valid. Returns the index of the last record it wrote, so that the
// caller can skip the CONTINUE parts.
std::size_t CXlsWriter::WriteMovedExternSheet(std::size_t iFirstPart,
                                              const std::vector<int>& lstNewPosition) {
    // References to sheets of this workbook follow the sheets to their new places; a
    // deleted sheet's become #REF!. The entries may run over into CONTINUE records.
    const std::vector<CBiffRecordRef>& globals = m_pSource->lstGlobals;
    const std::string_view stream = m_pSource->szStream;
    std::size_t iLastPart = iFirstPart;
    while (iLastPart + 1 < globals.size() && globals[iLastPart + 1].iId == BiffId::kContinue) ++iLastPart;
    std::string joined;
    // A 6-byte entry can be split between two records, so the parts are joined before they are
    // edited.
    for (std::size_t k = iFirstPart; k <= iLastPart; ++k)
        joined.append(stream.substr(globals[k].iOffset, globals[k].iLength));
    // The count comes from the file. The loop also tests the real size, so a count that is too
    // high cannot lead past the end.
    const std::size_t iCount = joined.size() >= 2 ? ReadU16(joined.data()) : 0;
    for (std::size_t x = 0; x < iCount && 2 + 6 * x + 6 <= joined.size(); ++x) {
        char* p = joined.data() + 2 + 6 * x;
        if (static_cast<int>(ReadU16(p)) != m_iSelfSupBook) continue;
        // The first and last tab are mapped separately. With {0, -1, 1} a reference to tab 2
        // becomes 1 and one to tab 1 becomes 0xFFFF. Values beyond the list, such as the special
        // 0xFFFE and 0xFFFF, stay as they are.
        for (char* q : {p + 2, p + 4}) {
            const std::uint16_t iTab = ReadU16(q);
            if (iTab < lstNewPosition.size())
                CBiffWriter::Store16(
                    q, lstNewPosition[iTab] < 0 ? 0xFFFF : static_cast<std::uint16_t>(lstNewPosition[iTab]));
        }
    }
    CBiffWriter& w = *m_pWriter;
    std::size_t at = 0;
    // The edits did not change the size, so the text is cut back into parts of the old lengths,
    // each under its old record id.
    for (std::size_t k = iFirstPart; k <= iLastPart; ++k) {
        const std::uint32_t n = globals[k].iLength;
        w.PutHeader(globals[k].iId, static_cast<std::uint16_t>(n));
        w.PutBytes(std::string_view(joined).substr(at, n));
        at += n;
    }
    return iLastPart;
}

// Copies the record first and then patches the copy. The caller has checked for 16 bytes, which
// covers the fields at 10 (active tab), 12 (first tab shown) and 14 (number of selected tabs).
void CXlsWriter::CopyWindow(const CBiffRecordRef& rec) {
    // The active and first shown tabs must still exist.
    CBiffWriter& w = *m_pWriter;
    const char* body = m_pSource->szStream.data() + rec.iOffset;
    const auto sheetCount = static_cast<std::uint16_t>(m_lstSlots.size());
    // Where the copied body will start: the current position plus the 4-byte header that
    // CopyRecord puts first.
    const std::size_t at = w.Position() + 4;
    CopyRecord(rec);
    for (int k : {10, 12})
        if (ReadU16(body + k) >= sheetCount) w.PatchU16(at + k, 0);
    // The active sheet of the model wins over the tab in the file. Without one the file's value
    // stays, or the 0 set above.
    for (std::size_t k = 0; k < m_lstSlots.size(); ++k)
        if (m_book.m_pActiveSheet && m_lstSlots[k].pSheet == m_book.m_pActiveSheet)
            w.PatchU16(at + 10, static_cast<std::uint16_t>(k));
    if (ReadU16(body + 14) > sheetCount) w.PatchU16(at + 14, 1);
}

void CXlsWriter::ReadExternSheets() {
    // Formulas the program set name other sheets through the file's EXTERNSHEET entries that
    // point at a single sheet of this workbook (the SUPBOOK record marked as "this workbook").
    const CXlsSource& src = *m_pSource;
    // The list is indexed by the sheet's place in the file read and holds the number of its
    // EXTERNSHEET entry, -1 for none. It stays right when sheets move, because
    // WriteMovedExternSheet gives an entry its new tab and leaves the entry's number alone.
    m_lstExternSheetOf.assign(src.lstSheets.size(), -1);
    int iSupBook = 0, iSelf = -1;
    std::vector<std::string_view> lstSegments;
    for (std::size_t i = 0; i < src.lstGlobals.size(); ++i) {
        const CBiffRecordRef& rec = src.lstGlobals[i];
        std::string_view body = std::string_view(src.szStream).substr(rec.iOffset, rec.iLength);
        if (rec.iId == BiffId::kSupBook) {
            // The first SUPBOOK with the mark counts. Its number is its place among the SUPBOOK
            // records, which is why iSupBook also counts the others.
            if (body.size() >= 4 && ReadU16(body.data() + 2) == 0x0401 && iSelf < 0)
                iSelf = m_iSelfSupBook = iSupBook;
            ++iSupBook;
        } else if (rec.iId == BiffId::kExternSheet && iSelf >= 0) {
            lstSegments.assign(1, body);
            for (std::size_t k = i + 1;
                 k < src.lstGlobals.size() && src.lstGlobals[k].iId == BiffId::kContinue; ++k)
                lstSegments.push_back(std::string_view(src.szStream)
                                          .substr(src.lstGlobals[k].iOffset, src.lstGlobals[k].iLength));
            // Reads across the joints between the record and its CONTINUE parts, where an entry
            // may be split.
            CBiffSegmentReader reader(lstSegments);
            std::uint16_t iCount = 0;
            reader.ReadU16(iCount);
            for (int k = 0; k < iCount; ++k) {
                std::uint16_t iBook = 0, iFirst = 0, iLast = 0;
                if (!reader.ReadU16(iBook) || !reader.ReadU16(iFirst) || !reader.ReadU16(iLast)) break;
                // Entries that span several sheets are passed over, and of several entries for the
                // same sheet the first one is used. If entry 4 reads this workbook, tab 2 to tab
                // 2, then sheet 2 gets the number 4.
                if (iBook == iSelf && iFirst == iLast && iFirst < m_lstExternSheetOf.size() &&
                    m_lstExternSheetOf[iFirst] < 0)
                    m_lstExternSheetOf[iFirst] = k;
            }
        }
    }
}

// Turns a sheet name in a formula into the number that its tokens need, or -1 if the sheet is
// unknown or has no entry. The formula compiler calls it back for each such name, and capital
// letters in ASCII make no difference.
int CXlsWriter::ExternSheetIndexOf(std::string_view szSheet) const {
    const std::string wanted = SheetNameOfPrefix(szSheet);
    for (std::size_t i = 0; i < m_book.m_lstSheets.size(); ++i) {
        const CWorksheet* sheet = m_book.m_lstSheets[i].get();
        if (!EqualsIgnoringAsciiCase(sheet->GetName(), wanted)) continue;
        if (!m_pSource) return m_bExternSheets ? static_cast<int>(i) : -1;
        // The list is kept by place in the file, so the sheet's noted place is checked against the
        // file's own pointer. A sheet added since the file was read fails this and gets -1.
        const int k = sheet->m_iSourcePosition;
        if (k >= 0 && static_cast<std::size_t>(k) < m_lstExternSheetOf.size() &&
            m_pSource->lstSheets[static_cast<std::size_t>(k)].pSheet == sheet)
            return m_lstExternSheetOf[static_cast<std::size_t>(k)];
        return -1;
    }
    return -1;
}

// Writes a whole worksheet substream from the model. WriteIndex must come before WriteCellTable,
// which uses its row list and fills in its positions, and WriteColumns must lie between them, as
// it notes where DEFCOLWIDTH went.
CExcelResult CXlsWriter::WriteNewSheet(const CWorksheet& sheet) {
    CBiffWriter& w = *m_pWriter;
    const CSheetSettings& settings = sheet.m_settings;
    WriteBof(kBofWorksheet);
    const std::size_t iIndexAt = WriteIndex(sheet);
    PutBiffPrintFlags(w, settings);
    w.PutHeader(BiffId::kDefaultRowHeight, 4);
    w.PutU16(0);
    // Heights are stored in twentieths of a point: 15 points become 300. The clamp to 2..8192
    // keeps them in range for the file.
    w.PutU16(static_cast<unsigned>(std::clamp(std::lround(sheet.m_dDefaultRowHeight * 20), 2L, 8192L)));
    w.PutHeader(BiffId::kWsBool, 2);
    // Outline symbols shown, summary rows below, automatic page breaks.
    w.PutU16(BiffWsBoolOf(settings, 0x04C1));
    PutBiffPageSetup(w, settings);
    PutBiffProtection(w, settings);
    WriteColumns(sheet);
    PutBiffAutoFilterInfo(w, settings);
    WriteDimensions(sheet);
    CExcelResult r = WriteCellTable(sheet, iIndexAt);
    if (!r) return r;
    WriteComments(sheet);
    const bool bActive = m_book.GetActiveSheet() == &sheet;
    PutBiffWindow(w, settings, settings.view.bSelected || bActive, bActive);
    WriteMergedCells(sheet);
    // Rule records were prepared for new sheets only. A sheet of the file can also arrive here,
    // from WriteChangedSheet when its BOF is missing, and then the search finds nothing.
    if (auto rules = m_mapRuleRecords.find(&sheet); rules != m_mapRuleRecords.end())
        w.PutBytes(rules->second);
    PutBiffSheetFeatures(w, settings, m_styles.Palette().Colours());
    WriteEof();
    return CExcelResult::Success();
}

// Copies the kept records of a sheet in their order and puts the rebuilt parts between them:
// columns, dimensions and cells at the table's old place, merged ranges after the view records and
// changed settings where the file had theirs. The loop first writes what belongs before record i
// and then record i itself.
CExcelResult CXlsWriter::WriteChangedSheet(const CWorksheet& sheet, const CXlsSheetSource& source) {
    const std::vector<CBiffRecordRef>& kept = source.lstKept;
    const std::string_view stream = m_pSource->szStream;
    for (const CBiffRecordRef& rec : kept)
        if (rec.iOffset < 4 || rec.iOffset + std::uint64_t(rec.iLength) > stream.size())
            return CExcelResult::Failure("The worksheet \"" + sheet.GetName() +
                                         "\" cannot be written back: its records are out of place.");
    // Without a BOF at the start there is no substream to build on, so the sheet is written as a
    // new one.
    if (kept.empty() || kept.front().iId != BiffId::kBof) return WriteNewSheet(sheet);

    // The cell table goes where the file had it, and never after the sheet's EOF.
    std::size_t iEnd = kept.size();
    while (iEnd > 1 && kept[iEnd - 1].iId != BiffId::kEof) --iEnd;
    // iEnd is one past the EOF. With ten records and the EOF as the last, iEnd is 10 and iLast 9.
    // With no EOF, iEnd is 11 and iLast 10, one past the records, so the loop gets an extra round
    // for what is still due and an EOF is added after it.
    if (iEnd <= 1) iEnd = kept.size() + 1;  // no EOF kept: one is written
    const std::size_t iLast = iEnd - 1;     // the EOF, or one past the records
    // Keeps the table behind the BOF and no later than the EOF, whatever position was noted.
    const std::size_t iTable = std::clamp<std::size_t>(source.iCellTablePosition, 1, iLast);
    // Merged ranges follow the records of the sheet's view, else go just before the EOF.
    std::size_t iMergesAt = iLast;
    // Starts at the table, so merged ranges cannot land before the cells. The last view record
    // found decides.
    for (std::size_t i = iTable; i < iLast; ++i)
        if (IsOneOf(kept[i].iId, std::begin(kViewRecords), std::end(kViewRecords))) iMergesAt = i + 1;

    // Settings changed here replace the file's records of them, each group where the file had
    // it (else before the column records, or before the EOF).
    CBiffWriter& w = *m_pWriter;
    const CSheetSettings& settings = sheet.m_settings;
    const bool bActive = m_book.GetActiveSheet() == &sheet;
    // One flag per settings group, indexed by the group's enum value. Entry 0 belongs to None and
    // serves as the main switch: while the settings are unchanged it is true and putGroup does
    // nothing, so the file's own records are copied.
    bool lstGroupDone[6] = {!sheet.m_bSettingsChanged, false, false, false, false, false};
    auto putGroup = [&](EBiffSettingsGroup eGroup) {
        bool& bDone = lstGroupDone[static_cast<int>(eGroup)];
        if (lstGroupDone[0] || bDone) return;
        PutBiffSettingsGroup(w, eGroup, settings, settings.view.bSelected || bActive, bActive,
                             m_styles.Palette().Colours());
        bDone = true;
    };
    CopyRecord(kept.front());
    const std::size_t iIndexAt = WriteIndex(sheet);
    for (std::size_t i = 1; i <= iLast; ++i) {
        // The view settings go before the merged ranges and the features after them, even when all
        // three become due at the EOF.
        if (i == iLast) putGroup(EBiffSettingsGroup::Window);
        if (i == iTable) {
            // A group that was already written at its place in the file is skipped by putGroup, so
            // these lines add only what did not appear before the table.
            putGroup(EBiffSettingsGroup::PrintFlags);
            putGroup(EBiffSettingsGroup::PageSetup);
            putGroup(EBiffSettingsGroup::Protection);
            WriteColumns(sheet);
            WriteDimensions(sheet);
            CExcelResult r = WriteCellTable(sheet, iIndexAt);
            if (!r) return r;
        }
        if (i == iMergesAt) WriteMergedCells(sheet);
        if (i == iLast) putGroup(EBiffSettingsGroup::Features);
        if (i >= kept.size() || i >= iEnd) continue;
        if (sheet.m_bSettingsChanged) {
            const CBiffRecordRef& rec = kept[i];
            const std::string_view body = stream.substr(rec.iOffset, rec.iLength);
            const EBiffSettingsGroup eGroup = BiffSettingsGroupOf(rec.iId, body);
            if (eGroup != EBiffSettingsGroup::None) {
                // The first record of a group is replaced by the whole group. Its further records
                // come here too, write nothing and are dropped, so no old setting remains beside
                // the new one.
                putGroup(eGroup);
                continue;
            }
            if (rec.iId == BiffId::kWsBool && rec.iLength == 2) {
                w.PutHeader(BiffId::kWsBool, 2);
                // This record also has bits that the settings do not cover, so the file's value is
                // the starting point; a new sheet starts from a fixed one.
                w.PutU16(BiffWsBoolOf(settings, ReadU16(body.data())));
                continue;
            }
        }
        CopyRecord(kept[i]);
    }
    if (iEnd > kept.size()) WriteEof();
    return CExcelResult::Success();
}

// Used for unchanged worksheets and for sheets the model does not hold. The bytes are copied as
// one block and then walked once, to count the text cells and correct the positions in the INDEX.
CExcelResult CXlsWriter::CopySheet(const CXlsSheetSource& source) {
    const std::string_view stream = m_pSource->szStream;
    if (source.iBegin >= source.iEnd || source.iEnd > stream.size())
        return CExcelResult::Failure(
            "A sheet of the workbook cannot be written back: it lies outside the file.");
    CBiffWriter& w = *m_pWriter;
    const std::uint32_t iNewBegin = w.Position();
    w.PutBytes(stream.substr(source.iBegin, source.iEnd - source.iBegin));
    // The substream moves as a whole: the absolute positions its INDEX holds move with it.
    const std::int64_t iShift = static_cast<std::int64_t>(iNewBegin) - source.iBegin;
    // The cursor starts at the sheet but reads the stream from its beginning, so the offsets in
    // rec stay absolute and can be compared with iBegin.
    CBiffCursor cursor(stream.substr(0, source.iEnd), source.iBegin);
    CBiffRecordRef rec;
    std::string_view body;
    while (cursor.Next(rec, body)) {
        if (rec.iId == BiffId::kLabelSst) {
            ++m_iStringRefs;
        } else if (rec.iId == BiffId::kIndex && rec.iLength >= 16) {
            const std::size_t at = iNewBegin + (rec.iOffset - source.iBegin);
            // The positions start at byte 12 with DEFCOLWIDTH, followed by one per DBCELL. Zero
            // means none and is left alone. The DBCELL records hold distances and not positions,
            // so they need no change.
            for (std::size_t k = 12; k + 4 <= rec.iLength; k += 4) {
                const std::uint32_t v = ReadU32(body.data() + k);
                if (v != 0) w.PatchU32(at + k, static_cast<std::uint32_t>(v + iShift));
            }
        }
    }
    return CExcelResult::Success();
}

// Collects the rows worth writing in m_lstRows and reserves an INDEX with one zero slot per row
// block. Returns where its body starts, so that WriteCellTable can fill in the slots. A row
// without cells is kept if it has a height or attributes.
std::size_t CXlsWriter::WriteIndex(const CWorksheet& sheet) {
    m_lstRows.clear();
    for (const CWorksheet::CRow& row : sheet.m_lstRows)
        if (!row.lstCells.empty() || row.dHeight > 0 || !row.szAttributes.empty()) m_lstRows.push_back(&row);
    // Rounds up: 70 rows give (70 + 31) / 32 = 3 blocks. The full 65,536 rows give 2048 blocks and
    // a body of 8208 bytes, which still fits one record.
    const std::size_t iBlocks = (m_lstRows.size() + kRowsPerBlock - 1) / kRowsPerBlock;
    CBiffWriter& w = *m_pWriter;
    w.PutHeader(BiffId::kIndex, static_cast<std::uint16_t>(16 + 4 * iBlocks));
    const std::size_t iAt = w.Position();
    w.PutU32(0);
    // First row from 0, then the row after the last. The model counts from 1, so its number for
    // the last row already is that next one.
    w.PutU32(m_lstRows.empty() ? 0 : static_cast<std::uint32_t>(m_lstRows.front()->iRow - 1));
    w.PutU32(m_lstRows.empty() ? 0 : static_cast<std::uint32_t>(m_lstRows.back()->iRow));
    w.PutU32(0);  // the DEFCOLWIDTH record, once written
    w.PutZeros(4 * iBlocks);
    return iAt;
}

void CXlsWriter::WriteColumns(const CWorksheet& sheet) {
    CBiffWriter& w = *m_pWriter;
    // DEFCOLWIDTH counts whole characters without the margin that the shown width includes.
    m_iDefColWidthAt = w.Position();
    w.PutHeader(BiffId::kDefColWidth, 2);
    // The fraction is dropped: a default width of 8.43 is stored as 8.
    w.PutU16(static_cast<unsigned>(std::clamp(static_cast<long>(sheet.m_dDefaultColumnWidth), 0L, 255L)));
    // A file with 15 or fewer XFs has no number 15, so its XF 0 has to do.
    const std::uint16_t iXf = m_pSource && m_pSource->iXfCount <= kDefaultCellXf ? 0 : kDefaultCellXf;
    const auto& columns = sheet.m_mapColumns;
    for (auto it = columns.begin(); it != columns.end() && it->first <= kMaxColumns;) {
        auto last = it;
        auto next = std::next(it);
        // Neighbouring columns with equal settings share one COLINFO. If A to C are alike, a
        // single record covers 0 to 2; a gap in the numbers or any difference ends the run.
        while (next != columns.end() && next->first == last->first + 1 && next->second == it->second) {
            last = next;
            ++next;
        }
        const CWorksheet::CColumn& col = it->second;
        const std::string_view attrs = col.szAttributes;
        const int iStyle = CarriedAttributeInt(attrs, "style", -1);
        const unsigned iFlags =
            (CarriedAttributeInt(attrs, "hidden", 0) ? 0x0001u : 0u) | (col.bCustomWidth ? 0x0002u : 0u) |
            (CarriedAttributeInt(attrs, "bestFit", 0) ? 0x0004u : 0u) |
            ((static_cast<unsigned>(CarriedAttributeInt(attrs, "outlineLevel", 0)) & 7u) << 8) |
            (CarriedAttributeInt(attrs, "collapsed", 0) ? 0x1000u : 0u);
        // A column that has neither a width nor a flag nor a style says nothing and gets no
        // record.
        if (col.dWidth > 0 || iFlags != 0 || iStyle >= 0) {
            const double dWidth = col.dWidth > 0 ? col.dWidth : sheet.m_dDefaultColumnWidth;
            w.PutHeader(BiffId::kColInfo, 12);
            w.PutU16(static_cast<unsigned>(it->first - 1));
            // A run can begin before column 256 and reach past it, so its end is held at the
            // limit.
            w.PutU16(static_cast<unsigned>(std::min(last->first, kMaxColumns) - 1));
            // Widths are stored in 1/256 of a character: 8.5 becomes 2176.
            w.PutU16(static_cast<unsigned>(std::clamp(std::lround(dWidth * 256), 0L, 65535L)));
            w.PutU16(iStyle >= 0 && static_cast<std::size_t>(iStyle) < m_lstXfOf.size() ? m_lstXfOf[iStyle]
                                                                                        : iXf);
            w.PutU16(iFlags);
            w.PutU16(0);
        }
        it = next;
    }
}

// The first row and column count from 0 and the ends are one past the last. A used range of B2:D10
// is stored as rows 1 to 10 and columns 1 to 4. An empty sheet gets zeros in all fields.
void CXlsWriter::WriteDimensions(const CWorksheet& sheet) {
    CBiffWriter& w = *m_pWriter;
    CRangeRef used = sheet.GetUsedRange();
    w.PutHeader(BiffId::kDimensions, 14);
    if (used.IsEmpty()) {
        w.PutZeros(14);
        return;
    }
    w.PutU32(static_cast<std::uint32_t>(used.iFirstRow - 1));
    w.PutU32(static_cast<std::uint32_t>(std::min(used.iLastRow, kMaxRows)));
    w.PutU16(static_cast<unsigned>(used.iFirstCol - 1));
    w.PutU16(static_cast<unsigned>(std::min(used.iLastCol, kMaxColumns)));
    w.PutU16(0);
}

// Writes the rows in blocks of three parts: the ROW records, the cells of these rows and a DBCELL
// that lets a reader find each row's cells. It needs the row list and INDEX from WriteIndex and
// the position noted by WriteColumns.
CExcelResult CXlsWriter::WriteCellTable(const CWorksheet& sheet, std::size_t iIndexAt) {
    CBiffWriter& w = *m_pWriter;
    w.PatchU32(iIndexAt + 12, m_iDefColWidthAt);
    // Both of these hold data of the current sheet only, so they are made anew before its first
    // formula is written.
    m_pSharedGroups = std::make_unique<CSharedFormulaGroups>(sheet);
    CollectArrayRanges(sheet);
    const std::uint16_t iDefaultHeight =
        static_cast<std::uint16_t>(std::clamp(std::lround(sheet.m_dDefaultRowHeight * 20), 2L, 8192L));
    std::size_t iBlock = 0;
    for (std::size_t iStart = 0; iStart < m_lstRows.size(); iStart += kRowsPerBlock, ++iBlock) {
        const std::size_t iStop = std::min(iStart + kRowsPerBlock, m_lstRows.size());
        const std::uint32_t iFirstRowAt = w.Position();
        // The ROW records of a block must lie together ahead of its cells, so the rows are walked
        // twice.
        for (std::size_t k = iStart; k < iStop; ++k) WriteRow(*m_lstRows[k], iDefaultHeight);
        m_lstCellStarts.clear();
        for (std::size_t k = iStart; k < iStop; ++k) {
            m_lstCellStarts.push_back(w.Position());
            CExcelResult r = WriteRowCells(sheet, *m_lstRows[k]);
            if (!r) return r;
        }
        // DBCELL: back to the first ROW, then from cell run to cell run.
        const std::uint32_t iDbCellAt = w.Position();
        w.PutHeader(BiffId::kDbCell, static_cast<std::uint16_t>(4 + 2 * m_lstCellStarts.size()));
        w.PutU32(iDbCellAt - iFirstRowAt);
        // The first distance counts from the end of the first ROW record, which is 20 bytes long.
        // In a block of two rows the cells start 40 bytes after the first ROW, so 20 is stored.
        // Each later distance is the size of the cells of the row before it.
        std::uint32_t iFrom = iFirstRowAt + 20;
        for (std::uint32_t at : m_lstCellStarts) {
            // The field has 16 bits; a longer distance is stored as 0xFFFF instead of wrapping to
            // a small number.
            w.PutU16(static_cast<std::uint16_t>(std::min<std::uint32_t>(at - iFrom, 0xFFFF)));
            iFrom = at;
        }
        w.PatchU32(iIndexAt + 16 + 4 * iBlock, iDbCellAt);
    }
    return CExcelResult::Success();
}

void CXlsWriter::CollectArrayRanges(const CWorksheet& sheet) {
    // The other cells of an array formula's range point at its first cell.
    m_lstArrayRanges.clear();
    for (const CWorksheet::CRow& row : sheet.m_lstRows)
        for (const CWorksheet::CCell& cell : row.lstCells)
            if (cell.bFormula) {
                const CRangeRef range = ArrayRangeOf(sheet.m_lstFormula[cell.iRef], row.iRow, cell.iCol);
                // An array formula in a single cell has no other cells to point at it, so it is
                // left out. For most sheets the list then stays empty and the lookup per cell is
                // skipped.
                if (!range.IsEmpty() &&
                    (range.iLastRow > range.iFirstRow || range.iLastCol > range.iFirstCol))
                    m_lstArrayRanges.push_back(range);
            }
}

// Fills a fixed record of 20 bytes, 4 of header and 16 of body, through offsets into space taken
// at once. A row without cells gets 0 for both column fields; otherwise the second one is one past
// the last column.
void CXlsWriter::WriteRow(const CWorksheet::CRow& row, std::uint16_t iDefaultHeight) {
    char* p = m_pWriter->Grow(20);
    CBiffWriter::Store16(p, BiffId::kRow);
    CBiffWriter::Store16(p + 2, 16);
    CBiffWriter::Store16(p + 4, static_cast<std::uint16_t>(row.iRow - 1));
    CBiffWriter::Store16(
        p + 6, row.lstCells.empty() ? 0 : static_cast<std::uint16_t>(row.lstCells.front().iCol - 1));
    CBiffWriter::Store16(p + 8,
                         row.lstCells.empty() ? 0 : static_cast<std::uint16_t>(row.lstCells.back().iCol));
    const std::uint16_t iHeight =
        row.dHeight > 0 ? static_cast<std::uint16_t>(std::clamp(std::lround(row.dHeight * 20), 2L, 8192L))
                        : iDefaultHeight;
    CBiffWriter::Store16(p + 10, iHeight);
    CBiffWriter::Store32(p + 12, 0);
    // Outline level, collapsed, hidden, a height the user set, a format of its own; the
    // reserved bit 8 is always set.
    std::uint32_t iFlags = 0x0100u | (row.bCustomHeight ? 0x40u : 0u) | (std::uint32_t(kDefaultCellXf) << 16);
    if (!row.szAttributes.empty()) {
        const std::string_view attrs = row.szAttributes;
        iFlags |= (static_cast<std::uint32_t>(CarriedAttributeInt(attrs, "outlineLevel", 0)) & 7u) |
                  (CarriedAttributeInt(attrs, "collapsed", 0) ? 0x10u : 0u) |
                  (CarriedAttributeInt(attrs, "hidden", 0) ? 0x20u : 0u);
        const int iStyle = CarriedAttributeInt(attrs, "s", -1);
        // A style number counts only together with customFormat. The XF has 12 bits in this field,
        // hence the mask. For XF 20 and no other attribute the flags become 0x00140180.
        if (iStyle >= 0 && CarriedAttributeInt(attrs, "customFormat", 0) &&
            static_cast<std::size_t>(iStyle) < m_lstXfOf.size())
            iFlags = (iFlags & 0xFFFFu) | 0x80u | (std::uint32_t(m_lstXfOf[iStyle] & 0x0FFF) << 16);
    }
    CBiffWriter::Store32(p + 16, iFlags);
}

// A cell is one of three things, tested in this order: a formula of its own, a member of an array
// range that points at the range's first cell, or a plain value. The first formula that cannot be
// written ends the row.
CExcelResult CXlsWriter::WriteRowCells(const CWorksheet& sheet, const CWorksheet::CRow& row) {
    const std::size_t iXfCount = m_lstXfOf.size();
    for (const CWorksheet::CCell& cell : row.lstCells) {
        const std::uint16_t iXf = cell.iStyle < iXfCount ? m_lstXfOf[cell.iStyle] : kDefaultCellXf;
        if (cell.bFormula) {
            CExcelResult r = WriteFormula(sheet, row.iRow, cell, iXf);
            if (!r) return r;
            continue;
        }
        if (!m_lstArrayRanges.empty()) {
            if (const CRangeRef* pArray = ArrayRangeAt(row.iRow, cell.iCol)) {
                m_szTokens.clear();
                // PtgExp with a row and a column is 5 bytes long. For a cell in D1:D3 the tokens
                // are the length 5, then 0x01, row 0 and column 3, each number in two bytes with
                // the low one first.
                AppendBiff16(m_szTokens, 5);
                m_szTokens += static_cast<char>(kPtgExp);
                AppendBiff16(m_szTokens, pArray->iFirstRow - 1);
                AppendBiff16(m_szTokens, pArray->iFirstCol - 1);
                PutFormulaRecord(sheet, row.iRow, cell, iXf, m_szTokens, 0);
                // Such a member can hold a text result too, and that must directly follow its
                // record.
                PutStringAfterFormula();
                continue;
            }
        }
        WriteValueCell(cell, static_cast<std::uint16_t>(row.iRow - 1), iXf);
    }
    return CExcelResult::Success();
}

void CXlsWriter::WriteValueCell(const CWorksheet::CCell& cell, std::uint16_t iRow, std::uint16_t iXf) {
    CBiffWriter& w = *m_pWriter;
    const auto iCol = static_cast<std::uint16_t>(cell.iCol - 1);
    switch (cell.eKind) {
        case ECellKind::Text: {
            char* p = w.Grow(14);
            CBiffWriter::Store16(p, BiffId::kLabelSst);
            CBiffWriter::Store16(p + 2, 10);
            CBiffWriter::Store16(p + 4, iRow);
            CBiffWriter::Store16(p + 6, iCol);
            CBiffWriter::Store16(p + 8, iXf);
            // The cell's index in the string pool is used as its index in the SST, so WriteStrings
            // has to keep the texts in the order of the pool.
            CBiffWriter::Store32(p + 10, cell.iRef);
            ++m_iStringRefs;
            break;
        }
        case ECellKind::Number: {
            std::uint32_t iRk = 0;
            // The RK record takes 14 bytes where NUMBER takes 18, and it is used only when it
            // gives back exactly the same number.
            if (EncodeRk(cell.dNumber, iRk)) {
                char* p = w.Grow(14);
                CBiffWriter::Store16(p, BiffId::kRk);
                CBiffWriter::Store16(p + 2, 10);
                CBiffWriter::Store16(p + 4, iRow);
                CBiffWriter::Store16(p + 6, iCol);
                CBiffWriter::Store16(p + 8, iXf);
                CBiffWriter::Store32(p + 10, iRk);
            } else {
                w.PutHeader(BiffId::kNumber, 14);
                w.PutU16(iRow);
                w.PutU16(iCol);
                w.PutU16(iXf);
                w.PutDouble(cell.dNumber);
            }
            break;
        }
        case ECellKind::Boolean:
        case ECellKind::Error: {
            const bool bError = cell.eKind == ECellKind::Error;
            char* p = w.Grow(12);
            CBiffWriter::Store16(p, BiffId::kBoolErr);
            CBiffWriter::Store16(p + 2, 8);
            CBiffWriter::Store16(p + 4, iRow);
            CBiffWriter::Store16(p + 6, iCol);
            CBiffWriter::Store16(p + 8, iXf);
            // Booleans and errors share this record: the first byte is the value and the second
            // tells which of the two it is.
            p[10] = static_cast<char>(bError ? BiffErrorOf(cell.iRef) : (cell.dNumber != 0 ? 1 : 0));
            p[11] = static_cast<char>(bError ? 1 : 0);
            break;
        }
        // An empty cell is still written, because the BLANK record carries its format.
        case ECellKind::Empty: {
            char* p = w.Grow(10);
            CBiffWriter::Store16(p, BiffId::kBlank);
            CBiffWriter::Store16(p + 2, 6);
            CBiffWriter::Store16(p + 4, iRow);
            CBiffWriter::Store16(p + 6, iCol);
            CBiffWriter::Store16(p + 8, iXf);
            break;
        }
    }
}

// The tokens come from one of two sources. Formulas read from a BIFF8 file and not replaced since
// reuse their kept tokens, renumbered if the names changed. The others are compiled from text, and
// array formulas among them go on to WriteArrayFormula. A formula that cannot be expressed makes
// the whole save fail.
CExcelResult CXlsWriter::WriteFormula(const CWorksheet& sheet, int iRow, const CWorksheet::CCell& cell,
                                      std::uint16_t iXf) {
    const CWorksheet::CFormula& f = sheet.m_lstFormula[cell.iRef];
    std::string_view tokens;
    std::uint16_t iFlags = 0;
    // An array formula: its first cell's record points at the ARRAY record that holds it.
    const CRangeRef array = ArrayRangeOf(f, iRow, cell.iCol);
    // Kept tokens count only with m_pSource set: those of a BIFF5 file have another layout and are
    // compiled from their text instead.
    if (m_pSource && !f.szBiffTokens.empty() && array.IsEmpty()) {
        tokens = f.szBiffTokens;
        if (m_bRenumberNames && tokens.size() >= 2) {
            if (!RenumberKeptNames(tokens))
                return CExcelResult::Failure("The formula in " + CellNameOf(sheet, iRow, cell.iCol) +
                                             " (=" + f.szText + ") uses a defined name that was removed.");
            // RenumberKeptNames left its result in m_szTokens, so tokens stays valid only until
            // that buffer is used again.
            tokens = m_szTokens;
        }
    } else {
        // A member of an .xlsx shared group: the group's formula as it reads at this cell.
        m_szSharedText = m_pSharedGroups->TextAt(f, iRow, cell.iCol);
        std::string_view text = m_szSharedText;
        CBiffCompileOptions context = CompileOptions(&sheet);
        context.bArrayFormula = !array.IsEmpty();
        std::optional<std::string> rgce =
            text.empty() ? std::nullopt
                         : CompileBiffFormula(
                               text, [this](std::string_view szSheet) { return ExternSheetIndexOf(szSheet); },
                               context);
        // The length is stored in 16 bits in front of the tokens.
        if (!rgce || rgce->size() > 0xFFFF)
            return CExcelResult::Failure(
                "The formula in " + CellNameOf(sheet, iRow, cell.iCol) + " (=" + std::string(text) +
                ") cannot be saved in a .xls file; save the workbook as .xlsx instead.");
        if (!array.IsEmpty()) return WriteArrayFormula(sheet, iRow, cell, iXf, array, *rgce);
        m_szTokens.clear();
        // The layout that kept tokens already have: the length in two bytes, low one first, then
        // the tokens.
        m_szTokens += static_cast<char>(rgce->size() & 0xFF);
        m_szTokens += static_cast<char>(rgce->size() >> 8);
        m_szTokens += *rgce;
        tokens = m_szTokens;
        iFlags = 0x0001;  // computed again when the file is opened: our cached value is a guess
    }
    // A FORMULA record has 20 bytes ahead of the tokens and cannot run over into a CONTINUE
    // record, so the whole has to fit one body.
    if (tokens.size() + 20 > kBiffMaxBody)
        return CExcelResult::Failure("The formula in " + CellNameOf(sheet, iRow, cell.iCol) +
                                     " is too long for a .xls file; save the workbook as .xlsx instead.");
    PutFormulaRecord(sheet, iRow, cell, iXf, tokens, iFlags);
    PutStringAfterFormula();
    return CExcelResult::Success();
}

// Needs at least the two length bytes, which the caller has checked. Returns false when a name
// cannot get a new number, and m_szTokens is then left as it was.
bool CXlsWriter::RenumberKeptNames(std::string_view szTokens) {
    // Kept tokens name defined names by number, and the numbers changed: the tokens with the
    // new numbers go to m_szTokens.
    const std::size_t iSize = ReadU16(szTokens.data());
    // The length covers only the tokens proper; data such as array constants may follow them. It
    // is limited to what is really there.
    std::string rgce(szTokens.substr(2, std::min(iSize, szTokens.size() - 2)));
    const bool bRenumbered = RenumberBiffNames(
        rgce,
        [this](int iOld) {
            // Names are numbered from 1, and 0 stands for one that no longer exists. With a list
            // of {1, 0, 2}, name 3 becomes 2, while a use of name 2 is refused.
            return iOld >= 1 && static_cast<std::size_t>(iOld) <= m_lstNewNameIndex.size()
                       ? m_lstNewNameIndex[static_cast<std::size_t>(iOld - 1)]
                       : 0;
        },
        [this](int iExternSheet) {
            // A name reached through an entry that points at another workbook has a number in that
            // workbook's list, so it must not be changed.
            const std::vector<bool>& self = m_pSource->lstExternSheetIsSelf;
            return iExternSheet >= 0 && static_cast<std::size_t>(iExternSheet) < self.size() &&
                   self[static_cast<std::size_t>(iExternSheet)];
        });
    if (!bRenumbered) return false;
    // Puts the length, the new tokens and the untouched rest together again. This relies on
    // renumbering to overwrite numbers in place, so that rgce keeps its size and the old length
    // stays right.
    m_szTokens = std::string(szTokens.substr(0, 2)) + rgce + std::string(szTokens.substr(2 + rgce.size()));
    return true;
}

CExcelResult CXlsWriter::WriteArrayFormula(const CWorksheet& sheet, int iRow, const CWorksheet::CCell& cell,
                                           std::uint16_t iXf, const CRangeRef& array,
                                           const std::string& szRgce) {
    // The first cell's FORMULA record points at the ARRAY record after it, which holds the formula.
    if (array.iLastRow > kMaxRows || array.iLastCol > kMaxColumns || szRgce.size() + 14 > kBiffMaxBody)
        return CExcelResult::Failure("The array formula in " + CellNameOf(sheet, iRow, cell.iCol) +
                                     " cannot be saved in a .xls file; save the workbook as .xlsx instead.");
    // The first cell points at itself as the range's first cell, in the same form that the other
    // members of the range use.
    std::string exp = {static_cast<char>(kPtgExp)};
    AppendBiff16(exp, array.iFirstRow - 1);
    AppendBiff16(exp, array.iFirstCol - 1);
    m_szTokens.clear();
    AppendBiff16(m_szTokens, static_cast<int>(exp.size()));
    m_szTokens += exp;
    PutFormulaRecord(sheet, iRow, cell, iXf, m_szTokens, 0x0001);
    CBiffWriter& w = *m_pWriter;
    // The 14 bytes are two rows of 2, two columns of 1, flags of 2, an unused field of 4 and the
    // length of 2. A column fits one byte because the check above limits it to 256, stored as 255.
    w.PutHeader(BiffId::kArray, static_cast<std::uint16_t>(14 + szRgce.size()));
    w.PutU16(static_cast<unsigned>(array.iFirstRow - 1));
    w.PutU16(static_cast<unsigned>(array.iLastRow - 1));
    w.PutU8(static_cast<unsigned>(array.iFirstCol - 1));
    w.PutU8(static_cast<unsigned>(array.iLastCol - 1));
    w.PutU16(0x0001);  // computed again on load
    w.PutU32(0);
    w.PutU16(static_cast<unsigned>(szRgce.size()));
    w.PutBytes(szRgce);
    // Comes after the ARRAY record and not right after the FORMULA, since a reader expects the
    // text behind both.
    PutStringAfterFormula();
    return CExcelResult::Success();
}

// Writes the record with its cached result and leaves a text result in m_szPendingString. The
// caller must then call PutStringAfterFormula, once anything that has to come between is written.
void CXlsWriter::PutFormulaRecord(const CWorksheet& sheet, int iRow, const CWorksheet::CCell& cell,
                                  std::uint16_t iXf, std::string_view szTokens, std::uint16_t iFlags) {
    CBiffWriter& w = *m_pWriter;
    w.PutHeader(BiffId::kFormula, static_cast<std::uint16_t>(20 + szTokens.size()));
    w.PutU16(static_cast<unsigned>(iRow - 1));
    w.PutU16(static_cast<unsigned>(cell.iCol - 1));
    w.PutU16(iXf);
    // The last value: a number as itself, anything else marked by 0xFFFF in the top bytes.
    auto putSpecial = [&](unsigned iType, unsigned iValue) {
        w.PutU8(iType);
        w.PutU8(0);
        w.PutU8(iValue);
        w.PutU8(0);
        w.PutU16(0);
        w.PutU16(0xFFFF);
    };
    // An empty text has a type of its own, 3, and no STRING record follows it. Type 0 promises
    // one, so the same flag decides both the type and the pending string.
    const bool bTextResult = cell.eKind == ECellKind::Text && !sheet.TextOf(cell).empty();
    switch (cell.eKind) {
        case ECellKind::Number:
            w.PutDouble(sheet.NumberOf(cell));
            break;
        case ECellKind::Text:
            putSpecial(bTextResult ? 0 : 3, 0);
            break;
        case ECellKind::Boolean:
            putSpecial(1, sheet.NumberOf(cell) != 0 ? 1 : 0);
            break;
        case ECellKind::Error:
            putSpecial(2, BiffErrorOf(sheet.ErrorOf(cell)));
            break;
        case ECellKind::Empty:
            putSpecial(3, 0);
            break;  // not computed yet: an empty text
    }
    w.PutU16(iFlags);
    w.PutU32(0);
    w.PutBytes(szTokens);
    // Set for each formula, also to an empty string, so that a text from an earlier cell cannot be
    // attached to this one.
    m_szPendingString = bTextResult ? std::string(sheet.TextOf(cell)) : std::string();
}

void CXlsWriter::PutStringAfterFormula() {
    // A text result follows its formula (and the formula's ARRAY record) in a STRING record.
    if (m_szPendingString.empty()) return;
    CBiffText text;
    ConvertToBiffText(m_szPendingString, text);
    // A cached result that is too long is cut and does not fail the save. It is only the last
    // value of the formula, unlike a cell's own text, for which WriteStrings reports a failure.
    if (text.szUnits.size() > kBiffMaxTextUnits) text.szUnits.resize(kBiffMaxTextUnits);
    // A long text does not fit one record body, so this kind of record can go on in CONTINUE
    // records.
    CBiffContinuedRecord record(*m_pWriter, BiffId::kString);
    record.PutUnicodeString(text);
    record.Finish();
    m_szPendingString.clear();
}

void CXlsWriter::WriteMergedCells(const CWorksheet& sheet) {
    CBiffWriter& w = *m_pWriter;
    const std::vector<CRangeRef>& merged = sheet.m_lstMerged;
    // A sheet with 2000 merged ranges gets two records, one with 1026 and one with 974; a sheet
    // without any gets none.
    for (std::size_t at = 0; at < merged.size(); at += kMergesPerRecord) {
        const std::size_t n = std::min(kMergesPerRecord, merged.size() - at);
        w.PutHeader(BiffId::kMergedCells, static_cast<std::uint16_t>(2 + 8 * n));
        w.PutU16(static_cast<unsigned>(n));
        for (std::size_t k = at; k < at + n; ++k) {
            w.PutU16(static_cast<unsigned>(merged[k].iFirstRow - 1));
            w.PutU16(static_cast<unsigned>(merged[k].iLastRow - 1));
            w.PutU16(static_cast<unsigned>(merged[k].iFirstCol - 1));
            w.PutU16(static_cast<unsigned>(merged[k].iLastCol - 1));
        }
    }
}

// Called from WriteNewSheet only. A comment that cannot be written does not stop the save: each
// such message becomes a warning on the workbook.
void CXlsWriter::WriteComments(const CWorksheet& sheet) {
    if (sheet.m_comments.IsEmpty()) return;
    if (!m_pCommentDrawings) {
        // A sheet added to a .xls file read: its drawing would have to join the file's own.
        WarnNotCarried("The comments of worksheet \"" + sheet.GetName() + "\" (" +
                       DescribeCommentCells(sheet.m_comments) +
                       ") are not saved: a sheet added to a .xls file cannot take comments; save as .xlsx "
                       "to keep them.");
        return;
    }
    std::vector<std::string> lstNotCarried;
    m_pCommentDrawings->WriteSheetRecords(*m_pWriter, sheet.m_comments, sheet.GetName(), lstNotCarried);
    for (const std::string& szMessage : lstNotCarried) WarnNotCarried(szMessage);
}

void CXlsWriter::WarnNotCarried(const std::string& szMessage) const {
    // The workbook being saved is the caller's own; only its list of warnings changes.
    const_cast<CWorkbook&>(m_book).Warn(EExcelWarning::NotCarried, szMessage);
}

// Finds the array range a cell belongs to, or null. The range's first cell is excluded because
// WriteFormula writes it together with the ARRAY record; were it found here, a plain pointer to
// itself could take the place of the formula.
const CRangeRef* CXlsWriter::ArrayRangeAt(int iRow, int iCol) const {
    for (const CRangeRef& range : m_lstArrayRanges)
        if (iRow >= range.iFirstRow && iRow <= range.iLastRow && iCol >= range.iFirstCol &&
            iCol <= range.iLastCol && !(iRow == range.iFirstRow && iCol == range.iFirstCol))
            return &range;
    return nullptr;
}
