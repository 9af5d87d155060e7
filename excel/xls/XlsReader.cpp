/*
 * Turns the BIFF5 or BIFF8 stream of a .xls file into the workbook model, and keeps the records it
 * does not model so that a writer can put them back. Read opens the container, takes the globals
 * substream in one pass (ReadGlobals), then reads each sheet at the offset its BOUNDSHEET entry
 * gives, and converts the defined names last, as they need the finished sheets. CGlobals carries
 * versions, names and the formula budget across all sheets, while a CSheetState lives for one
 * worksheet. Within a sheet, cells and formulas are stored as they are met; shared formulas and
 * text results that arrive in later records wait in a pending list, which FinishSheet settles
 * after putting rows and cells in order.
 */
#include "excel/xls/XlsReader.h"

#include "platform/AsciiCase.h"
#include "excel/xls/biff/Biff5Formula.h"
#include "excel/xls/biff/BiffFormula.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xls/biff/BiffTokens.h"
#include "excel/CellAddress.h"
#include "excel/model/CellDamage.h"
#include "excel/model/SheetRules.h"
#include "excel/xls/RichTextRuns.h"
#include "excel/xls/SheetSettingsBiff.h"
#include "excel/model/StringPool.h"
#include "excel/model/StyleTable.h"
#include "excel/Workbook.h"
#include "excel/model/WorkbookLimits.h"
#include "excel/xls/XlsComments.h"
#include "excel/xls/XlsSource.h"
#include "excel/xls/XlsStyleImport.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <optional>

namespace {

// Error values by their code in BOOLERR and FORMULA records.
struct CBiffError {
    std::uint8_t iCode;
    std::string_view szText;
};
constexpr CBiffError kBiffErrors[] = {
    {0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
    {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"},
};

// A code missing from the table gives the index of #N/A, so an unknown error still shows as an
// error. Should ErrorIndexOf not know the text, index 0 is used, which keeps a negative value out
// of the unsigned result.
std::uint32_t ErrorIndexOfCode(std::uint8_t iCode) {
    std::string_view text = "#N/A";
    for (const CBiffError& e : kBiffErrors)
        if (e.iCode == iCode) text = e.szText;
    const int i = ErrorIndexOf(text);
    return static_cast<std::uint32_t>(i < 0 ? 0 : i);
}

// The sheet part of a reference, quoted when the name is not a plain word.
std::string QuotedSheetName(std::string_view szName) {
    // An empty name and one that starts with a digit, such as 2024, count as not plain and get
    // quotes. Bytes from 0x80 up pass as plain in the loop below, so accented names are not quoted
    // for that alone.
    bool bPlain = !szName.empty() && !std::isdigit(static_cast<unsigned char>(szName[0]));
    for (char c : szName)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
              static_cast<unsigned char>(c) >= 0x80))
            bPlain = false;
    // A name that reads as a cell reference (A1, XFD9) must be quoted as well.
    std::size_t i = 0;
    while (i < szName.size() && std::isalpha(static_cast<unsigned char>(szName[i]))) ++i;
    // Only one to three letters followed by nothing but digits look like a cell. Q1 has one letter
    // and the rest "1", so it becomes 'Q1'; Sheet1 has five letters and stays as it is; ABC has no
    // digits and stays too.
    if (i > 0 && i <= 3 && i < szName.size() &&
        std::all_of(szName.begin() + static_cast<std::ptrdiff_t>(i), szName.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        bPlain = false;
    if (bPlain) return std::string(szName);
    // Inside the quotes an apostrophe is written twice, as formulas demand: O'Brien becomes
    // 'O''Brien'.
    std::string out = "'";
    for (char c : szName) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

// The low 16 bits of n, low byte first: 300 (0x012C) gives the bytes 2C 01. Larger values lose
// their upper bits. The braces build a string of two characters; with parentheses the same
// arguments would mean a count and a fill character.
std::string TwoBytes(std::size_t n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)};
}

// Looks at the low two bits alone. Values 0 and 3 both give an empty text, which means a visible
// sheet. The leading space lets the result be appended straight after other attributes.
std::string StateAttribute(std::uint8_t iState) {
    switch (iState & 3) {
        case 1:
            return " state=\"hidden\"";
        case 2:
            return " state=\"veryHidden\"";
        default:
            return {};
    }
}

// The body of a record with the CONTINUE records after it, joined in szWhole when there are any.
std::string_view JoinedWithContinues(CBiffCursor& cursor, std::vector<std::string_view>& lstSegments,
                                     std::string_view szBody, std::string& szWhole) {
    // Without a CONTINUE record nothing is copied and the result is a view of the stream.
    // Otherwise it is a view of szWhole, so the caller's string must outlive it, and must be empty
    // on entry because the segments are appended to it.
    if (cursor.PeekId() != BiffId::kContinue) return szBody;
    lstSegments.assign(1, szBody);
    ReadContinues(cursor, lstSegments);
    for (std::string_view seg : lstSegments) szWhole.append(seg);
    return szWhole;
}

CExcelResult Damaged(const std::string& szWhat) {
    return CExcelResult::Failure("The workbook is damaged: " + szWhat + ".");
}

CExcelResult TooMuchFormulaText(std::uint64_t iMaxBytes) {
    return CExcelResult::Failure(
        "The workbook's formulas are too large to be read safely: their text passes " +
        GroupedNumber(iMaxBytes) + " bytes.");
}

CExcelResult TooManyStyles(const char* pWhat, std::uint64_t iMax) {
    return CExcelResult::Failure("The workbook is too large to be read safely: it has more than " +
                                 GroupedNumber(iMax) + " " + pWhat + ".");
}

CExcelResult TooManyStrings(std::uint64_t iMaxItems) {
    return CExcelResult::Failure(TooManyStringsMessage(iMaxItems));
}

}  // namespace

// What the globals substream says and the sheets need, alive for one call of CXlsReader::Read.
// Once names.pBudget points at the budget member, the object must stay where it is: a copy or move
// would leave the pointer aimed at the old one.
struct CXlsReader::CGlobals {
    int iBiffVersion = 8;
    int iCodePage = 1200;
    std::vector<std::string> lstSheetNames;  // in BOUNDSHEET order
    // Runs in step with names.lstSupBooks: ReadSupBook adds one entry to both, so an iSupBook
    // number from EXTERNSHEET can index either.
    std::vector<bool> lstSupBookIsSelf;
    // The NAME records as read, for the workbook's list of defined names once the sheets are.
    struct CNameRecord {
        std::string szName;  // built-in names with "_xlnm."
        std::uint16_t iFlags = 0, iTab = 0;
        // The first iTokens bytes are the formula itself and the remainder is its constant-array
        // data. ReadDefinedNames splits the string at that point.
        std::string szTokens;  // rgce, and what follows it (constant arrays)
        std::size_t iTokens = 0;
    };
    std::vector<CNameRecord> lstNameRecords;
    // One EXTERNSHEET entry: the number of a SUPBOOK and the first and last sheet in it, counted
    // from 0. ResolveExternSheets turns these into text once all sheet names are known.
    struct CXti {
        std::uint16_t iSupBook, iFirst, iLast;
    };
    std::vector<CXti> lstXti;
    CBiffFormulaNames names;
    CBiffFormulaBudget budget;  // names.pBudget
    // Zero until ReadGlobals has loaded the styles. Cells, rows and columns compare their format
    // index with it and drop one that is out of range.
    std::uint32_t iXfCount = 0;
    // BIFF5 3-D references name sheets by number: the entries made for them in names.
    std::map<std::pair<int, int>, int> mapBiff5Extern;
    std::map<int, CRangeRef> mapFilterRanges;  // by sheet (BOUNDSHEET order): its _FilterDatabase
    int iActiveTab = 0;

    // The BIFF8 form of a token array as the file stores it (BIFF5 tokens are converted).
    std::optional<std::string> Biff8Tokens(std::string_view szTokens) {
        // BIFF8 tokens pass through as a copy. BIFF5 tokens are converted, and each pair of sheet
        // numbers they name gets an entry in names.lstExternSheets, because the BIFF8 form refers
        // to sheets by an index into that list. No value comes back when the conversion fails, and
        // the callers then fall back to the last value or leave the formula out.
        if (iBiffVersion >= 8) return std::string(szTokens);
        return ConvertBiff5Formula(szTokens, iCodePage, [this](int iFirst, int iLast) {
            // The same pair of sheets is looked up first, so a thousand references to one sheet
            // share a single entry instead of adding a thousand.
            auto found = mapBiff5Extern.find({iFirst, iLast});
            if (found != mapBiff5Extern.end()) return found->second;
            // Sheet numbers outside the book, negative ones included, still get an entry with the
            // text #REF. The converted token needs a valid index, whatever the reference was
            // worth.
            std::string text = "#REF";
            const int iSheets = static_cast<int>(lstSheetNames.size());
            if (iFirst >= 0 && iLast >= 0 && iFirst < iSheets && iLast < iSheets)
                text = iFirst == iLast
                           ? QuotedSheetName(lstSheetNames[static_cast<std::size_t>(iFirst)])
                           : QuotedSheetName(lstSheetNames[static_cast<std::size_t>(iFirst)] + ":" +
                                             lstSheetNames[static_cast<std::size_t>(iLast)]);
            names.lstExternSheets.push_back(text);
            // The index is taken after the push, so the first pair gets 0. It is stored under the
            // pair before it is returned, which is what makes the lookup above find it next time.
            const int iIndex = static_cast<int>(names.lstExternSheets.size() - 1);
            mapBiff5Extern[{iFirst, iLast}] = iIndex;
            return iIndex;
        });
    }

    // A cell's formula from its own tokens: its text, and in BIFF8 the tokens to write again.
    void DecompileInto(const std::string& szTokens, std::string_view szExtra, int iRow0, int iCol0,
                       CWorksheet::CFormula& formula) {
        // A formula that cannot be turned into text leaves szText empty. The tokens are stored
        // with their two-byte length in front and the constant-array data behind, so the two parts
        // can be told apart again.
        formula.szText = DecompileBiffFormula(szTokens, szExtra, iRow0, iCol0, names).value_or("");
        // BIFF5 workbooks are saved anew from the text: their tokens are not kept.
        if (iBiffVersion >= 8)
            formula.szBiffTokens = TwoBytes(szTokens.size()) + szTokens + std::string(szExtra);
    }
};

// The working state of one worksheet between its BOF and its EOF. Rows, cells and formulas go
// straight into the sheet, while this object holds what links records to each other: pending
// formulas, shared formulas, the text awaited from a STRING record and the tallies of damage. It
// holds references to the sheet and the globals, which must outlive it.
struct CXlsReader::CSheetState {
    CSheetState(CWorksheet& sheetIn, CGlobals& globalsIn) : sheet(sheetIn), globals(globalsIn) {}
    CWorksheet& sheet;
    CGlobals& globals;
    std::uint32_t iSstCount = 0;
    // Where each row is in the sheet's rows (a .xls sheet has at most 65,536): rows are added
    // as they are met and cells to the end of their row, and both are put in order once the
    // sheet is read (FinishSheet), so that a sheet written bottom to top or right to left costs
    // no more than one written in order.
    std::vector<std::int32_t> lstRowPlace;
    // Set when a row or cell arrives out of order, so that FinishSheet can skip sorting a sheet
    // that was written in order.
    bool bRowsUnordered = false, bCellsUnordered = false;
    // Finds or adds the row with this 1-based number. lstRowPlace maps the number to an index in
    // m_lstRows, with -1 for a row not met yet. The reference is good until another row is added,
    // since the vector may then move its rows.
    CWorksheet::CRow& RowAt(int iRow) {
        // The table takes about 256 KB (65,537 places of four bytes), so it is made at the first
        // row; a sheet with no rows does without it.
        if (lstRowPlace.empty()) lstRowPlace.assign(kRowPlaces, -1);
        std::vector<CWorksheet::CRow>& rows = sheet.m_lstRows;
        std::int32_t& iPlace = lstRowPlace[static_cast<std::size_t>(iRow)];
        if (iPlace < 0) {
            // Comparing with the last row alone is enough: a list that has been ascending up to
            // now stays so exactly when the new number is larger than the last one. An equal
            // number cannot occur here, as that row would already have a place.
            bRowsUnordered = bRowsUnordered || (!rows.empty() && rows.back().iRow > iRow);
            iPlace = static_cast<std::int32_t>(rows.size());
            rows.emplace_back().iRow = iRow;
        }
        return rows[static_cast<std::size_t>(iPlace)];
    }
    // A new cell at the end of its row, out of column order or not.
    CWorksheet::CCell& AddCell(CWorksheet::CRow& row, int iCol) {
        // The comparison includes equality, so a cell written twice in a row also raises the flag
        // and FinishSheet gets to remove the earlier one.
        bCellsUnordered = bCellsUnordered || (!row.lstCells.empty() && row.lstCells.back().iCol >= iCol);
        CWorksheet::CCell& cell = row.lstCells.emplace_back();
        cell.iCol = static_cast<std::uint16_t>(iCol);
        return cell;
    }
    // Row numbers start at 1 and are used as indexes directly, so place 0 goes unused and 65,536
    // needs the extra place.
    static constexpr std::size_t kRowPlaces = 65536 + 1;  // rows 1 to 65,536
    std::size_t iBytesLeft = 0;  // of the stream after the sheet's start: bounds what is reserved
    std::string scratch;         // text of LABEL and STRING records
    std::vector<std::string_view> lstSegments;
    // The formula whose text result the next STRING record holds.
    std::optional<std::uint32_t> iPendingString;
    // Cells (0-based) that use a shared or array formula not yet read (it follows the first).
    struct CPending {
        std::uint32_t iFormula;
        int iRow, iCol;
        std::uint32_t iKey;
    };
    // An entry leaves this list when its SHRFMLA or ARRAY record supplies the formula. What is
    // still here at the end of the sheet becomes a plain value in FinishSheet.
    std::vector<CPending> lstPending;
    struct CShared {
        std::string szTokens, szExtra;  // rgce, rgcb
    };
    // Shared formulas met so far, by the same key. The record comes after the first cell that uses
    // it, so that first cell waits in lstPending and later cells find the formula here.
    std::map<std::uint32_t, CShared> mapShared;
    // The presence of a key is what counts. A cell that points at a key found here belongs to an
    // array formula or table and keeps its last value.
    std::map<std::uint32_t, bool> mapArray;  // anchors of array formulas and tables
    // The key of a pending cell kept as a value whose text a STRING record brings.
    static constexpr std::uint32_t kValuePending = 0xFFFFFFFFu;
    CCellDamageTally damage;  // cells not read as written, told once the sheet is read
    // Why the sheet is refused when it passes a limit of the workbook; cells past the limit
    // go to the spare cell until the record ends.
    std::string szRefusal;
    // Callers of CellAt can fill in the cell they get without a check of their own. Past the limit
    // that cell is this one, cleared at each use, and its content is dropped.
    CWorksheet::CCell spare;
    std::uint64_t iMergedSkipped = 0;                     // merged blocks past the limit
    std::uint64_t iColumnBytes = 0, iColumnsSkipped = 0;  // column formats set, and COLINFO past the limit
    // Counts a new cell (or formula) against the workbook's limit; false past it.
    bool CountCell() {
        CWorkbook& book = sheet.GetWorkbook();
        return CountAgainstLimit(book.m_read.iCells, book.m_limits.iMaxCells, TooManyCellsMessage);
    }
    bool CountFormula() {
        CWorkbook& book = sheet.GetWorkbook();
        return CountAgainstLimit(book.m_read.iFormulas, book.m_limits.iMaxFormulas, TooManyFormulasMessage);
    }
    bool CountAgainstLimit(std::uint64_t& iCount, std::uint64_t iMax,
                           std::string (*fnRefusal)(const std::string&, std::uint64_t)) {
        // The limit itself is still allowed: with a maximum of 100 the hundredth passes and the
        // 101st is refused. The first refusal is the one kept, and ReadSubstream stops the sheet
        // as soon as the current record is done.
        if (++iCount <= iMax) [[likely]]
            return true;
        if (szRefusal.empty()) szRefusal = fnRefusal(sheet.GetName(), iMax);
        return false;
    }
    // A formula cell kept as its last value (cell, already in its row): the value goes in
    // the cell, or for a text that a STRING record brings, in a formula slot for FinishSheet.
    void KeepFormulaValue(CWorksheet::CCell& cell, CWorksheet::CFormula&& formula, bool bTextFollows,
                          int iRow0, int iCol0) {
        if (cell.eKind == ECellKind::Text) {
            // The text comes in the STRING record; it reaches the cell through a formula slot
            // the cell does not point to, and FinishSheet makes it the cell's value.
            const auto iFormula = static_cast<std::uint32_t>(sheet.m_lstFormula.size());
            // The index of the text is not known yet. The cell holds 0 until FinishSheet adds the
            // text to the string pool and sets the real one.
            cell.iRef = 0;
            sheet.m_lstFormula.push_back(std::move(formula));
            if (bTextFollows) iPendingString = iFormula;
            // Added even when no STRING record is due, as for an empty text result: FinishSheet
            // then gives the cell the slot's empty text. The marker cannot match a real SHRFMLA or
            // ARRAY key, as the column in those comes from one byte and the low half is at most
            // 0x00FF.
            lstPending.push_back({iFormula, iRow0, iCol0, kValuePending});
        } else if (cell.eKind == ECellKind::Error) {
            cell.iRef = formula.iCachedError;
        } else {
            cell.dNumber = formula.dCachedNumber;
        }
    }
    // The cell a cell record writes at iCol0 (0-based) of iRow, or the spare cell past the
    // workbook's limit. A cell written again is added again: the last one counts (FinishSheet).
    CWorksheet::CCell& CellAt(int iRow, int iCol0, std::uint16_t iXf) {
        const int iCol = iCol0 + 1;
        CWorksheet::CCell* cell = CountCell() ? &AddCell(RowAt(iRow), iCol) : &(spare = {});
        cell->iCol = static_cast<std::uint16_t>(iCol);
        // A format index beyond the table falls back to format 0, so no cell in the model points
        // at a style that does not exist.
        cell->iStyle = iXf < globals.iXfCount ? iXf : 0;
        return *cell;
    }
};

CExcelResult CXlsReader::Read(CWorkbook& book, std::string_view szBytes, const std::string& szFileName) {
    // The source belongs to the workbook, because the stream and the record offsets kept in it are
    // needed after reading. The record references used below are offsets into source.szStream, so
    // that string must not change while sheets are read.
    book.m_pXlsSource = std::make_unique<CXlsSource>();
    CXlsSource& source = *book.m_pXlsSource;
    CExcelResult r = source.container.Open(szBytes);
    if (!r) return r;
    // The workbook stream: "Workbook" in BIFF8, "Book" in BIFF5; writers differ in letter case,
    // which the container's names ignore.
    for (std::string_view wanted : {"Workbook", "Book"}) {
        if (source.container.HasStream(wanted)) {
            source.szStreamPath = wanted;
            break;
        }
    }
    if (source.szStreamPath.empty())
        return CExcelResult::Failure("The file " + szFileName + " is not a workbook.");
    r = source.container.TakeStream(source.szStreamPath, source.szStream);
    if (!r) return r;
    // Sheet starts are 32-bit offsets in the file, and the map of substreams below uses the same
    // type. The limit keeps every position in the stream within that range.
    if (source.szStream.size() >= 0xFFFFFFF0u) return Damaged("the workbook stream is too large");

    CGlobals globals;
    globals.budget.iMaxTextBytes = book.m_limits.iMaxFormulaTextBytes;
    globals.budget.iWorkLeft = book.m_limits.iMaxFormulaWorkBytes;
    globals.names.pBudget = &globals.budget;
    r = ReadGlobals(book, source, globals, szFileName);
    if (!r) return r;

    // lstSheets has the same order and length as lstBoundSheets, chart and macro sheets included.
    // The one-based sheet number of a defined name can therefore index it directly.
    source.lstSheets.resize(source.lstBoundSheets.size());
    std::map<std::uint32_t, std::uint32_t> mapRead;  // the substreams read: begin -> end
    for (std::size_t i = 0; i < source.lstBoundSheets.size(); ++i) {
        const CBiffRecordRef& bound = source.lstBoundSheets[i];
        std::string_view body(source.szStream.data() + bound.iOffset, bound.iLength);
        CXlsSheetSource& sheetSource = source.lstSheets[i];
        // Six bytes are read here without a length check: ReadBoundSheet has already refused an
        // entry shorter than seven.
        sheetSource.iBegin = ReadU32(body.data());
        sheetSource.iState = ReadU8(body.data() + 4);
        sheetSource.iType = ReadU8(body.data() + 5);
        const std::string& name = globals.lstSheetNames[i];
        // The size is subtracted rather than adding 8 to iBegin, which could wrap around in 32
        // bits. Eight bytes cover the four-byte record header and the version and type that open
        // the BOF body; the type is thus at offset 6.
        if (sheetSource.iBegin >= source.szStream.size() || source.szStream.size() - sheetSource.iBegin < 8 ||
            ReadU16(source.szStream.data() + sheetSource.iBegin) != BiffId::kBof)
            return Damaged("sheet \"" + name + "\" does not start where the sheet list says");
        const std::uint16_t iBofType = ReadU16(source.szStream.data() + sheetSource.iBegin + 6);
        CWorksheet* pSheet = nullptr;
        // Both the sheet list and the BOF must say worksheet before a model sheet is made.
        // Otherwise pSheet stays null and ReadSubstream just keeps the records as they are.
        if (sheetSource.iType == 0 && iBofType == kBofWorksheet) {
            book.m_lstSheets.emplace_back(new CWorksheet(book, name));
            pSheet = book.m_lstSheets.back().get();
            // The position counts all sheets of the file, so it can differ from the index in
            // m_lstSheets. With a worksheet, a chart and a worksheet, the last one has position 2
            // and id 3 but is the second sheet of the model.
            pSheet->m_iSourcePosition = static_cast<int>(i);
            pSheet->m_iSheetId = static_cast<unsigned>(i + 1);
            pSheet->m_szSheetAttributes = StateAttribute(sheetSource.iState);
            sheetSource.pSheet = pSheet;
            BeginBiffSheetSettings(pSheet->m_settings);
            // The active tab is a number in the file's sheet order. When it names a chart or macro
            // sheet, no sheet is made active here.
            if (static_cast<int>(i) == globals.iActiveTab) book.m_pActiveSheet = pSheet;
        }
        globals.names.szFormulaSheet = QuotedSheetName(name);
        r = ReadSubstream(source, globals, sheetSource, pSheet, name);
        if (!r) return r;
        if (pSheet) ReadXlsComments(source, sheetSource, globals.iCodePage, pSheet->m_comments);
        if (pSheet) {
            auto filter = globals.mapFilterRanges.find(static_cast<int>(i));
            FinishBiffSheetSettings(pSheet->m_settings,
                                    filter == globals.mapFilterRanges.end() ? nullptr : &filter->second);
        }
        // Sheets that share bytes would let a small file make us read it over and over.
        auto next = mapRead.lower_bound(sheetSource.iBegin);
        // The substreams in the map do not overlap, so the neighbours on either side are enough to
        // check. With 100 to 200 already read, a sheet starting at 150 finds no later neighbour
        // but an earlier one ending at 200, past its start, and is refused. Two entries with the
        // same start meet in the first test. The check comes after the read because iEnd is known
        // only then.
        const bool bOverlaps = (next != mapRead.end() && next->first < sheetSource.iEnd) ||
                               (next != mapRead.begin() && std::prev(next)->second > sheetSource.iBegin);
        if (bOverlaps) return Damaged("sheet \"" + name + "\" overlaps another sheet");
        mapRead.emplace(sheetSource.iBegin, sheetSource.iEnd);
    }
    if (book.m_lstSheets.empty()) return CExcelResult::Failure("The workbook has no worksheet.");
    ReadDefinedNames(book, source, globals);
    // Names spend from the same budget as cells. ReadSubstream checks it after each record, but
    // the names were converted after the last sheet, so it is checked once more.
    if (globals.budget.bExhausted) return TooMuchFormulaText(book.m_limits.iMaxFormulaWorkBytes);
    return CExcelResult::Success();
}

void CXlsReader::ReadDefinedNames(CWorkbook& book, CXlsSource& source, CGlobals& globals) {
    // k numbers the NAME records in file order and also indexes source.lstNames, since ReadName
    // adds one entry to each list for every record, even a record too short to hold a name.
    for (std::size_t k = 0; k < globals.lstNameRecords.size(); ++k) {
        const CGlobals::CNameRecord& record = globals.lstNameRecords[k];
        // Macros and the names of functions the format lacks are no names of values.
        if (record.iFlags & 0x0E) {
            // The names with the _xlfn. prefix are placeholders for functions and are passed over
            // in silence; other macro and function names are listed as left out of the model.
            if (record.szName.rfind("_xlfn.", 0) != 0) book.m_lstNamesNotInList.push_back(record.szName);
            continue;
        }
        CDefinedName name;
        name.szName = record.szName;
        name.bHidden = (record.iFlags & 0x01) != 0;
        if (record.iTab > 0) {
            // iTab is 0 for a name of the whole workbook and otherwise the sheet's number counted
            // from 1, so 3 means lstSheets[2].
            const std::size_t i = record.iTab - 1u;
            name.pSheet = i < source.lstSheets.size() ? source.lstSheets[i].pSheet : nullptr;
            // A name of a chart or macro sheet stays in the file only.
            if (!name.pSheet) {
                book.m_lstNamesNotInList.push_back(name.szName);
                continue;
            }
            globals.names.szFormulaSheet = QuotedSheetName(globals.lstSheetNames[i]);
        } else {
            globals.names.szFormulaSheet.clear();
        }
        std::optional<std::string> text;
        // The tokens are cut off from the constant arrays before conversion. For BIFF5 the array
        // data is not passed on at all, as it is read only in BIFF8's layout.
        std::optional<std::string> tokens =
            globals.Biff8Tokens(std::string_view(record.szTokens).substr(0, record.iTokens));
        if (tokens && !tokens->empty())
            text = DecompileBiffFormula(*tokens,
                                        globals.iBiffVersion >= 8
                                            ? std::string_view(record.szTokens).substr(record.iTokens)
                                            : std::string_view(),
                                        0, 0, globals.names);
        if (!text || name.szName.empty()) {
            book.m_lstNamesNotInList.push_back(name.szName);
            continue;
        }
        name.szFormula = std::move(*text);
        // A second name of the same scope (a writer that stored "_xlnm.Print_Area" as text
        // beside the built-in one) would make the name ambiguous: the first one counts.
        if (std::any_of(book.m_lstNames.begin(), book.m_lstNames.end(), [&](const CDefinedName& other) {
                // Scope is part of the comparison, so Total on one sheet and Total for the whole
                // book can both stay. TOTAL and total in one scope are the same name.
                return other.pSheet == name.pSheet && EqualsIgnoringAsciiCase(other.szName, name.szName);
            }))
            continue;
        if (k < source.lstNames.size()) {
            // Tells the source that this record now has a counterpart in the model, together with
            // the formula and hidden flag as read. This must come before the move below, which
            // empties name.
            source.lstNames[k].bInModel = true;
            source.lstNames[k].szFormula = name.szFormula;
            source.lstNames[k].bHidden = name.bHidden;
        }
        book.m_lstNames.push_back(std::move(name));
    }
}

// One pass over the globals substream, record by record: what the records say goes to
// globals, source and the workbook, the styles to styles until the pass is over.
struct CXlsReader::CGlobalsPass {
    // The styles importer takes the version and code page at construction, so ReadGlobalsBof must
    // have run first. A CODEPAGE record met later reaches it through SetCodePage.
    CGlobalsPass(CWorkbook& bookIn, CXlsSource& sourceIn, CGlobals& globalsIn, CBiffCursor& cursorIn,
                 const std::string& szFileNameIn)
        : book(bookIn),
          source(sourceIn),
          globals(globalsIn),
          cursor(cursorIn),
          szFileName(szFileNameIn),
          styles(globalsIn.iBiffVersion, globalsIn.iCodePage) {}
    CWorkbook& book;
    CXlsSource& source;
    CGlobals& globals;
    CBiffCursor& cursor;
    const std::string& szFileName;
    CXlsStyleImport styles;
    std::vector<std::string_view> lstSegments;
    std::vector<CBiffRecordRef> lstContinues;
    std::string szJoined;
    std::uint64_t iFonts = 0, iFormats = 0, iXfs = 0;

    // The record's body with the CONTINUE records after it, which are kept as records too.
    std::string_view JoinContinues(std::string_view szFirst) {
        // The result points either into the stream or at szJoined, which the next call overwrites,
        // so it must be used up before then. The caller stores the first record in lstGlobals
        // before calling; the CONTINUE records added here then follow it in file order.
        lstSegments.assign(1, szFirst);
        lstContinues.clear();
        ReadContinues(cursor, lstSegments, &lstContinues);
        for (const CBiffRecordRef& c : lstContinues) source.lstGlobals.push_back(c);
        if (lstSegments.size() == 1) return szFirst;
        szJoined.clear();
        for (std::string_view s : lstSegments) szJoined.append(s);
        return szJoined;
    }
    // Reads the records up to the EOF of the globals.
    CExcelResult ReadRecords() {
        CBiffRecordRef rec;
        std::string_view szBody;
        bool bEnded = false;
        while (!bEnded && cursor.Next(rec, szBody)) {
            CExcelResult r = ReadRecord(rec, szBody, bEnded);
            if (!r) return r;
        }
        // Running out of records before the EOF is a failure, as the sheets need complete globals.
        // The cursor tells a record that claims too many bytes from a stream that just stops.
        if (!bEnded)
            return Damaged(cursor.Failed() ? "a record runs past the end of the workbook stream"
                                           : "the workbook stream ends before its global part");
        return CExcelResult::Success();
    }
    CExcelResult ReadRecord(const CBiffRecordRef& rec, std::string_view szBody, bool& bEnded) {
        const std::uint64_t iMaxStyles = book.m_limits.iMaxXlsStyleRecords;
        switch (rec.iId) {
            case BiffId::kEof:
                source.lstGlobals.push_back(rec);
                bEnded = true;
                break;
            // A password-protected file is refused as soon as this record is met, since the record
            // bodies that follow would be encrypted and make no sense.
            case BiffId::kFilePass:
                return CExcelResult::Failure(
                    "The workbook " + szFileName +
                    " is protected by a password; remove the password in the spreadsheet "
                    "program and save it again.");
            case BiffId::kCodePage:
                source.lstGlobals.push_back(rec);
                if (szBody.size() >= 2) ReadCodePage(szBody);
                break;
            case BiffId::kWindow1:
                source.lstGlobals.push_back(rec);
                // The active tab is at offset 10, so a shorter body leaves tab 0 active.
                if (szBody.size() >= 12) globals.iActiveTab = ReadU16(szBody.data() + 10);
                break;
            case BiffId::kDateMode:
                source.lstGlobals.push_back(rec);
                if (szBody.size() >= 2) book.m_b1904 = ReadU16(szBody.data()) != 0;
                break;
            case BiffId::kBoundSheet:
                return ReadBoundSheet(rec, szBody);
            case BiffId::kSst:
                // The string table and its index are not added to lstGlobals, unlike the styles
                // and names. The strings live on in the workbook's string pool.
                return ReadSharedStrings(szBody);
            case BiffId::kExtSst:
                // Nothing in this record is used. The CONTINUE records after it are taken off the
                // cursor so that they do not land in lstGlobals without the record they belong to.
                lstSegments.assign(1, szBody);
                ReadContinues(cursor, lstSegments);
                break;
            case BiffId::kFont:
                // Counted before the record is stored or parsed, so a file with more than the
                // limit is refused at the first one too many. Fonts, number formats and cell
                // formats each have their own count against the same limit.
                if (++iFonts > iMaxStyles) return TooManyStyles("fonts", iMaxStyles);
                source.lstGlobals.push_back(rec);
                styles.AddFont(szBody);
                break;
            case BiffId::kFormat:
                if (++iFormats > iMaxStyles) return TooManyStyles("number formats", iMaxStyles);
                source.lstGlobals.push_back(rec);
                styles.AddFormat(JoinContinues(szBody));
                break;
            case BiffId::kXf:
                if (++iXfs > iMaxStyles) return TooManyStyles("cell formats", iMaxStyles);
                source.lstGlobals.push_back(rec);
                styles.AddXf(szBody);
                break;
            case BiffId::kPalette:
                source.lstGlobals.push_back(rec);
                styles.SetPalette(szBody);
                break;
            case BiffId::kSupBook:
                source.lstGlobals.push_back(rec);
                ReadSupBook(szBody);
                break;
            case BiffId::kExternName:
                source.lstGlobals.push_back(rec);
                ReadExternName(JoinContinues(szBody));
                break;
            case BiffId::kExternSheet:
                source.lstGlobals.push_back(rec);
                ReadExternSheet(JoinContinues(szBody));
                break;
            case BiffId::kName:
                source.lstGlobals.push_back(rec);
                ReadName(JoinContinues(szBody));
                break;
            default:
                source.lstGlobals.push_back(rec);
                break;
        }
        return CExcelResult::Success();
    }
    void ReadCodePage(std::string_view szBody) {
        std::uint16_t iPage = ReadU16(szBody.data());
        // Apple's Roman and Windows' Latin pages under their old numbers.
        if (iPage == 0x8000) iPage = 10000;
        if (iPage == 0x8001) iPage = 1252;
        // BIFF8 strings do not depend on this record, so the page set from the BOF stays in force
        // for them. The value is still noted in the source for both versions.
        if (globals.iBiffVersion < 8) {
            globals.iCodePage = iPage;
            styles.SetCodePage(iPage);
        }
        source.iCodePage = iPage;
    }
    CExcelResult ReadBoundSheet(const CBiffRecordRef& rec, std::string_view szBody) {
        // Four bytes of offset, one of state, one of type and at least one of name. Read relies on
        // this check when it takes the first six.
        if (szBody.size() < 7) return Damaged("a sheet entry is cut off");
        // Tested before the name is added, so exactly iMaxSheets entries are allowed, chart and
        // macro sheets included.
        if (globals.lstSheetNames.size() >= book.m_limits.iMaxSheets)
            return CExcelResult::Failure(TooManySheetsMessage(book.m_limits.iMaxSheets));
        std::string name;
        CBiffSegmentReader reader(szBody.substr(6));
        if (!ReadBiffString(reader, 1, globals.iBiffVersion, globals.iCodePage, name))
            return Damaged("a sheet name is cut off");
        globals.lstSheetNames.push_back(std::move(name));
        source.lstBoundSheets.push_back(rec);
        return CExcelResult::Success();
    }
    CExcelResult ReadSharedStrings(std::string_view szBody) {
        lstSegments.assign(1, szBody);
        ReadContinues(cursor, lstSegments);
        bool bTooMany = false;
        // The function reports both kinds of failure as false, and bTooMany tells a table past the
        // limit from one that is cut off.
        if (!ReadSharedStringTable(lstSegments, *book.m_pStrings, source.iSstCount,
                                   book.m_limits.iMaxSharedStrings, &bTooMany))
            return bTooMany ? TooManyStrings(book.m_limits.iMaxSharedStrings)
                            : Damaged("the shared-string table is cut off");
        // Runs refer to fonts, and styles holds just what came before this record. The same
        // segments are gone through again, after the strings themselves are in the pool.
        ApplySharedStringRuns(lstSegments, styles, *book.m_pStrings);
        return CExcelResult::Success();
    }
    void ReadSupBook(std::string_view szBody) {
        const char* p = szBody.data();
        CBiffFormulaNames::CSupBook supBook;
        supBook.bSelf = szBody.size() >= 4 && ReadU16(p + 2) == 0x0401;
        supBook.bAddIn = szBody.size() >= 4 && ReadU16(p) == 1 && ReadU16(p + 2) == 0x3A01;
        // Only the first add-in book is remembered. Its number is taken before the push below,
        // when the size of the list is still the index the new book will get.
        if (supBook.bAddIn && source.iAddInSupBook < 0)
            source.iAddInSupBook = static_cast<int>(globals.names.lstSupBooks.size());
        globals.lstSupBookIsSelf.push_back(supBook.bSelf);
        globals.names.lstSupBooks.push_back(std::move(supBook));
    }
    // The names of the SUPBOOK before it: add-in functions, names of other books.
    void ReadExternName(std::string_view szAll) {
        // These names belong to the SUPBOOK met last, so one that comes before any SUPBOOK has no
        // owner and is ignored.
        if (globals.names.lstSupBooks.empty()) return;
        std::string name;
        if (globals.iBiffVersion >= 8 && szAll.size() >= 8) {
            CBiffSegmentReader reader(szAll.substr(6));
            ReadBiffString(reader, 1, 8, globals.iCodePage, name);
        }
        CBiffFormulaNames::CSupBook& supBook = globals.names.lstSupBooks.back();
        // A name that was not read is still added as an empty text, as formulas refer to these
        // names by number and a gap would shift the ones after it. This push copies the string;
        // the one below may then move it.
        supBook.lstNames.push_back(name);
        if (static_cast<int>(globals.names.lstSupBooks.size()) - 1 == source.iAddInSupBook)
            source.lstAddInNames.push_back(std::move(name));
    }
    void ReadExternSheet(std::string_view szAll) {
        if (globals.iBiffVersion < 8 || szAll.size() < 2) return;
        // The smaller of the count claimed and the entries that fit. A body of 14 bytes holds (14
        // - 2) / 6 = 2 entries, even if it claims 100.
        const std::size_t n = std::min<std::size_t>(ReadU16(szAll.data()), (szAll.size() - 2) / 6);
        for (std::size_t i = 0; i < n; ++i) {
            const char* x = szAll.data() + 2 + i * 6;
            globals.lstXti.push_back({ReadU16(x), ReadU16(x + 2), ReadU16(x + 4)});
        }
    }
    void ReadName(std::string_view szAll) {
        std::string name;
        CGlobals::CNameRecord record;
        // A shorter record leaves all fields empty, yet the three lists below each get an entry.
        // Formulas name these records by number, so skipping a bad one would make later numbers
        // point at the wrong name.
        if (szAll.size() >= 14) ReadNameFields(szAll, record, name);
        CXlsSource::CName listed;
        listed.szName = record.szName;
        listed.iTab = record.iTab;
        listed.bFunction = (record.iFlags & 0x0A) != 0;  // a macro or function name
        source.lstNames.push_back(std::move(listed));
        globals.names.lstDefinedNames.push_back(std::move(name));
        int iFilterSheet = 0;
        CRangeRef filterRange;
        // A later filter name for the same sheet replaces an earlier one. Read hands the range to
        // FinishBiffSheetSettings when that sheet is done.
        if (globals.iBiffVersion >= 8 && ReadFilterDatabaseName(szAll, iFilterSheet, filterRange))
            globals.mapFilterRanges[iFilterSheet] = filterRange;
        globals.lstNameRecords.push_back(std::move(record));
    }
    // A NAME record's fields: the record as kept, and name, the name as formulas show it
    // (a built-in name without its prefix).
    void ReadNameFields(std::string_view szAll, CGlobals::CNameRecord& record, std::string& name) const {
        record.iFlags = ReadU16(szAll.data());
        const bool bBuiltin = (record.iFlags & 0x20) != 0;
        const std::uint8_t iLength = ReadU8(szAll.data() + 3);
        const std::uint16_t iTokens = ReadU16(szAll.data() + 4);
        record.iTab = ReadU16(szAll.data() + 8);
        // Starts at the end of the body, which means no tokens. A BIFF8 record of exactly 14 bytes
        // has no room for the byte that tells the character width and keeps this value.
        std::size_t iAfterName = szAll.size();
        if (globals.iBiffVersion >= 8) {
            if (szAll.size() >= 15) {
                const bool bWide = (ReadU8(szAll.data() + 14) & 1) != 0;
                CBiffSegmentReader reader(szAll.substr(15));
                ReadBiffUnicodeChars(reader, iLength, bWide, name);
                // The length counts characters, not bytes. Five characters of two bytes each end
                // at 15 + 10 = 25, and in one-byte form at 20.
                iAfterName = 15 + static_cast<std::size_t>(iLength) * (bWide ? 2 : 1);
            }
        } else {
            // BIFF5: the sheet is the same field, counted the same way.
            AppendCodePageText(name, szAll.substr(14, iLength), globals.iCodePage);
            iAfterName = 14 + static_cast<std::size_t>(iLength);
        }
        if (bBuiltin && !name.empty() &&
            static_cast<unsigned char>(name[0]) < std::size(kBuiltinDefinedNames))
            record.szName = std::string(kBuiltinNamePrefix) +
                            std::string(kBuiltinDefinedNames[static_cast<unsigned char>(name[0])]);
        else
            record.szName = name;
        // In a built-in name the single character is an index into the table. This step comes
        // after record.szName is set, because both start from that character and it is overwritten
        // here.
        if (bBuiltin && !name.empty() &&
            static_cast<unsigned char>(name[0]) < std::size(kBuiltinDefinedNames))
            name = std::string(kBuiltinDefinedNames[static_cast<unsigned char>(name[0])]);
        // A name that claims to reach past the record leaves szTokens empty, and ReadDefinedNames
        // then lists it as not in the model. Otherwise the token length is cut to the bytes that
        // are there, so the split at iTokens stays in range.
        if (iAfterName <= szAll.size()) {
            record.szTokens = std::string(szAll.substr(iAfterName));
            record.iTokens = std::min<std::size_t>(iTokens, record.szTokens.size());
        }
    }
};

CExcelResult CXlsReader::ReadGlobals(CWorkbook& book, CXlsSource& source, CGlobals& globals,
                                     const std::string& szFileName) {
    CBiffCursor cursor(source.szStream);
    CExcelResult r = ReadGlobalsBof(cursor, source, globals, szFileName);
    if (!r) return r;
    CGlobalsPass pass(book, source, globals, cursor, szFileName);
    r = pass.ReadRecords();
    if (!r) return r;
    // Done after the pass, when all sheet names and SUPBOOK records are in. BIFF5 files have no
    // entries in lstXti, so lstExternSheets stays empty here and is filled by Biff8Tokens as
    // references turn up.
    ResolveExternSheets(source, globals);
    // One entry for each NAME record, in step with lstDefinedNames: the quoted sheet of a name
    // that belongs to one sheet, and an empty text for a name of the whole book or with a sheet
    // number out of range.
    for (const CGlobals::CNameRecord& record : globals.lstNameRecords)
        globals.names.lstDefinedNameSheets.push_back(
            record.iTab > 0 && record.iTab <= globals.lstSheetNames.size()
                ? QuotedSheetName(globals.lstSheetNames[record.iTab - 1u])
                : std::string());

    // The importer collects fonts, formats and cell formats in file order and hands them over as
    // styles XML, so the model loads them through the same Load call as other style XML. The
    // counts below are taken from the importer too, and iXfCount then bounds each format index in
    // the sheets.
    const CXlsStyleImport& styles = pass.styles;
    std::string why;
    if (!book.m_pStyles->Load(styles.BuildStylesXml(), why))
        return CExcelResult::Failure("The workbook's " + why + ".");
    source.iXfCount = styles.XfCount();
    source.iFontCount = styles.FontCount();
    source.palette = styles.Palette();
    source.bCustomPalette = styles.HasCustomPalette();
    globals.iXfCount = styles.XfCount();
    return CExcelResult::Success();
}

CExcelResult CXlsReader::ReadGlobalsBof(CBiffCursor& cursor, CXlsSource& source, CGlobals& globals,
                                        const std::string& szFileName) {
    CBiffRecordRef rec;
    std::string_view body;
    // The version and type take four bytes; with fewer the BOF says nothing useful. When the first
    // record is not such a BOF, the first two bytes of the stream decide between the message for
    // an old format and the one for a file that is no workbook.
    if (!cursor.Next(rec, body) || rec.iId != BiffId::kBof || body.size() < 4) {
        // BIFF2-4 files start with other BOF ids: a worksheet of a format older than 1993.
        const std::uint16_t iFirst = source.szStream.size() >= 2 ? ReadU16(source.szStream.data()) : 0;
        if (iFirst == 0x0009 || iFirst == 0x0209 || iFirst == 0x0409)
            return CExcelResult::Failure("The workbook " + szFileName +
                                         " is in a .xls format older than Excel 5, which cannot be read.");
        return CExcelResult::Failure("The file " + szFileName + " is not a workbook.");
    }
    const std::uint16_t iVersion = ReadU16(body.data());
    if (iVersion == kBiff8Version)
        globals.iBiffVersion = 8;
    else if (iVersion == kBiff5Version)
        globals.iBiffVersion = 5;
    else
        globals.iBiffVersion = body.size() >= 16 ? 8 : 5;
    if (ReadU16(body.data() + 2) != kBofGlobals)
        return CExcelResult::Failure(
            "The file " + szFileName +
            " holds a single worksheet without a workbook part, which cannot be read.");
    // Starting values until a CODEPAGE record comes. For BIFF8 it stays 1200, UTF-16; a BIFF5 file
    // without that record is read as Windows Latin.
    globals.iCodePage = globals.iBiffVersion >= 8 ? 1200 : 1252;
    source.iBiffVersion = globals.iBiffVersion;
    source.lstGlobals.push_back(rec);
    return CExcelResult::Success();
}

// The text of each EXTERNSHEET entry as formulas show it, and which entries are this book's.
void CXlsReader::ResolveExternSheets(CXlsSource& source, CGlobals& globals) {
    for (const CGlobals::CXti& xti : globals.lstXti) {
        // Each entry of lstXti adds one element to the three lists filled here, the unusable ones
        // included, so the index in a formula fits all of them. A SUPBOOK number out of range
        // becomes -1.
        globals.names.lstExternSheetBooks.push_back(
            xti.iSupBook < globals.names.lstSupBooks.size() ? static_cast<int>(xti.iSupBook) : -1);
        source.lstExternSheetIsSelf.push_back(xti.iSupBook < globals.lstSupBookIsSelf.size() &&
                                              globals.lstSupBookIsSelf[xti.iSupBook]);
        // The first entry that points at the add-in book. The size less one is its index, because
        // the push above has already happened.
        if (source.iAddInExternSheet < 0 && source.iAddInSupBook >= 0 && xti.iSupBook == source.iAddInSupBook)
            source.iAddInExternSheet = static_cast<int>(globals.names.lstExternSheetBooks.size() - 1);
        const bool bSelf =
            xti.iSupBook < globals.lstSupBookIsSelf.size() && globals.lstSupBookIsSelf[xti.iSupBook];
        // References into other books and to sheets that do not exist, such as deleted ones, show
        // as #REF.
        if (!bSelf || xti.iFirst >= globals.lstSheetNames.size() ||
            xti.iLast >= globals.lstSheetNames.size()) {
            globals.names.lstExternSheets.emplace_back("#REF");
            continue;
        }
        std::string first = globals.lstSheetNames[xti.iFirst];
        if (xti.iLast != xti.iFirst) {
            // A range of sheets is quoted as a whole when either name needs it.
            std::string both = first + ":" + globals.lstSheetNames[xti.iLast];
            // The joined text cannot be tested by itself, since the colon would make
            // QuotedSheetName quote it in each case. Jan and Mar, both plain, give Jan:Mar; My
            // Data and Mar give 'My Data:Mar', with one pair of quotes around the whole.
            std::string q1 = QuotedSheetName(first), q2 = QuotedSheetName(globals.lstSheetNames[xti.iLast]);
            globals.names.lstExternSheets.push_back(
                q1 == first && q2 == globals.lstSheetNames[xti.iLast] ? both : QuotedSheetName(both));
        } else {
            globals.names.lstExternSheets.push_back(QuotedSheetName(first));
        }
    }
}

CExcelResult CXlsReader::ReadSubstream(CXlsSource& source, CGlobals& globals, CXlsSheetSource& sheetSource,
                                       CWorksheet* pSheet, const std::string& szSheetName) {
    CBiffCursor cursor(source.szStream, sheetSource.iBegin);
    CBiffRecordRef rec;
    std::string_view body;
    cursor.Next(rec, body);  // the BOF, checked by the caller
    sheetSource.lstKept.push_back(rec);
    // Filled for a worksheet and left empty for other sheets. The loop below dereferences it only
    // after it has dealt with the case of no pSheet.
    std::optional<CSheetState> state;
    if (pSheet) {
        state.emplace(*pSheet, globals);
        state->iSstCount = source.iSstCount;
        state->iBytesLeft = source.szStream.size() - sheetSource.iBegin;
    }
    int iDepth = 1;  // charts inside a worksheet are substreams of their own
    bool bCellTableSeen = false, bPreviousRebuilt = false;
    while (iDepth > 0 && cursor.Next(rec, body)) {
        const std::uint16_t iId = rec.iId;
        // Sheets without a model, and charts inside a worksheet, are kept record by record.
        // Counting BOF and EOF finds the EOF that closes the sheet: one embedded chart takes the
        // depth from 1 to 2 and back.
        if (!pSheet || iDepth > 1) {
            sheetSource.lstKept.push_back(rec);
            if (iId == BiffId::kBof) ++iDepth;
            if (iId == BiffId::kEof) --iDepth;
            continue;
        }
        if (iId == BiffId::kBof) {
            ++iDepth;
            sheetSource.lstKept.push_back(rec);
            bPreviousRebuilt = false;
            continue;
        }
        if (iId == BiffId::kEof) {
            --iDepth;
            sheetSource.lstKept.push_back(rec);
            continue;
        }
        // A CONTINUE shares the fate of the record before it, as it would be meaningless alone.
        // Those that ReadSheetRecord has already taken off the cursor do not come past here.
        const bool bRebuilt = iId == BiffId::kContinue ? bPreviousRebuilt : IsRebuiltSheetRecord(iId);
        KeepSheetRecord(sheetSource, rec, bRebuilt, bCellTableSeen);
        bPreviousRebuilt = bRebuilt;
        CSheetState& s = *state;
        ReadSheetRecord(s, cursor, source, rec, body);
        // Both checks follow each record, so a file past a limit is given up at once. They also
        // protect FinishSheet, which could otherwise meet pending entries whose formula slot was
        // not added.
        if (!s.szRefusal.empty()) [[unlikely]]
            return CExcelResult::Failure(s.szRefusal);
        if (globals.budget.bExhausted) [[unlikely]]
            return TooMuchFormulaText(pSheet->GetWorkbook().m_limits.iMaxFormulaWorkBytes);
    }
    // The records ran out before the closing EOF. The sheet fails as a whole; it is not shown with
    // part of its cells.
    if (iDepth > 0)
        return Damaged(cursor.Failed()
                           ? "sheet \"" + szSheetName + "\" has a record that runs past the end of the file"
                           : "sheet \"" + szSheetName + "\" is cut off");
    sheetSource.iEnd = cursor.Position();
    // With neither a cell table nor DIMENSIONS, the place for the cells is just before the last
    // kept record, which is the sheet's EOF.
    if (pSheet && !bCellTableSeen && sheetSource.iCellTablePosition == 0)
        sheetSource.iCellTablePosition = sheetSource.lstKept.empty() ? 0 : sheetSource.lstKept.size() - 1;
    if (state) {
        // The pending formulas must be settled first, while the state still knows them. The
        // warnings then gather the damage of the whole sheet into a few messages.
        FinishSheet(*state);
        WarnSheetDamage(*state, source.iSstCount, szSheetName);
    }
    return CExcelResult::Success();
}

void CXlsReader::KeepSheetRecord(CXlsSheetSource& sheetSource, const CBiffRecordRef& rec, bool bRebuilt,
                                 bool& bCellTableSeen) {
    // A record the writer builds anew is not kept; where the first of the cell table was is.
    if (!bRebuilt) {
        sheetSource.lstKept.push_back(rec);
        return;
    }
    // iCellTablePosition is an index into lstKept: the number of kept records that go before the
    // cells. DIMENSIONS sets it provisionally and the first cell-table record settles it. After
    // that it stays, so later rebuilt records do not move it.
    if (rec.iId == BiffId::kDimensions && !bCellTableSeen)
        sheetSource.iCellTablePosition = sheetSource.lstKept.size();
    if (IsCellTableRecord(rec.iId) && !bCellTableSeen) {
        sheetSource.iCellTablePosition = sheetSource.lstKept.size();
        bCellTableSeen = true;
    }
}

void CXlsReader::ReadSheetRecord(CSheetState& s, CBiffCursor& cursor, CXlsSource& source,
                                 const CBiffRecordRef& rec, std::string_view szBody) {
    CGlobals& globals = s.globals;
    const std::uint16_t iId = rec.iId;
    // Made anew for each record, so JoinedWithContinues finds it empty, and it lives until the
    // record has been read.
    std::string szWhole;  // a record that goes on in CONTINUE records, joined
    switch (iId) {
        case BiffId::kFormula:
            // A formula with constant arrays may go on in CONTINUE records.
            ReadFormula(s, JoinedWithContinues(cursor, s.lstSegments, szBody, szWhole));
            break;
        case BiffId::kShrFmla:
        case BiffId::kArray:
        case BiffId::kTable:
            ResolveSharedFormula(s, iId, szBody);
            break;
        case BiffId::kString:
            ReadFormulaString(s, cursor, szBody);
            break;
        case BiffId::kLabel:
        case BiffId::kRString:
            ReadCellRecord(s, iId, JoinedWithContinues(cursor, s.lstSegments, szBody, szWhole));
            break;
        case BiffId::kNumber:
        case BiffId::kRk:
        case BiffId::kMulRk:
        case BiffId::kBlank:
        case BiffId::kMulBlank:
        case BiffId::kLabelSst:
        case BiffId::kBoolErr:
            ReadCellRecord(s, iId, szBody);
            break;
        case BiffRuleId::kCondFmt:
        case BiffRuleId::kCf:
        case BiffRuleId::kDVal:
        case BiffRuleId::kDv:
        case BiffRuleId::kCf12:
            // These rules are read from BIFF8 files alone. Their formulas use the names gathered
            // from the globals, and their colours the file's palette.
            if (globals.iBiffVersion >= 8)
                CSheetRules::ReadXlsRecord(s.sheet, iId, szBody, {&globals.names, &source.palette});
            break;
        default:
            // A record not handled above goes to both readers, one for rows, columns and merged
            // cells and one for the sheet's settings.
            ReadSheetLayoutRecord(s, iId, szBody);
            ReadBiffSheetSetting(s.sheet.m_settings, iId, szBody,
                                 {globals.iBiffVersion, globals.iCodePage, &source.palette});
            break;
    }
}

void CXlsReader::ReadFormulaString(CSheetState& s, CBiffCursor& cursor, std::string_view szBody) {
    // The text result of the formula before it, which may go on in CONTINUE records.
    s.lstSegments.assign(1, szBody);
    // The CONTINUE records are taken even if no formula waits for a text, so that the main loop
    // does not meet them by themselves.
    ReadContinues(cursor, s.lstSegments);
    if (!s.iPendingString) return;
    s.scratch.clear();
    CBiffSegmentReader reader(s.lstSegments);
    if (ReadBiffString(reader, 2, s.globals.iBiffVersion, s.globals.iCodePage, s.scratch))
        s.sheet.m_lstFormula[*s.iPendingString].szCachedText = s.scratch;
    // The text is used up. A second STRING record without a new formula before it finds nothing
    // waiting and changes nothing.
    s.iPendingString.reset();
}

void CXlsReader::WarnSheetDamage(const CSheetState& s, std::uint32_t iSstCount,
                                 const std::string& szSheetName) {
    CWorkbook& book = s.sheet.GetWorkbook();
    const std::string szWhere = "sheet \"" + szSheetName + "\"";
    for (std::string& szMessage : s.damage.Messages(szWhere, iSstCount))
        book.Warn(EExcelWarning::Damaged, std::move(szMessage));
    if (s.iColumnsSkipped > 0)
        book.Warn(EExcelWarning::Damaged, ColumnsSkippedMessage(szWhere, s.iColumnsSkipped));
    if (s.iMergedSkipped > 0)
        book.Warn(EExcelWarning::Damaged,
                  MergedRangesSkippedMessage(szWhere, s.iMergedSkipped, book.m_limits.iMaxMergedRanges));
}

namespace {

// The format's grid has 256 columns; a cell past them is damage, read while a workbook can hold it.
constexpr int kMaxXlsColumns = 256;

void CountColumnPastGrid(CCellDamageTally& damage, int iRow, int iCol0) {
    damage.Count(iCol0 >= kMaxSheetColumns ? ECellDamage::ColumnOutsideGrid : ECellDamage::ColumnOutsideXls,
                 iRow, iCol0 + 1, "column " + std::to_string(iCol0 + 1));
}

}  // namespace

void CXlsReader::ReadCellRecord(CSheetState& s, std::uint16_t iId, std::string_view szBody) {
    // Row, column and format take two bytes each and open all of these records. Each case below
    // checks for the further bytes it reads.
    if (szBody.size() < 6) return;
    const char* p = szBody.data();
    // The file counts rows from 0 and the model from 1. The 16-bit field gives at most 65,536
    // here, the last place RowAt has.
    const int iRow = ReadU16(p) + 1;
    const int iCol0 = ReadU16(p + 2);
    // Two limits apply: a column past the 256 of .xls is noted as damage but still read, while one
    // past the model's own grid is noted and dropped.
    if (iCol0 >= kMaxXlsColumns) [[unlikely]] {
        CountColumnPastGrid(s.damage, iRow, iCol0);
        if (iCol0 >= kMaxSheetColumns) return;
    }
    switch (iId) {
        case BiffId::kNumber:
            if (szBody.size() >= 14) {
                CWorksheet::CCell& cell = s.CellAt(iRow, iCol0, ReadU16(p + 4));
                cell.eKind = ECellKind::Number;
                cell.dNumber = ReadDouble(p + 6);
            }
            break;
        case BiffId::kRk:
            if (szBody.size() >= 10) {
                CWorksheet::CCell& cell = s.CellAt(iRow, iCol0, ReadU16(p + 4));
                cell.eKind = ECellKind::Number;
                cell.dNumber = DecodeRk(ReadU32(p + 6));
            }
            break;
        case BiffId::kMulRk: {
            // The six bytes taken off are the row, the first column and the last column, which
            // stands at the end. A body of 18 bytes holds (18 - 6) / 6 = 2 numbers. The count
            // comes from the length, not from the last column the record claims.
            const std::size_t n = (szBody.size() - 6) / 6;
            for (std::size_t i = 0; i < n && iCol0 + static_cast<int>(i) < kMaxSheetColumns; ++i) {
                // Each item is a format index of two bytes followed by a number of four, and the
                // first item starts right after the column, at offset 4.
                const char* item = p + 4 + i * 6;
                CWorksheet::CCell& cell = s.CellAt(iRow, iCol0 + static_cast<int>(i), ReadU16(item));
                cell.eKind = ECellKind::Number;
                cell.dNumber = DecodeRk(ReadU32(item + 2));
            }
            break;
        }
        case BiffId::kBlank:
            s.CellAt(iRow, iCol0, ReadU16(p + 4));
            break;
        case BiffId::kMulBlank: {
            // As for MULRK, but an item is just a format index of two bytes: a body of 12 bytes
            // holds three cells.
            const std::size_t n = (szBody.size() - 6) / 2;
            for (std::size_t i = 0; i < n && iCol0 + static_cast<int>(i) < kMaxSheetColumns; ++i)
                s.CellAt(iRow, iCol0 + static_cast<int>(i), ReadU16(p + 4 + i * 2));
            break;
        }
        case BiffId::kLabelSst:
            if (szBody.size() >= 10) ReadSharedStringCell(s, iRow, iCol0, szBody);
            break;
        case BiffId::kLabel:
        case BiffId::kRString:
            ReadTextCell(s, iRow, iCol0, szBody);
            break;
        case BiffId::kBoolErr:
            if (szBody.size() >= 8) ReadBoolErrCell(s, iRow, iCol0, szBody);
            break;
        default:
            break;
    }
}

void CXlsReader::ReadSharedStringCell(CSheetState& s, int iRow, int iCol0, std::string_view szBody) {
    const char* p = szBody.data();
    // The cell is made before the index is checked, so a damaged one still takes its place and
    // format in the row.
    CWorksheet::CCell& cell = s.CellAt(iRow, iCol0, ReadU16(p + 4));
    const std::uint32_t iString = ReadU32(p + 6);
    // An index past the table is a damaged cell: it keeps its format, not a wrong text.
    if (iString < s.iSstCount) {
        cell.eKind = ECellKind::Text;
        cell.iRef = iString;
    } else {
        s.damage.Count(ECellDamage::StringPastTable, iRow, iCol0 + 1, std::to_string(iString));
    }
}

void CXlsReader::ReadTextCell(CSheetState& s, int iRow, int iCol0, std::string_view szBody) {
    s.scratch.clear();
    CBiffSegmentReader reader(szBody.substr(6));
    // Rich-text runs after the characters are not read: only the text is shown.
    ReadBiffString(reader, 2, s.globals.iBiffVersion, s.globals.iCodePage, s.scratch);
    // The text goes into the pool as a new entry, without looking for an equal one in this code,
    // and the cell points at it just as it would at a string of the shared table.
    CWorksheet::CCell& cell = s.CellAt(iRow, iCol0, ReadU16(szBody.data() + 4));
    cell.eKind = ECellKind::Text;
    cell.iRef = s.sheet.Strings().AppendFromFile(s.scratch, {});
}

void CXlsReader::ReadBoolErrCell(CSheetState& s, int iRow, int iCol0, std::string_view szBody) {
    const char* p = szBody.data();
    CWorksheet::CCell& cell = s.CellAt(iRow, iCol0, ReadU16(p + 4));
    // Byte 7 tells how to read byte 6: non-zero makes it an error code, zero makes it a truth
    // value, where any non-zero byte is stored as 1.
    if (ReadU8(p + 7)) {
        cell.eKind = ECellKind::Error;
        cell.iRef = ErrorIndexOfCode(ReadU8(p + 6));
    } else {
        cell.eKind = ECellKind::Boolean;
        cell.dNumber = ReadU8(p + 6) ? 1 : 0;
    }
}

namespace {

// A cell's formula from the shared formula it uses: its text, and in BIFF8 its own tokens.
// (A template only to name the model's formula type, which is the reader's alone.)
template <class Formula>
bool ExpandSharedInto(const std::string& szShared, const std::string& szExtra, int iRow0, int iCol0,
                      const CBiffFormulaNames& names, int iBiffVersion, Formula& formula) {
    // False means the tokens could not be made to fit this cell, and the cell then waits in
    // lstPending and ends as a value. When the budget is spent the answer is true with an empty
    // text: the entry is done with, and ReadSubstream refuses the workbook right after this
    // record. A formula of 1,000 bytes used by 5,000 cells costs 5,000,000 bytes of budget.
    std::string expanded;
    if (!ExpandSharedBiffFormula(szShared, iRow0, iCol0, expanded)) return false;
    // Each cell holds its own copy of the tokens: counted as text built, as a small record
    // may point many cells at a large shared formula.
    if (names.pBudget && !names.pBudget->Spend(expanded.size() + szExtra.size())) return true;
    formula.szText = DecompileBiffFormula(expanded, szExtra, iRow0, iCol0, names).value_or("");
    if (iBiffVersion >= 8) formula.szBiffTokens = TwoBytes(expanded.size()) + expanded + szExtra;
    return true;
}

// The kind of a formula's last value and the value, from a FORMULA record's result field.
ECellKind ReadCachedResult(const char* p, double& dCachedNumber, std::uint32_t& iCachedError) {
    // The result takes eight bytes from offset 6. If its top two bytes are 0xFFFF it is no
    // ordinary number, and the first byte then tells the kind. The two output values are left
    // alone where the kind does not use them.
    if (ReadU16(p + 12) != 0xFFFF) {
        dCachedNumber = ReadDouble(p + 6);
        return ECellKind::Number;
    }
    switch (ReadU8(p + 6)) {
        case 0:
            return ECellKind::Text;  // the text is in the STRING record that follows
        case 1:
            dCachedNumber = ReadU8(p + 8) ? 1 : 0;
            return ECellKind::Boolean;
        case 2:
            iCachedError = ErrorIndexOfCode(ReadU8(p + 8));
            return ECellKind::Error;
        case 3:
            return ECellKind::Text;  // an empty text
        default:
            return ECellKind::Empty;
    }
}

}  // namespace

void CXlsReader::ReadFormula(CSheetState& s, std::string_view szBody) {
    if (szBody.size() < 22) return;
    const char* p = szBody.data();
    const int iRow0 = ReadU16(p), iCol0 = ReadU16(p + 2);
    if (iCol0 >= kMaxXlsColumns) [[unlikely]] {
        CountColumnPastGrid(s.damage, iRow0 + 1, iCol0);
        if (iCol0 >= kMaxSheetColumns) return;
    }
    CWorksheet& sheet = s.sheet;
    // A text still awaited by an earlier formula is given up here, so a stray STRING record cannot
    // reach a cell other than the one just before it.
    s.iPendingString.reset();

    CWorksheet::CFormula formula;
    const ECellKind eKind = ReadCachedResult(p, formula.dCachedNumber, formula.iCachedError);
    const bool bTextFollows = ReadU16(p + 12) == 0xFFFF && ReadU8(p + 6) == 0;
    std::uint16_t iTokens = ReadU16(p + 20);
    // When the tokens claim more bytes than the record has, the length is cut so that the substr
    // calls stay in range, and the cell keeps its last value instead of half a formula.
    const bool bComplete = 22u + iTokens <= szBody.size();
    if (!bComplete) iTokens = static_cast<std::uint16_t>(szBody.size() - 22);
    std::optional<std::string> tokens = s.globals.Biff8Tokens(szBody.substr(22, iTokens));
    // Constant arrays (the data after the tokens) are only read in BIFF8's form.
    const std::string_view extra =
        s.globals.iBiffVersion >= 8 ? szBody.substr(22 + iTokens) : std::string_view();

    // A formula that consists of a pointer has one byte of token and two each of row and column,
    // hence the five bytes. The key is built as in ResolveSharedFormula, so a cell pointing at B3
    // looks for 0x00020001 and finds the range that starts there.
    const bool bExp = tokens && tokens->size() >= 5 && ((*tokens)[0] == kPtgExp || (*tokens)[0] == kPtgTbl);
    std::uint32_t iKey = 0;
    if (bExp)
        iKey = (static_cast<std::uint32_t>(ReadU16(tokens->data() + 1)) << 16) | ReadU16(tokens->data() + 3);
    // The first cell of an array formula is read before its ARRAY record, so its key is not in
    // mapArray yet. It goes to lstPending like a shared formula and is completed when the record
    // comes.
    const bool bArrayMember = bExp && ((*tokens)[0] == kPtgTbl || s.mapArray.contains(iKey));

    // Without tokens we can read (cut off, not converted, a table, or part of an array
    // formula other than its first cell) the cell keeps the formula's last value.
    const bool bAsValue = !bComplete || !tokens || bArrayMember;
    CWorksheet::CCell cell;
    cell.iCol = static_cast<std::uint16_t>(iCol0 + 1);
    const std::uint16_t iXf = ReadU16(p + 4);
    cell.iStyle = iXf < s.globals.iXfCount ? iXf : 0;
    cell.eKind = eKind;
    // The index the formula will have once it is added at the end. A pending entry may hold it
    // before then, so nothing may add to m_lstFormula in between.
    const auto iFormula = static_cast<std::uint32_t>(sheet.m_lstFormula.size());
    const std::uint64_t iTooLongBefore = s.globals.budget.iTooLong;
    if (!bAsValue) {
        if (bExp) {
            auto shared = s.mapShared.find(iKey);
            if (shared == s.mapShared.end() ||
                !ExpandSharedInto(shared->second.szTokens, shared->second.szExtra, iRow0, iCol0,
                                  s.globals.names, s.globals.iBiffVersion, formula))
                s.lstPending.push_back({iFormula, iRow0, iCol0, iKey});
        } else {
            s.globals.DecompileInto(*tokens, extra, iRow0, iCol0, formula);
        }
    }
    if (s.globals.budget.iTooLong != iTooLongBefore) [[unlikely]]
        s.damage.Count(ECellDamage::FormulaTooLong, iRow0 + 1, iCol0 + 1, {});
    // Counted before anything is added. On a refusal a pending entry may point at a slot that does
    // not exist, but the sheet is given up before FinishSheet would follow it.
    if (!s.CountCell() || !s.CountFormula()) return;
    CWorksheet::CCell* pCell = &s.AddCell(s.RowAt(iRow0 + 1), cell.iCol);
    if (bAsValue) {
        *pCell = cell;
        s.KeepFormulaValue(*pCell, std::move(formula), bTextFollows, iRow0, iCol0);
        return;
    }
    cell.bFormula = 1;
    cell.iRef = iFormula;
    *pCell = cell;
    sheet.m_lstFormula.push_back(std::move(formula));
    if (bTextFollows) s.iPendingString = iFormula;
}

void CXlsReader::ResolveSharedFormula(CSheetState& s, std::uint16_t iId, std::string_view szBody) {
    // The range the record covers; its first cell is the one the other cells point to.
    if (szBody.size() < 6) return;
    const char* p = szBody.data();
    // The same key as in ReadFormula. The range holds rows as two bytes and columns as one, so the
    // first column is at offset 4.
    const std::uint32_t iKey = (static_cast<std::uint32_t>(ReadU16(p)) << 16) | ReadU8(p + 4);
    if (iId == BiffId::kTable) {
        s.mapArray[iKey] = true;
        return;
    }
    CWorksheet& sheet = s.sheet;
    if (iId == BiffId::kArray) {
        // Noted before the lengths are checked: even if the formula itself is cut off, later cells
        // of the range are known as array members and keep their values.
        s.mapArray[iKey] = true;
        if (szBody.size() < 14) return;
        const std::uint16_t iTokens = ReadU16(p + 12);
        if (14u + iTokens > szBody.size()) return;
        std::optional<std::string> tokens = s.globals.Biff8Tokens(szBody.substr(14, iTokens));
        const std::string_view extra =
            s.globals.iBiffVersion >= 8 ? szBody.substr(14 + iTokens) : std::string_view();
        const int iFirstRow = ReadU16(p), iLastRow = ReadU16(p + 2), iFirstCol = ReadU8(p + 4),
                  iLastCol = ReadU8(p + 5);
        for (auto it = s.lstPending.begin(); it != s.lstPending.end(); ++it) {
            // Only the first cell's own entry gets the formula. Others that wait for this key stay
            // in the list and become values, as does the first cell when the tokens could not be
            // converted.
            if (it->iKey != iKey || it->iRow != iFirstRow || it->iCol != iFirstCol || !tokens) continue;
            // The first cell holds the array formula, as .xlsx files write it; the other cells
            // of the range keep their values (FinishSheet).
            CWorksheet::CFormula& formula = sheet.m_lstFormula[it->iFormula];
            formula.szText =
                DecompileBiffFormula(*tokens, extra, iFirstRow, iFirstCol, s.globals.names).value_or("");
            // The file counts from 0 and CellNameOf from 1. Rows 2 to 4 of column 1 give B3:B5,
            // and a range of one cell is written as B3 alone.
            std::string ref = CellNameOf(iFirstRow + 1, iFirstCol + 1);
            if (iLastRow != iFirstRow || iLastCol != iFirstCol)
                ref += ":" + CellNameOf(iLastRow + 1, iLastCol + 1);
            formula.szAttributes = " t=\"array\" ref=\"" + ref + "\"";
            // Erasing makes the iterator invalid, so the loop must end here.
            s.lstPending.erase(it);
            break;
        }
        return;
    }
    if (szBody.size() < 10) return;
    const std::uint16_t iTokens = ReadU16(p + 8);
    if (10u + iTokens > szBody.size()) return;
    std::optional<std::string> tokens = s.globals.Biff8Tokens(szBody.substr(10, iTokens));
    if (!tokens) return;
    // A second record for the same first cell replaces the formula for the cells that follow;
    // cells already expanded keep the text they have.
    CSheetState::CShared& shared = s.mapShared[iKey];
    shared.szTokens = std::move(*tokens);
    shared.szExtra = s.globals.iBiffVersion >= 8 ? std::string(szBody.substr(10 + iTokens)) : std::string();
    // Completes the cells read before this record, which include the first one of the range. Those
    // that expand leave the list. The others stay and get their last value in FinishSheet.
    std::erase_if(s.lstPending, [&](const CSheetState::CPending& pending) {
        if (pending.iKey != iKey) return false;
        const std::uint64_t iTooLongBefore = s.globals.budget.iTooLong;
        const bool bExpanded =
            ExpandSharedInto(shared.szTokens, shared.szExtra, pending.iRow, pending.iCol, s.globals.names,
                             s.globals.iBiffVersion, sheet.m_lstFormula[pending.iFormula]);
        if (s.globals.budget.iTooLong != iTooLongBefore)
            s.damage.Count(ECellDamage::FormulaTooLong, pending.iRow + 1, pending.iCol + 1, {});
        return bExpanded;
    });
}

void CXlsReader::ReadSheetLayoutRecord(CSheetState& s, std::uint16_t iId, std::string_view szBody) {
    CWorksheet& sheet = s.sheet;
    const char* p = szBody.data();
    switch (iId) {
        case BiffId::kRow: {
            if (szBody.size() < 16) return;
            // The row is added even if it has no cells, so that its height and format are kept.
            CWorksheet::CRow& row = s.RowAt(ReadU16(p) + 1);
            // The top bit is a flag and not part of the height, which is in twentieths of a point:
            // 0x80FF becomes 255, or 12.75 points.
            const std::uint16_t iHeight = ReadU16(p + 6) & 0x7FFF;
            const std::uint32_t iFlags = ReadU32(p + 12);
            row.dHeight = iHeight / 20.0;
            row.bCustomHeight = (iFlags & 0x40) != 0;
            // A row may be described twice, and the attributes are built by appending, so they
            // start afresh each time.
            row.szAttributes.clear();
            row.iStyle = 0;
            if (iFlags & 0x20) row.szAttributes += " hidden=\"1\"";
            if (iFlags & 0x07) row.szAttributes += " outlineLevel=\"" + std::to_string(iFlags & 7) + "\"";
            if (iFlags & 0x10) row.szAttributes += " collapsed=\"1\"";
            if (iFlags & 0x80) {
                // The format index is in bits 16 to 27 and counts only if flag 0x80 is set. For
                // flags of 0x00150180 that bit is set and the index is 0x15, or 21.
                const std::uint32_t iXf = (iFlags >> 16) & 0x0FFF;
                if (iXf < s.globals.iXfCount) {
                    row.szAttributes += " s=\"" + std::to_string(iXf) + "\" customFormat=\"1\"";
                    row.iStyle = iXf;
                }
            }
            const std::uint16_t iFirst = ReadU16(p + 2), iLast = ReadU16(p + 4);
            // The claimed width is just a hint for reserving memory, held to 256 cells so that a
            // false claim costs little.
            if (iLast > iFirst && row.lstCells.empty()) row.lstCells.reserve(std::min(iLast - iFirst, 256));
            break;
        }
        case BiffId::kDimensions:
            ReserveRowsForDimensions(s, szBody);
            break;
        case BiffId::kColInfo: {
            if (szBody.size() < 10) return;
            // The last column may be given as 256 or more, meaning to the end of the grid, and is
            // cut to 255. A first column past that then makes an empty range, which is passed over
            // below.
            const int iFirst = ReadU16(p), iLast = std::min<int>(ReadU16(p + 2), 255);
            CWorksheet::CColumn column;
            column.dWidth = ReadU16(p + 4) / 256.0;
            const std::uint16_t iXf = ReadU16(p + 6), iFlags = ReadU16(p + 8);
            column.bCustomWidth = (iFlags & 0x02) != 0;
            // Format 15 is the default cell format of a .xls file, so a column that has it gets no
            // style of its own.
            if (iXf != 15 && iXf < s.globals.iXfCount) {
                column.szAttributes += " style=\"" + std::to_string(iXf) + "\"";
                column.iStyle = iXf;
            }
            if (iFlags & 0x01) column.szAttributes += " hidden=\"1\"";
            if (iFlags & 0x04) column.szAttributes += " bestFit=\"1\"";
            if (iFlags & 0x0700)
                column.szAttributes += " outlineLevel=\"" + std::to_string((iFlags >> 8) & 7) + "\"";
            if (iFlags & 0x1000) column.szAttributes += " collapsed=\"1\"";
            if (iLast < iFirst) break;
            // An estimate of the memory used, as each column of the range gets its own copy. All
            // 256 columns without attributes cost 256 * 64 = 16,384. A record that would pass the
            // limit is skipped as a whole and counted for a warning, while later, cheaper ones may
            // still fit.
            const std::uint64_t iCost =
                static_cast<std::uint64_t>(iLast - iFirst + 1) * (64 + column.szAttributes.size());
            if (s.iColumnBytes + iCost > sheet.GetWorkbook().m_limits.iMaxColumnBytes) {
                ++s.iColumnsSkipped;
                break;
            }
            s.iColumnBytes += iCost;
            // Keys count from 1, so column 0 of the file is stored under 1. Where ranges overlap,
            // the later record wins.
            for (int c = iFirst; c <= iLast; ++c) sheet.m_mapColumns[c + 1] = column;
            break;
        }
        case BiffId::kDefColWidth:
            // Counted in characters without the cell padding the widths of columns include.
            if (szBody.size() >= 2) sheet.m_dDefaultColumnWidth = ReadU16(p) + 0.43;
            break;
        case BiffId::kDefaultRowHeight:
            // A height of 0 leaves the model's default in place; 255 gives 12.75 points.
            if (szBody.size() >= 4 && ReadU16(p + 2) > 0) sheet.m_dDefaultRowHeight = ReadU16(p + 2) / 20.0;
            break;
        case BiffId::kMergedCells:
            ReadMergedCells(s, szBody);
            break;
        default:
            break;
    }
}

void CXlsReader::ReserveRowsForDimensions(CSheetState& s, std::string_view szBody) {
    // The row count it claims sizes the row list, as far as the bytes left could hold rows.
    const char* p = szBody.data();
    std::uint32_t iFirst = 0, iLast = 0;
    // BIFF8 stores the two row numbers in four bytes each and BIFF5 in two, and the length of the
    // body tells which it is. The last number is one past the last row, so the difference is the
    // count. A body shorter than both leaves 0 and reserves nothing.
    if (szBody.size() >= 14) {
        iFirst = ReadU32(p);
        iLast = ReadU32(p + 4);
    } else if (szBody.size() >= 10) {
        iFirst = ReadU16(p);
        iLast = ReadU16(p + 2);
    }
    std::vector<CWorksheet::CRow>& rows = s.sheet.m_lstRows;
    if (iLast > iFirst && rows.empty())
        rows.reserve(std::min<std::size_t>({iLast - iFirst, 65536u, s.iBytesLeft / 14}));
}

void CXlsReader::ReadMergedCells(CSheetState& s, std::string_view szBody) {
    if (szBody.size() < 2) return;
    CWorksheet& sheet = s.sheet;
    const char* p = szBody.data();
    // A body of 18 bytes has room for (18 - 2) / 8 = 2 ranges, whatever count it claims.
    const std::size_t n = std::min<std::size_t>(ReadU16(p), (szBody.size() - 2) / 8);
    for (std::size_t i = 0; i < n; ++i) {
        const char* m = p + 2 + i * 8;
        CRangeRef range;
        range.iFirstRow = ReadU16(m) + 1;
        range.iLastRow = ReadU16(m + 2) + 1;
        range.iFirstCol = ReadU16(m + 4) + 1;
        range.iLastCol = ReadU16(m + 6) + 1;
        // A range with its ends reversed or past the model's columns is skipped without being
        // counted in iMergedSkipped, which is for ranges over the limit alone.
        if (range.iFirstRow > range.iLastRow || range.iFirstCol > range.iLastCol ||
            range.iLastCol > kMaxSheetColumns)
            continue;
        // The limit applies to the sheet's whole list, which several of these records may fill in
        // turn.
        if (sheet.m_lstMerged.size() < sheet.GetWorkbook().m_limits.iMaxMergedRanges)
            sheet.m_lstMerged.push_back(range);
        else
            ++s.iMergedSkipped;
    }
}

void CXlsReader::FinishSheet(CSheetState& s) {
    CWorksheet& sheet = s.sheet;
    // Rows and cells in order, each cell once: of a cell written twice the later one counts.
    if (s.bRowsUnordered)
        std::sort(sheet.m_lstRows.begin(), sheet.m_lstRows.end(),
                  [](const auto& a, const auto& b) { return a.iRow < b.iRow; });
    if (s.bCellsUnordered) {
        auto byColumn = [](const CWorksheet::CCell& a, const CWorksheet::CCell& b) {
            return a.iCol < b.iCol;
        };
        for (CWorksheet::CRow& row : sheet.m_lstRows) {
            std::vector<CWorksheet::CCell>& cells = row.lstCells;
            // The flag covers the whole sheet, so each row is tested for itself and the ones
            // already in strict order are left alone.
            if (std::adjacent_find(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
                    return a.iCol >= b.iCol;
                }) == cells.end())
                continue;
            // The sort must be stable: cells of the same column stay in file order, and the loop
            // can let the later one overwrite the earlier. Columns 3, 1, 3 become 1, 3, 3 and end
            // as 1 and the second 3.
            std::stable_sort(cells.begin(), cells.end(), byColumn);
            std::size_t iKept = 0;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (iKept > 0 && cells[iKept - 1].iCol == cells[i].iCol)
                    cells[iKept - 1] = cells[i];
                else
                    cells[iKept++] = cells[i];
            }
            cells.resize(iKept);
        }
    }
    // The places are wrong once the rows are sorted, so the table is emptied and its memory freed.
    // RowAt must not be used for this sheet from here on.
    s.lstRowPlace = {};
    // Cells whose shared formula never came, and cells kept as values whose text came in a
    // STRING record, become plain values.
    for (const CSheetState::CPending& pending : s.lstPending) {
        CWorksheet::CFormula& formula = sheet.m_lstFormula[pending.iFormula];
        CWorksheet::CRow* row = sheet.FindRow(pending.iRow + 1);
        if (!row) continue;
        // The binary search needs the cells in column order, which is why the pending entries are
        // settled after the sorting above.
        auto it = std::lower_bound(row->lstCells.begin(), row->lstCells.end(), pending.iCol + 1,
                                   [](const CWorksheet::CCell& c, int i) { return c.iCol < i; });
        if (it == row->lstCells.end() || it->iCol != pending.iCol + 1) continue;
        CWorksheet::CCell& cell = *it;
        // The cell may have been written again since by another record. It counts as the waiting
        // formula only if it still points at that formula's slot.
        const bool bWasFormula = cell.bFormula && cell.iRef == pending.iFormula;
        if (!bWasFormula && pending.iKey != CSheetState::kValuePending) continue;
        cell.bFormula = 0;
        switch (cell.eKind) {
            case ECellKind::Text:
                // The text reached the formula slot through ReadFormulaString, or the slot is
                // empty if no STRING record came. It is put in the pool here, and the cell then
                // refers to a string instead of a formula.
                cell.iRef = sheet.Strings().AppendFromFile(formula.szCachedText, {});
                break;
            case ECellKind::Error:
                cell.iRef = formula.iCachedError;
                break;
            default:
                cell.dNumber = formula.dCachedNumber;
                break;
        }
    }
    s.lstPending.clear();
}
