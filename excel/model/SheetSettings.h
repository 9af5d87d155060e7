#pragma once
// How a worksheet is shown, protected, filtered and printed: what .xlsx and .xls files both
// keep per sheet besides the cells, so that converting between them carries it. Lengths of
// margins are in inches, positions of split panes in twentieths of a point, rows and columns
// count from 1.
//
//   CSheetSettings settings = sheet.GetSettings();
//   settings.view.iFrozenRows = 1;                   // freeze the header row
//   settings.page.eOrientation = EPageOrientation::Landscape;
//   sheet.SetSettings(settings);

#include "excel/CellAddress.h"

#include <cstdint>
#include <string>
#include <vector>

enum class ESheetVisibility { Visible, Hidden, VeryHidden };  // very hidden: only macros show it
enum class EPaneKind { None, Frozen, Split };
// Which of up to four panes has the cursor (the file formats number them the same way).
enum class EActivePane { BottomRight = 0, TopRight = 1, BottomLeft = 2, TopLeft = 3 };
enum class ESheetViewMode { Normal, PageBreakPreview, PageLayout };
enum class EPageOrientation { Default, Portrait, Landscape };

struct CSheetView {
    bool bSelected = false;  // its tab is one of the selected tabs
    bool bRightToLeft = false;
    bool bShowGridLines = true;
    bool bShowHeadings = true;  // row and column headings
    bool bShowZeros = true;
    bool bShowFormulas = false;
    ESheetViewMode eMode = ESheetViewMode::Normal;
    int iZoom = 100;  // per cent, in the current view mode
    // The cell at the top left of the window (of its top-left pane when split).
    int iTopRow = 1;
    int iLeftCol = 1;
    // Frozen: iFrozenRows/iFrozenCols rows and columns stay put. Split: the window is split
    // dSplitX/dSplitY (twentieths of a point) from its top left.
    EPaneKind ePane = EPaneKind::None;
    int iFrozenRows = 0;
    int iFrozenCols = 0;
    double dSplitX = 0;
    double dSplitY = 0;
    // The top-left cell of the bottom-right pane (0: right after the frozen or split part).
    int iPaneTopRow = 0;
    int iPaneLeftCol = 0;
    EActivePane eActivePane = EActivePane::TopLeft;
    // The selection of the active pane: its cell with the cursor and its blocks.
    int iActiveRow = 1;
    int iActiveCol = 1;
    std::vector<CRangeRef> lstSelection;  // empty: the active cell alone
    bool operator==(const CSheetView&) const = default;
};

// The tab's colour: an RGB value (0xRRGGBB), or, in .xlsx files, a theme colour with a tint.
struct CTabColour {
    std::int32_t iRgb = -1;  // -1: no colour
    int iTheme = -1;         // theme colour number, when the file named one
    double dTint = 0;
    bool IsSet() const { return iRgb >= 0 || iTheme >= 0; }
    bool operator==(const CTabColour&) const = default;
};

// Sheet protection. The flags say what stays allowed while the sheet is protected, one bit
// each as .xls files keep them (EProtectionAllows).
struct CSheetProtection {
    bool bProtected = false;
    std::uint16_t iPasswordHash = 0;  // the 16-bit hash both formats know; 0: no password
    std::uint32_t iAllowed = 0x4403;  // objects, scenarios, selecting cells: see below
    bool operator==(const CSheetProtection&) const = default;
};
namespace EProtectionAllows {
inline constexpr std::uint32_t kObjects = 1u << 0;
inline constexpr std::uint32_t kScenarios = 1u << 1;
inline constexpr std::uint32_t kFormatCells = 1u << 2;
inline constexpr std::uint32_t kFormatColumns = 1u << 3;
inline constexpr std::uint32_t kFormatRows = 1u << 4;
inline constexpr std::uint32_t kInsertColumns = 1u << 5;
inline constexpr std::uint32_t kInsertRows = 1u << 6;
inline constexpr std::uint32_t kInsertHyperlinks = 1u << 7;
inline constexpr std::uint32_t kDeleteColumns = 1u << 8;
inline constexpr std::uint32_t kDeleteRows = 1u << 9;
inline constexpr std::uint32_t kSelectLockedCells = 1u << 10;
inline constexpr std::uint32_t kSort = 1u << 11;
inline constexpr std::uint32_t kAutoFilter = 1u << 12;
inline constexpr std::uint32_t kPivotTables = 1u << 13;
inline constexpr std::uint32_t kSelectUnlockedCells = 1u << 14;
inline constexpr std::uint32_t kAll = (1u << 15) - 1;
}  // namespace EProtectionAllows

struct CPageSetup {
    EPageOrientation eOrientation = EPageOrientation::Default;
    int iPaperSize = 0;       // the formats' paper number (1 Letter, 9 A4, ...); 0: the printer's
    int iScale = 100;         // per cent
    bool bFitToPage = false;  // fit to iFitWidth x iFitHeight pages instead of scaling
    int iFitWidth = 1;        // 0: as many as needed
    int iFitHeight = 1;
    int iFirstPageNumber = 0;  // used when bUseFirstPageNumber
    bool bUseFirstPageNumber = false;
    bool bBlackAndWhite = false;
    bool bDraft = false;
    bool bDownThenOver = true;  // page order
    int iCopies = 1;
    int iHorizontalDpi = 0;  // 0: not given
    int iVerticalDpi = 0;
    // Margins in inches: the values a sheet has that names none.
    double dLeftMargin = 0.7;
    double dRightMargin = 0.7;
    double dTopMargin = 0.75;
    double dBottomMargin = 0.75;
    double dHeaderMargin = 0.3;
    double dFooterMargin = 0.3;
    bool bPrintGridLines = false;
    bool bPrintHeadings = false;
    bool bCenterHorizontally = false;
    bool bCenterVertically = false;
    std::string szHeader;  // with the formats' codes (&L, &C, &P, ...)
    std::string szFooter;
    bool operator==(const CPageSetup&) const = default;
};

struct CSheetSettings {
    CSheetView view;
    CTabColour tabColour;
    CSheetProtection protection;
    CRangeRef autoFilter;  // empty: no filter buttons
    CPageSetup page;
    // Settings the file had that the model does not hold ("filter criteria", "even page
    // header"): same-format saves keep them, a save in the other format reports them lost.
    std::vector<std::string> lstNotModelled;
    bool operator==(const CSheetSettings&) const = default;
};
