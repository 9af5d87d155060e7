/*
 * Turns BIFF worksheet records into a CSheetSettings (view, panes, selection, page setup,
 * protection, filter, tab colour) and writes such settings back as records. To read a sheet,
 * BeginBiffSheetSettings sets the defaults, ReadBiffSheetSetting takes the records one at a time
 * in file order, and FinishBiffSheetSettings settles what a single record could not decide. Order
 * matters there, because WINDOW2 says how PANE is understood and PANE says which SELECTION counts.
 * To write, PutBiffSettingsGroup puts one group of records at a time, and BiffSettingsGroupOf
 * tells which group an existing record belongs to. Rows and columns count from 1 in the settings
 * and from 0 in the records.
 */
#include "excel/xls/SheetSettingsBiff.h"

#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xls/biff/BiffWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// Records of the settings the engine's record list does not name.
constexpr std::uint16_t kPrintHeaders = 0x002A;
constexpr std::uint16_t kPrintGridLines = 0x002B;
constexpr std::uint16_t kObjProtect = 0x0063;
constexpr std::uint16_t kGridSet = 0x0082;
constexpr std::uint16_t kHCenter = 0x0083;
constexpr std::uint16_t kVCenter = 0x0084;
constexpr std::uint16_t kFilterMode = 0x009B;
constexpr std::uint16_t kAutoFilterInfo = 0x009D;
constexpr std::uint16_t kAutoFilter = 0x009E;
constexpr std::uint16_t kScl = 0x00A0;
constexpr std::uint16_t kSetup = 0x00A1;
constexpr std::uint16_t kScenProtect = 0x00DD;
constexpr std::uint16_t kSheetExt = 0x0862;
constexpr std::uint16_t kFeatHeader = 0x0867;
constexpr std::uint16_t kPlv = 0x088B;
constexpr std::uint16_t kHeaderFooter = 0x089C;

// WINDOW2 flags.
constexpr std::uint16_t kShowFormulas = 0x0001;
constexpr std::uint16_t kShowGrid = 0x0002;
constexpr std::uint16_t kShowHeadings = 0x0004;
constexpr std::uint16_t kFrozen = 0x0008;
constexpr std::uint16_t kShowZeros = 0x0010;
constexpr std::uint16_t kDefaultGridColour = 0x0020;
constexpr std::uint16_t kRightToLeft = 0x0040;
constexpr std::uint16_t kShowOutline = 0x0080;
constexpr std::uint16_t kFrozenNoSplit = 0x0100;
constexpr std::uint16_t kSelected = 0x0200;
constexpr std::uint16_t kShown = 0x0400;
constexpr std::uint16_t kPageBreakPreview = 0x0800;

// SETUP flags.
constexpr std::uint16_t kOverThenDown = 0x0001;
constexpr std::uint16_t kPortrait = 0x0002;
constexpr std::uint16_t kNoPrinterData = 0x0004;
constexpr std::uint16_t kBlackAndWhite = 0x0008;
constexpr std::uint16_t kDraft = 0x0010;
constexpr std::uint16_t kNoOrientation = 0x0040;
constexpr std::uint16_t kUseFirstPage = 0x0080;

constexpr std::uint16_t kFitToPage = 0x0100;  // of WSBOOL
constexpr std::uint16_t kProtectionFeature = 2;
constexpr std::size_t kMaxHeaderChars = 255;
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

// The 12 bytes that start a future record: its id again and no flags.
void PutFutureHeader(CBiffWriter& w, std::uint16_t iId) {
    w.PutU16(iId);
    w.PutU16(0);
    w.PutZeros(8);
}

// A sheet can have several filter records, so the search keeps a message from being listed twice.
void AddNotModelled(CSheetSettings& settings, const std::string& szWhat) {
    if (std::find(settings.lstNotModelled.begin(), settings.lstNotModelled.end(), szWhat) ==
        settings.lstNotModelled.end())
        settings.lstNotModelled.push_back(szWhat);
}

// Sets or clears one permission bit and leaves the others. The protection records state what is
// locked, so their callers pass the flag negated.
void SetAllows(CSheetProtection& p, std::uint32_t iBit, bool bAllowed) {
    p.iAllowed = bAllowed ? (p.iAllowed | iBit) : (p.iAllowed & ~iBit);
}

// From a 1-based row to the record's 0-based one, held within the sheet: 0 and 1 give 0, and 70000
// gives 65535.
int RowIndex(int iRow) {
    return std::clamp(iRow, 1, kMaxRows) - 1;
}
// The result is at most 255, so it also fits the one-byte columns of a SELECTION range.
int ColIndex(int iCol) {
    return std::clamp(iCol, 1, kMaxColumns) - 1;
}

void PutFlagRecord(CBiffWriter& w, std::uint16_t iId, bool b) {
    w.PutHeader(iId, 2);
    w.PutU16(b ? 1 : 0);
}

void PutDoubleRecord(CBiffWriter& w, std::uint16_t iId, double d) {
    w.PutHeader(iId, 8);
    w.PutDouble(d);
}

void PutTextRecord(CBiffWriter& w, std::uint16_t iId, const std::string& szText) {
    // An empty text becomes a record without a body rather than a string of length 0;
    // ReadPageSetting takes such a record as no text.
    if (szText.empty()) {
        w.PutHeader(iId, 0);
        return;
    }
    CBiffText text;
    ConvertToBiffText(szText, text);
    // The limit counts UTF-16 units, not the bytes of szText. BiffSettingsNotCarried measures in
    // the same way to report the loss.
    if (text.szUnits.size() > kMaxHeaderChars) {
        text.szUnits.resize(kMaxHeaderChars);
        // A surrogate pair is not cut in half.
        if (text.szUnits.back() >= 0xD800 && text.szUnits.back() < 0xDC00) text.szUnits.pop_back();
    }
    w.BeginRecord(iId);
    PutUnicodeString(w, text);
    w.EndRecord();
}

// The palette index (8..63) nearest to the colour.
int NearestPaletteIndex(std::int32_t iRgb, const std::array<std::int32_t, 56>& palette) {
    int iBest = 8;
    // A negative distance means that no colour has been compared yet. The comparison below is
    // strict, so of two equally near colours the lower index wins.
    long lBest = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::int32_t c = palette[i];
        const long dr = ((c >> 16) & 0xFF) - ((iRgb >> 16) & 0xFF),
                   dg = ((c >> 8) & 0xFF) - ((iRgb >> 8) & 0xFF), db = (c & 0xFF) - (iRgb & 0xFF);
        // The squared distance over red, green and blue, at most 3 * 255 * 255 = 195075, and 0 for
        // an exact match.
        const long d = dr * dr + dg * dg + db * db;
        if (lBest < 0 || d < lBest) {
            lBest = d;
            iBest = static_cast<int>(i) + 8;
        }
    }
    return iBest;
}

void ReadWindow(CSheetView& v, std::string_view szBody) {
    // A body too short for the flags and the first visible cell leaves the view as it was.
    if (szBody.size() < 6) return;
    const char* p = szBody.data();
    const std::uint16_t iFlags = ReadU16(p);
    v.bShowFormulas = (iFlags & kShowFormulas) != 0;
    v.bShowGridLines = (iFlags & kShowGrid) != 0;
    v.bShowHeadings = (iFlags & kShowHeadings) != 0;
    v.bShowZeros = (iFlags & kShowZeros) != 0;
    v.bRightToLeft = (iFlags & kRightToLeft) != 0;
    v.bSelected = (iFlags & kSelected) != 0;
    // This overwrites the mode, so a page layout record (kPlv) takes effect only when it comes
    // after WINDOW2.
    v.eMode = (iFlags & kPageBreakPreview) ? ESheetViewMode::PageBreakPreview : ESheetViewMode::Normal;
    // Only frozen panes show in the flags. A split view is None until ReadPane finds a PANE
    // record.
    v.ePane = (iFlags & kFrozen) ? EPaneKind::Frozen : EPaneKind::None;
    v.iTopRow = ReadU16(p + 2) + 1;
    v.iLeftCol = ReadU16(p + 4) + 1;
    // Shorter bodies, as BIFF5 has them, end before the zoom fields. There is one zoom for the
    // page break preview and one for the normal view, and 0 means the default, so the zoom already
    // set stays.
    if (szBody.size() >= 14) {
        const int iZoom = v.eMode == ESheetViewMode::PageBreakPreview ? ReadU16(p + 10) : ReadU16(p + 12);
        if (iZoom > 0) v.iZoom = iZoom;
    }
}

void ReadPane(CSheetView& v, std::string_view szBody) {
    if (szBody.size() < 9) return;
    const char* p = szBody.data();
    // With frozen panes these are counts of columns and rows; otherwise they are the position of
    // the split bars. ReadWindow must have set ePane before, or frozen counts would be taken for
    // positions.
    const int iX = ReadU16(p), iY = ReadU16(p + 2);
    if (v.ePane == EPaneKind::Frozen) {
        v.iFrozenCols = iX;
        v.iFrozenRows = iY;
    } else {
        v.ePane = EPaneKind::Split;
        v.dSplitX = iX;
        v.dSplitY = iY;
    }
    v.iPaneTopRow = ReadU16(p + 4) + 1;
    v.iPaneLeftCol = ReadU16(p + 6) + 1;
    // The mask keeps the value within the four panes whatever the byte holds.
    v.eActivePane = static_cast<EActivePane>(ReadU8(p + 8) & 3);
}

void ReadSelection(CSheetView& v, std::string_view szBody) {
    if (szBody.size() < 9) return;
    const char* p = szBody.data();
    const EActivePane ePane = static_cast<EActivePane>(ReadU8(p) & 3);
    // A sheet has a SELECTION record for each pane, and the settings hold one selection, so only
    // the active pane's is taken. Without panes that is the top left one. This needs the PANE
    // record to have been read already.
    if (ePane != (v.ePane == EPaneKind::None ? EActivePane::TopLeft : v.eActivePane)) return;
    v.iActiveRow = ReadU16(p + 1) + 1;
    v.iActiveCol = ReadU16(p + 3) + 1;
    v.lstSelection.clear();
    // The count is held to the ranges the body really has: with 21 bytes there is room for (21 -
    // 9) / 6 = 2, even if the record claims 5.
    const std::size_t n = std::min<std::size_t>(ReadU16(p + 7), (szBody.size() - 9) / 6);
    for (std::size_t i = 0; i < n; ++i) {
        const char* r = p + 9 + i * 6;
        // The record keeps both rows (two bytes each) before both columns (one byte each), while
        // CRangeRef takes row, column, row, column. Rows 0 and 2 with columns 1 and 3 become rows
        // 1 to 3, columns 2 to 4.
        v.lstSelection.push_back({ReadU16(r) + 1, ReadU8(r + 4) + 1, ReadU16(r + 2) + 1, ReadU8(r + 5) + 1});
    }
    // A selection of just the active cell is kept as an empty list; PutBiffWindow makes the range
    // again from the active cell.
    if (v.lstSelection.size() == 1 && v.lstSelection[0] == CRangeRef::Cell(v.iActiveRow, v.iActiveCol))
        v.lstSelection.clear();
}

void ReadSheetExt(CTabColour& tab, std::string_view szBody, const CBiffSettingsContext& context) {
    if (szBody.size() < 20) return;
    const char* p = szBody.data();
    const std::uint32_t iSize = ReadU32(p + 12);
    // Both the size the record states and the real body must reach 40 bytes before the exact
    // colour is read. Otherwise, or if the colour is not RGB, the palette index below is used.
    if (iSize >= 40 && szBody.size() >= 40) {
        const std::uint32_t iType = ReadU32(p + 24);
        if (iType == 2) {  // RGB
            tab.iRgb = (ReadU8(p + 28) << 16) | (ReadU8(p + 29) << 8) | ReadU8(p + 30);
            return;
        }
    }
    // The index is in the low seven bits. The palette array starts at index 8, so index 10 is its
    // element 2; an index outside 8..63 leaves the tab without a colour from here.
    const int iIndex = static_cast<int>(ReadU32(p + 16) & 0x7F);
    if (iIndex >= 8 && iIndex < 64 && context.pPalette) tab.iRgb = (*context.pPalette)[iIndex - 8];
}

void ReadSetup(CPageSetup& page, std::string_view szBody) {
    if (szBody.size() < 34) return;
    const char* p = szBody.data();
    const std::uint16_t iFlags = ReadU16(p + 10);
    page.iFitWidth = ReadU16(p + 6);
    page.iFitHeight = ReadU16(p + 8);
    page.bDownThenOver = (iFlags & kOverThenDown) == 0;
    page.bBlackAndWhite = (iFlags & kBlackAndWhite) != 0;
    page.bDraft = (iFlags & kDraft) != 0;
    page.bUseFirstPageNumber = (iFlags & kUseFirstPage) != 0;
    // The page number is signed in the file: 0xFFFF is read as -1, not 65535.
    page.iFirstPageNumber = static_cast<std::int16_t>(ReadU16(p + 4));
    page.dHeaderMargin = ReadDouble(p + 16);
    page.dFooterMargin = ReadDouble(p + 24);
    if (iFlags & kNoPrinterData) return;  // paper, scale, orientation, resolution, copies unset
    page.iPaperSize = ReadU16(p);
    page.iScale = ReadU16(p + 2);
    // The no-orientation bit is tested first because it overrides the portrait bit, which may be
    // set along with it.
    page.eOrientation = (iFlags & kNoOrientation) ? EPageOrientation::Default
                        : (iFlags & kPortrait)    ? EPageOrientation::Portrait
                                                  : EPageOrientation::Landscape;
    page.iHorizontalDpi = ReadU16(p + 12);
    page.iVerticalDpi = ReadU16(p + 14);
    page.iCopies = ReadU16(p + 32);
}

// A record of the page setup, if iId is one.
void ReadPageSetting(CSheetSettings& settings, std::uint16_t iId, std::string_view szBody,
                     const CBiffSettingsContext& context) {
    const char* p = szBody.data();
    // A body of less than two bytes counts as false here. The numeric records below check their
    // own size instead and leave their setting unchanged when cut short.
    const bool bFlag = szBody.size() >= 2 && ReadU16(p) != 0;
    CPageSetup& page = settings.page;
    switch (iId) {
        case BiffId::kWsBool:
            // WSBOOL holds other sheet options too; only its fit-to-page bit belongs to the page
            // setup.
            if (szBody.size() >= 2) page.bFitToPage = (ReadU16(p) & kFitToPage) != 0;
            break;
        case kPrintHeaders:
            page.bPrintHeadings = bFlag;
            break;
        case kPrintGridLines:
            page.bPrintGridLines = bFlag;
            break;
        case kHCenter:
            page.bCenterHorizontally = bFlag;
            break;
        case kVCenter:
            page.bCenterVertically = bFlag;
            break;
        case BiffId::kLeftMargin:
        case BiffId::kRightMargin:
        case BiffId::kTopMargin:
        case BiffId::kBottomMargin:
            if (szBody.size() >= 8) {
                double& d = iId == BiffId::kLeftMargin    ? page.dLeftMargin
                            : iId == BiffId::kRightMargin ? page.dRightMargin
                            : iId == BiffId::kTopMargin   ? page.dTopMargin
                                                          : page.dBottomMargin;
                d = ReadDouble(p);
            }
            break;
        case kSetup:
            ReadSetup(page, szBody);
            break;
        case BiffId::kHeader:
        case BiffId::kFooter: {
            std::string& text = iId == BiffId::kHeader ? page.szHeader : page.szFooter;
            // Cleared before the empty test, so that an empty record removes the text instead of
            // keeping an earlier one.
            text.clear();
            if (szBody.empty()) break;
            CBiffSegmentReader reader(szBody);
            // BIFF5 counts the characters in one byte.
            ReadBiffString(reader, context.iBiffVersion >= 8 ? 2 : 1, context.iBiffVersion, context.iCodePage,
                           text);
            break;
        }
        case kHeaderFooter:
            if (szBody.size() >= 30) {
                // The flags come after the 12-byte future record header and a 16-byte view
                // identifier.
                const std::uint16_t iFlags = ReadU16(p + 28);
                if (iFlags & 0x0001) AddNotModelled(settings, "header and footer of even pages");
                if (iFlags & 0x0002) AddNotModelled(settings, "header and footer of the first page");
            }
            break;
        default:
            break;
    }
}

}  // namespace

// Call this before the sheet's first record: it discards everything in settings, the list of what
// is not modelled included.
void BeginBiffSheetSettings(CSheetSettings& settings) {
    settings = CSheetSettings();
    CPageSetup& page = settings.page;
    // These margins, in inches, hold for a sheet that has no margin or SETUP records.
    page.dLeftMargin = page.dRightMargin = 0.75;
    page.dTopMargin = page.dBottomMargin = 1.0;
    page.dHeaderMargin = page.dFooterMargin = 0.5;
    settings.view.bShowGridLines = true;
}

// Takes one record, and may be given records that are not settings, since an unknown id falls
// through both switches without effect. Call it in file order, as later records build on earlier
// ones or override them.
void ReadBiffSheetSetting(CSheetSettings& settings, std::uint16_t iId, std::string_view szBody,
                          const CBiffSettingsContext& context) {
    // The view, protection and filter here; the page setup in ReadPageSetting.
    const char* p = szBody.data();
    const bool bFlag = szBody.size() >= 2 && ReadU16(p) != 0;
    CSheetProtection& protection = settings.protection;
    switch (iId) {
        case BiffId::kWindow2:
            ReadWindow(settings.view, szBody);
            break;
        case kPlv:
            // Bit 0 after the zoom says that the page layout view is on. If it is not, the mode
            // and zoom from WINDOW2 stay.
            if (szBody.size() >= 16 && (ReadU16(p + 14) & 1)) {
                settings.view.eMode = ESheetViewMode::PageLayout;
                if (ReadU16(p + 12) > 0) settings.view.iZoom = ReadU16(p + 12);
            }
            break;
        case kScl:
            // The zoom is a fraction, numerator first: 3 and 4 give 75 percent. A zero in either
            // part is skipped, which also avoids a division by zero.
            if (szBody.size() >= 4 && ReadU16(p + 2) > 0 && ReadU16(p) > 0)
                settings.view.iZoom = static_cast<int>(std::lround(ReadU16(p) * 100.0 / ReadU16(p + 2)));
            break;
        case BiffId::kPane:
            ReadPane(settings.view, szBody);
            break;
        case BiffId::kSelection:
            ReadSelection(settings.view, szBody);
            break;
        case kSheetExt:
            ReadSheetExt(settings.tabColour, szBody, context);
            break;
        case BiffId::kProtect:
            protection.bProtected = bFlag;
            break;
        case BiffId::kPassword:
            if (szBody.size() >= 2) protection.iPasswordHash = ReadU16(p);
            break;
        case kObjProtect:
            // The record says that objects are locked, the settings say that they may be edited,
            // hence the negation; the same goes for scenarios below.
            SetAllows(protection, EProtectionAllows::kObjects, !bFlag);
            break;
        case kScenProtect:
            SetAllows(protection, EProtectionAllows::kScenarios, !bFlag);
            break;
        case kFeatHeader:
            // The feature kind follows the 12-byte header, and the permissions start at byte 19,
            // after one more byte and a four-byte size. They replace the whole mask, including
            // bits set from the object and scenario records before.
            if (szBody.size() >= 23 && ReadU16(p + 12) == kProtectionFeature)
                protection.iAllowed = ReadU32(p + 19) & EProtectionAllows::kAll;
            break;
        case kAutoFilterInfo:
            // The record gives only the number of filter buttons. Row 0, which no real range has,
            // marks this as a placeholder with the count as its last column;
            // FinishBiffSheetSettings puts the real range in its place.
            if (szBody.size() >= 2) settings.autoFilter = {0, 1, 0, ReadU16(p)};
            break;
        case kAutoFilter:
        case kFilterMode:
            AddNotModelled(settings, "filter criteria");
            break;
        default:
            ReadPageSetting(settings, iId, szBody, context);
            break;
    }
}

// Call this once after the sheet's last record. pFilterRange is the range from the sheet's filter
// name (see ReadFilterDatabaseName), or null if there is none.
void FinishBiffSheetSettings(CSheetSettings& settings, const CRangeRef* pFilterRange) {
    CSheetView& v = settings.view;
    // Frozen without a frozen row or column divides nothing, as when WINDOW2 has the flag but no
    // PANE record follows. The view then goes back to no panes, and the pane's first cell is
    // unset.
    if (v.ePane == EPaneKind::Frozen && v.iFrozenRows == 0 && v.iFrozenCols == 0) {
        v.ePane = EPaneKind::None;
        v.iPaneTopRow = v.iPaneLeftCol = 0;
    }
    // True only for the placeholder from the filter record. A range passed for a sheet without
    // that record is therefore not used.
    if (settings.autoFilter.iFirstRow == 0 && settings.autoFilter.iLastCol > 0) {
        settings.autoFilter = pFilterRange ? *pFilterRange : CRangeRef();
        if (!pFilterRange) AddNotModelled(settings, "filter buttons (the file does not say where they are)");
    }
}

// Reads a NAME record and returns true only if it is a sheet's built-in filter name with a plain,
// non-empty area. iSheet is 0-based. Both outputs may have changed even when the result is false,
// so use them only on true.
bool ReadFilterDatabaseName(std::string_view szBody, int& iSheet, CRangeRef& range) {
    if (szBody.size() < 16) return false;
    const char* p = szBody.data();
    const bool bBuiltin = (ReadU16(p) & 0x0020) != 0;
    const std::size_t iChars = ReadU8(p + 3), iTokens = ReadU16(p + 4);
    const bool bWide = (ReadU8(p + 14) & 1) != 0;
    // The name's characters start at byte 15, one or two bytes each, and the formula follows: at
    // byte 16 for a one-character narrow name, at 17 for a wide one.
    const std::size_t iTokensAt = 15 + iChars * (bWide ? 2 : 1);
    // A built-in name is stored as a single code character. Sheet number 0 means a name of the
    // whole workbook, which belongs to no sheet and is turned down.
    if (!bBuiltin || iChars != 1 || ReadU8(p + 15) != 0x0D || iTokensAt + iTokens > szBody.size() ||
        ReadU16(p + 8) == 0)
        return false;
    iSheet = ReadU16(p + 8) - 1;
    const char* t = p + iTokensAt;
    // Tokens come in three classes that differ in two bits. This folds them into one: 0x3B, 0x5B
    // and 0x7B all become 0x3B. An empty formula gives 0 and is rejected below.
    const std::uint8_t iPtg = iTokens > 0 ? (ReadU8(t) & 0x1F) | 0x20 : 0;
    if (iPtg == 0x3B && iTokens >= 11) {  // an area on a sheet
        // The rows start after the token byte and the two-byte sheet reference, which is not used
        // because the record itself names the sheet. The mask strips the two relative-reference
        // bits above the column number.
        range = {ReadU16(t + 3) + 1, (ReadU16(t + 7) & 0x3FFF) + 1, ReadU16(t + 5) + 1,
                 (ReadU16(t + 9) & 0x3FFF) + 1};
    } else if (iPtg == 0x25 && iTokens >= 9) {  // an area of the sheet itself
        range = {ReadU16(t + 1) + 1, (ReadU16(t + 5) & 0x3FFF) + 1, ReadU16(t + 3) + 1,
                 (ReadU16(t + 7) & 0x3FFF) + 1};
    } else {
        return false;
    }
    return !range.IsEmpty();
}

void PutBiffPrintFlags(CBiffWriter& w, const CSheetSettings& settings) {
    PutFlagRecord(w, kPrintHeaders, settings.page.bPrintHeadings);
    PutFlagRecord(w, kPrintGridLines, settings.page.bPrintGridLines);
    PutFlagRecord(w, kGridSet, true);
}

// Changes only the fit-to-page bit of iFlags, so the other options in WSBOOL survive: 0x00C1
// becomes 0x01C1 with fit to page and stays 0x00C1 without.
std::uint16_t BiffWsBoolOf(const CSheetSettings& settings, std::uint16_t iFlags) {
    return settings.page.bFitToPage ? (iFlags | kFitToPage) : (iFlags & ~kFitToPage);
}

void PutBiffPageSetup(CBiffWriter& w, const CSheetSettings& settings) {
    const CPageSetup& page = settings.page;
    PutTextRecord(w, BiffId::kHeader, page.szHeader);
    PutTextRecord(w, BiffId::kFooter, page.szFooter);
    PutFlagRecord(w, kHCenter, page.bCenterHorizontally);
    PutFlagRecord(w, kVCenter, page.bCenterVertically);
    PutDoubleRecord(w, BiffId::kLeftMargin, page.dLeftMargin);
    PutDoubleRecord(w, BiffId::kRightMargin, page.dRightMargin);
    PutDoubleRecord(w, BiffId::kTopMargin, page.dTopMargin);
    PutDoubleRecord(w, BiffId::kBottomMargin, page.dBottomMargin);
    std::uint16_t iFlags = 0;
    if (!page.bDownThenOver) iFlags |= kOverThenDown;
    // The default orientation sets both this bit and the portrait bit. ReadSetup tests this one
    // first, so it comes back as the default.
    if (page.eOrientation == EPageOrientation::Default) iFlags |= kNoOrientation;
    if (page.eOrientation != EPageOrientation::Landscape) iFlags |= kPortrait;
    if (page.bBlackAndWhite) iFlags |= kBlackAndWhite;
    if (page.bDraft) iFlags |= kDraft;
    if (page.bUseFirstPageNumber) iFlags |= kUseFirstPage;
    w.PutHeader(kSetup, 34);
    w.PutU16(static_cast<unsigned>(std::clamp(page.iPaperSize, 0, 0xFFFF)));
    // The clamps keep out-of-range settings from wrapping round in 16 bits: a scale of 5 is
    // written as 10 and one of 1000 as 400.
    w.PutU16(static_cast<unsigned>(std::clamp(page.iScale, 10, 400)));
    w.PutU16(static_cast<std::uint16_t>(
        static_cast<std::int16_t>(std::clamp(page.iFirstPageNumber, -32768, 32767))));
    w.PutU16(static_cast<unsigned>(std::clamp(page.iFitWidth, 0, 0x7FFF)));
    w.PutU16(static_cast<unsigned>(std::clamp(page.iFitHeight, 0, 0x7FFF)));
    w.PutU16(iFlags);
    w.PutU16(static_cast<unsigned>(std::clamp(page.iHorizontalDpi, 0, 0xFFFF)));
    w.PutU16(static_cast<unsigned>(std::clamp(page.iVerticalDpi, 0, 0xFFFF)));
    w.PutDouble(page.dHeaderMargin);
    w.PutDouble(page.dFooterMargin);
    w.PutU16(static_cast<unsigned>(std::clamp(page.iCopies, 1, 0xFFFF)));
}

void PutBiffProtection(CBiffWriter& w, const CSheetSettings& settings) {
    const CSheetProtection& p = settings.protection;
    // An unprotected sheet gets no records at all, so its permissions and password hash are not
    // written.
    if (!p.bProtected) return;
    PutFlagRecord(w, BiffId::kProtect, true);
    PutFlagRecord(w, kScenProtect, (p.iAllowed & EProtectionAllows::kScenarios) == 0);
    PutFlagRecord(w, kObjProtect, (p.iAllowed & EProtectionAllows::kObjects) == 0);
    // A hash of 0 stands for no password, and the record is then left out.
    if (p.iPasswordHash != 0) {
        w.PutHeader(BiffId::kPassword, 2);
        w.PutU16(p.iPasswordHash);
    }
}

void PutBiffAutoFilterInfo(CBiffWriter& w, const CSheetSettings& settings) {
    // Only the number of columns is written here, 3 for a filter over B to D. The range itself
    // goes into the name from PutBiffFilterDatabaseName.
    if (settings.autoFilter.IsEmpty()) return;
    w.PutHeader(kAutoFilterInfo, 2);
    w.PutU16(static_cast<unsigned>(std::min(settings.autoFilter.ColumnCount(), kMaxColumns)));
}

// Writes WINDOW2 first, then PANE and SELECTION, in the order the reading side depends on. Whether
// the sheet is selected comes from bSelected, not from the bSelected of the view.
void PutBiffWindow(CBiffWriter& w, const CSheetSettings& settings, bool bSelected, bool bActive) {
    const CSheetView& v = settings.view;
    std::uint16_t iFlags = kDefaultGridColour | kShowOutline;
    if (v.bShowFormulas) iFlags |= kShowFormulas;
    if (v.bShowGridLines) iFlags |= kShowGrid;
    if (v.bShowHeadings) iFlags |= kShowHeadings;
    if (v.bShowZeros) iFlags |= kShowZeros;
    if (v.bRightToLeft) iFlags |= kRightToLeft;
    // Split panes set no flag: a PANE record without the frozen flag is what marks them.
    if (v.ePane == EPaneKind::Frozen) iFlags |= kFrozen | kFrozenNoSplit;
    if (bSelected) iFlags |= kSelected;
    if (bActive) iFlags |= kShown;
    if (v.eMode == ESheetViewMode::PageBreakPreview) iFlags |= kPageBreakPreview;
    const int iZoom = std::clamp(v.iZoom, 10, 400);
    w.PutHeader(BiffId::kWindow2, 18);
    w.PutU16(iFlags);
    w.PutU16(static_cast<unsigned>(RowIndex(v.iTopRow)));
    w.PutU16(static_cast<unsigned>(ColIndex(v.iLeftCol)));
    w.PutU16(64);  // grid line colour: automatic
    w.PutU16(0);
    // The zoom goes into the field of the current mode, and 0 there stands for the default. In
    // page layout view both fields are 0, and the zoom goes into the next record.
    w.PutU16(v.eMode == ESheetViewMode::PageBreakPreview ? static_cast<unsigned>(iZoom) : 0u);
    w.PutU16(v.eMode == ESheetViewMode::Normal && iZoom != 100 ? static_cast<unsigned>(iZoom) : 0u);
    w.PutU32(0);
    if (v.eMode == ESheetViewMode::PageLayout) {
        w.PutHeader(kPlv, 16);
        PutFutureHeader(w, kPlv);
        w.PutU16(static_cast<unsigned>(iZoom));
        w.PutU16(1);  // page layout view
    }
    // The zoom again as a fraction of 100, so 75 percent is 75 over 100. At 100 percent the record
    // is left out.
    if (iZoom != 100) {
        w.PutHeader(kScl, 4);
        w.PutU16(static_cast<unsigned>(iZoom));
        w.PutU16(100);
    }
    EActivePane ePane = EActivePane::TopLeft;
    if (v.ePane != EPaneKind::None) {
        const bool bFrozen = v.ePane == EPaneKind::Frozen;
        // One less than the sheet has, so that at least one column stays outside the frozen part;
        // the rows are treated likewise.
        const int iX = bFrozen ? std::clamp(v.iFrozenCols, 0, kMaxColumns - 1)
                               : static_cast<int>(std::clamp(std::lround(v.dSplitX), 0L, 65535L));
        const int iY = bFrozen ? std::clamp(v.iFrozenRows, 0, kMaxRows - 1)
                               : static_cast<int>(std::clamp(std::lround(v.dSplitY), 0L, 65535L));
        // When the pane's first row is unset, it is the one right after the frozen rows: 3 frozen
        // rows give row 4, written as 3. A split pane starts at row 1.
        const int iTop = v.iPaneTopRow > 0 ? v.iPaneTopRow : (bFrozen ? v.iFrozenRows + 1 : 1);
        const int iLeft = v.iPaneLeftCol > 0 ? v.iPaneLeftCol : (bFrozen ? v.iFrozenCols + 1 : 1);
        ePane = v.eActivePane;
        w.PutHeader(BiffId::kPane, 10);
        w.PutU16(static_cast<unsigned>(iX));
        w.PutU16(static_cast<unsigned>(iY));
        w.PutU16(static_cast<unsigned>(RowIndex(iTop)));
        w.PutU16(static_cast<unsigned>(ColIndex(iLeft)));
        w.PutU8(static_cast<unsigned>(ePane));
        w.PutU8(0);
    }
    std::vector<CRangeRef> lstRanges = v.lstSelection;
    // An empty list stands for the active cell alone, but the record needs at least one range.
    if (lstRanges.empty()) lstRanges.push_back(CRangeRef::Cell(v.iActiveRow, v.iActiveCol));
    if (lstRanges.size() > 1000) lstRanges.resize(1000);  // what one record holds
    // The record names the range that holds the active cell by its index. If no range holds it, or
    // that range was cut off above, the index stays 0.
    std::size_t iActiveRef = 0;
    for (std::size_t i = 0; i < lstRanges.size(); ++i)
        if (lstRanges[i].Contains(v.iActiveRow, v.iActiveCol)) {
            iActiveRef = i;
            break;
        }
    // Nine fixed bytes and six for each range, so 21 for two. The size must match what is put
    // below, because it is written before the body.
    w.PutHeader(BiffId::kSelection, static_cast<std::uint16_t>(9 + 6 * lstRanges.size()));
    w.PutU8(static_cast<unsigned>(ePane));
    w.PutU16(static_cast<unsigned>(RowIndex(v.iActiveRow)));
    w.PutU16(static_cast<unsigned>(ColIndex(v.iActiveCol)));
    w.PutU16(static_cast<unsigned>(iActiveRef));
    w.PutU16(static_cast<unsigned>(lstRanges.size()));
    for (const CRangeRef& r : lstRanges) {
        w.PutU16(static_cast<unsigned>(RowIndex(r.iFirstRow)));
        w.PutU16(static_cast<unsigned>(RowIndex(r.iLastRow)));
        w.PutU8(static_cast<unsigned>(ColIndex(r.iFirstCol)));
        w.PutU8(static_cast<unsigned>(ColIndex(r.iLastCol)));
    }
}

void PutBiffSheetFeatures(CBiffWriter& w, const CSheetSettings& settings,
                          const std::array<std::int32_t, 56>& palette) {
    const CTabColour& tab = settings.tabColour;
    // A negative value means there is no RGB colour; a tab with only a theme colour therefore gets
    // no record, and BiffSettingsNotCarried reports it.
    if (tab.iRgb >= 0) {
        // The nearest palette colour for older readers, the exact colour for newer ones.
        w.PutHeader(kSheetExt, 40);
        PutFutureHeader(w, kSheetExt);
        w.PutU32(40);
        const int iIndex = NearestPaletteIndex(tab.iRgb, palette);
        w.PutU32(static_cast<std::uint32_t>(iIndex));
        w.PutU32(static_cast<std::uint32_t>(iIndex) | 0x80u);  // the same index; formats computed
        w.PutU32(2);                                           // an RGB colour
        // Red comes first, one byte each: 0xFF8000 is written as FF, 80, 00.
        w.PutU8(static_cast<unsigned>((tab.iRgb >> 16) & 0xFF));
        w.PutU8(static_cast<unsigned>((tab.iRgb >> 8) & 0xFF));
        w.PutU8(static_cast<unsigned>(tab.iRgb & 0xFF));
        w.PutU8(0xFF);
        w.PutDouble(0);
    }
    if (settings.protection.bProtected) {
        // Carries the full set of permissions. The object and scenario locks are also written as
        // records of their own in PutBiffProtection, and both come from the same mask.
        w.PutHeader(kFeatHeader, 23);
        PutFutureHeader(w, kFeatHeader);
        w.PutU16(kProtectionFeature);
        w.PutU8(1);
        w.PutU32(0xFFFFFFFFu);  // the data's size follows from its kind
        w.PutU32(settings.protection.iAllowed & EProtectionAllows::kAll);
    }
}

// The cases mirror what PutBiffSettingsGroup writes for each group, so a record added on one side
// has to be added on the other. WSBOOL and the filter button count give None, having their own
// functions outside the groups.
EBiffSettingsGroup BiffSettingsGroupOf(std::uint16_t iId, std::string_view szBody) {
    switch (iId) {
        case kPrintHeaders:
        case kPrintGridLines:
        case kGridSet:
            return EBiffSettingsGroup::PrintFlags;
        case BiffId::kHeader:
        case BiffId::kFooter:
        case kHCenter:
        case kVCenter:
        case BiffId::kLeftMargin:
        case BiffId::kRightMargin:
        case BiffId::kTopMargin:
        case BiffId::kBottomMargin:
        case kSetup:
            return EBiffSettingsGroup::PageSetup;
        case BiffId::kProtect:
        case kScenProtect:
        case kObjProtect:
        case BiffId::kPassword:
            return EBiffSettingsGroup::Protection;
        case BiffId::kWindow2:
        case kPlv:
        case kScl:
        case BiffId::kPane:
        case BiffId::kSelection:
            return EBiffSettingsGroup::Window;
        case kSheetExt:
            return EBiffSettingsGroup::Features;
        case kFeatHeader:
            // Other shared features (ignored errors, smart tags) are not the settings'.
            return szBody.size() >= 14 && ReadU16(szBody.data() + 12) == kProtectionFeature
                       ? EBiffSettingsGroup::Features
                       : EBiffSettingsGroup::None;
        default:
            return EBiffSettingsGroup::None;
    }
}

// bSelected and bActive matter only for the Window group, the palette only for Features. None
// writes nothing.
void PutBiffSettingsGroup(CBiffWriter& w, EBiffSettingsGroup eGroup, const CSheetSettings& settings,
                          bool bSelected, bool bActive, const std::array<std::int32_t, 56>& palette) {
    switch (eGroup) {
        case EBiffSettingsGroup::PrintFlags:
            PutBiffPrintFlags(w, settings);
            break;
        case EBiffSettingsGroup::PageSetup:
            PutBiffPageSetup(w, settings);
            break;
        case EBiffSettingsGroup::Protection:
            PutBiffProtection(w, settings);
            break;
        case EBiffSettingsGroup::Window:
            PutBiffWindow(w, settings, bSelected, bActive);
            break;
        case EBiffSettingsGroup::Features:
            PutBiffSheetFeatures(w, settings, palette);
            break;
        case EBiffSettingsGroup::None:
            break;
    }
}

void PutBiffFilterDatabaseName(CBiffWriter& w, int iSheet, int iExternSheet, const CRangeRef& range) {
    // The body is 16 bytes up to the end of the name and 11 of formula: a token byte, a sheet
    // reference and four two-byte bounds. Both sizes are fixed, so a change to the formula must
    // change 27 and 11 together.
    w.PutHeader(BiffId::kName, 27);
    w.PutU16(0x0021);  // hidden, built in
    w.PutU8(0);        // no shortcut key
    w.PutU8(1);        // name length: the built-in name's code
    w.PutU16(11);      // formula length
    w.PutU16(0);
    // The sheet that owns the name, counted from 1, as 0 would make it a name of the whole
    // workbook. iExternSheet below is a separate index, into the workbook's sheet references, and
    // must lead to the same sheet.
    w.PutU16(static_cast<unsigned>(iSheet + 1));
    w.PutZeros(4);  // menu, description, help and status texts: none
    w.PutU8(0);
    w.PutU8(0x0D);  // _FilterDatabase
    w.PutU8(0x3B);  // an area on a sheet
    w.PutU16(static_cast<unsigned>(iExternSheet));
    w.PutU16(static_cast<unsigned>(RowIndex(range.iFirstRow)));
    w.PutU16(static_cast<unsigned>(RowIndex(range.iLastRow)));
    w.PutU16(static_cast<unsigned>(ColIndex(range.iFirstCol)));
    w.PutU16(static_cast<unsigned>(ColIndex(range.iLastCol)));
}

// Lists what the writing functions here cut or leave out, as texts for a report; it changes
// nothing. Its limits must stay the same as theirs.
std::vector<std::string> BiffSettingsNotCarried(const CSheetSettings& settings) {
    std::vector<std::string> lst;
    // The loop goes over pointers so that the address can tell below whether the text is the
    // header or the footer.
    for (const std::string* text : {&settings.page.szHeader, &settings.page.szFooter}) {
        CBiffText units;
        ConvertToBiffText(*text, units);
        if (units.szUnits.size() > kMaxHeaderChars)
            lst.push_back(std::string(text == &settings.page.szHeader ? "header" : "footer") +
                          " beyond its first 255 characters");
    }
    const CRangeRef& filter = settings.autoFilter;
    // Such a range is still written, with its bounds clamped: one that ends at row 70000 ends at
    // 65536 in the file.
    if (!filter.IsEmpty() && (filter.iLastRow > kMaxRows || filter.iLastCol > kMaxColumns))
        lst.emplace_back("filter range beyond row 65,536 or column IV");
    if (settings.tabColour.iTheme >= 0 && settings.tabColour.iRgb < 0)
        lst.emplace_back("tab colour (a theme colour the workbook does not define)");
    return lst;
}
