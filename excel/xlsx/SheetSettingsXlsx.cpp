/*
 * Translates worksheet settings between the pugixml tree of a worksheet and the CSheetSettings
 * model, in both directions. Reading runs from ReadSheetSettingsXml through ReadTabColour,
 * ReadView and ReadPage, which fall back on defaults for absent attributes and name in
 * lstNotModelled some of what the model cannot hold. Writing runs from ApplySheetSettingsXml
 * through ApplyView and ApplyPage, which edit the existing tree in place, with kWorksheetOrder
 * deciding where a new element goes. A default passed to SetBool or SetInt has to match the one
 * the reading side uses, because a value equal to it is written as no attribute at all.
 */
#include "excel/xlsx/SheetSettingsXlsx.h"

#include "excel/model/StyleTable.h"
#include "excel/xml/XmlText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Children of a worksheet, in the order the schema demands.
constexpr std::array<std::string_view, 39> kWorksheetOrder = {
    "sheetPr",
    "dimension",
    "sheetViews",
    "sheetFormatPr",
    "cols",
    "sheetData",
    "sheetCalcPr",
    "sheetProtection",
    "protectedRanges",
    "scenarios",
    "autoFilter",
    "sortState",
    "dataConsolidate",
    "customSheetViews",
    "mergeCells",
    "phoneticPr",
    "conditionalFormatting",
    "dataValidations",
    "hyperlinks",
    "printOptions",
    "pageMargins",
    "pageSetup",
    "headerFooter",
    "rowBreaks",
    "colBreaks",
    "customProperties",
    "cellWatches",
    "ignoredErrors",
    "smartTags",
    "drawing",
    "legacyDrawing",
    "legacyDrawingHF",
    "drawingHF",
    "picture",
    "oleObjects",
    "controls",
    "webPublishItems",
    "tableParts",
    "extLst",
};

// What protection attributes say: true means the action is locked while the sheet is
// protected; absent attributes take the schema's defaults.
struct CProtectionAttribute {
    // The attribute's name, without a prefix.
    const char* szName;
    // The bit of CSheetProtection::iAllowed that is set when the action is allowed, so its sense
    // is the opposite of the attribute's.
    std::uint32_t iAllowsBit;
    // Used on both sides: as the value of an absent attribute when reading, and as the value that
    // needs no attribute when writing.
    bool bLockedByDefault;
};
// A sheetProtection element that has only sheet="1" therefore allows objects, scenarios and both
// kinds of cell selection, and locks the other eleven actions.
constexpr CProtectionAttribute kProtectionAttributes[] = {
    {"objects", EProtectionAllows::kObjects, false},
    {"scenarios", EProtectionAllows::kScenarios, false},
    {"formatCells", EProtectionAllows::kFormatCells, true},
    {"formatColumns", EProtectionAllows::kFormatColumns, true},
    {"formatRows", EProtectionAllows::kFormatRows, true},
    {"insertColumns", EProtectionAllows::kInsertColumns, true},
    {"insertRows", EProtectionAllows::kInsertRows, true},
    {"insertHyperlinks", EProtectionAllows::kInsertHyperlinks, true},
    {"deleteColumns", EProtectionAllows::kDeleteColumns, true},
    {"deleteRows", EProtectionAllows::kDeleteRows, true},
    {"selectLockedCells", EProtectionAllows::kSelectLockedCells, false},
    {"sort", EProtectionAllows::kSort, true},
    {"autoFilter", EProtectionAllows::kAutoFilter, true},
    {"pivotTables", EProtectionAllows::kPivotTables, true},
    {"selectUnlockedCells", EProtectionAllows::kSelectUnlockedCells, false},
};

// A name's position here is cast to and from EActivePane, so the order has to stay in step with
// that enum's values.
constexpr const char* kPaneNames[] = {"bottomRight", "topRight", "bottomLeft", "topLeft"};

// A missing attribute arrives here as an empty string, matches no name and yields eDefault, just
// as an unknown name does.
EActivePane PaneOfName(std::string_view sz, EActivePane eDefault) {
    // The bound is the length of kPaneNames; the two change together.
    for (int i = 0; i < 4; ++i)
        if (sz == kPaneNames[i]) return static_cast<EActivePane>(i);
    return eDefault;
}

// The child of the worksheet, made where the schema puts it when missing.
pugi::xml_node TouchPart(pugi::xml_node root, std::string_view szLocal, const std::string& szPrefix) {
    // An element that is already there is reused where it stands, which keeps its other attributes
    // and children and avoids a duplicate.
    if (pugi::xml_node found = ChildNamed(root, szLocal)) return found;
    // For a name outside kWorksheetOrder this would be -1, and the element would land before the
    // first listed child; callers pass listed names.
    const int order = WorksheetChildOrder(szLocal);
    pugi::xml_node before;
    // Stops at the first child that the schema puts later. For pageMargins (20) in a sheet with
    // sheetData (5), mergeCells (14) and drawing (29), that is drawing. Children the schema does
    // not list count as -1 and are passed over.
    for (pugi::xml_node child = root.first_child(); child && !before; child = child.next_sibling())
        if (child.type() == pugi::node_element && WorksheetChildOrder(LocalNameOf(child)) > order)
            before = child;
    // pugixml does not resolve namespaces, so the new element has to carry the root's prefix
    // itself to belong to the same namespace.
    const std::string name = szPrefix + std::string(szLocal);
    return before ? root.insert_child_before(name.c_str(), before) : root.append_child(name.c_str());
}

// Searches afresh after each removal, because a removed node can no longer be used to step to its
// next sibling.
void RemoveChildren(pugi::xml_node parent, std::string_view szLocal) {
    while (pugi::xml_node n = ChildNamed(parent, szLocal)) parent.remove_child(n);
}

// The node is a handle passed by value, so the change reaches the tree. An attribute that exists
// keeps its position and only gets a new value.
void SetText(pugi::xml_node node, const char* szName, const std::string& szValue) {
    pugi::xml_attribute a = node.attribute(szName);
    if (!a) a = node.append_attribute(szName);
    a.set_value(szValue.c_str());
}

// A value equal to the default also clears an attribute left from before: showGridLines is removed
// for true and becomes "0" for false.
void SetBool(pugi::xml_node node, const char* szName, bool bValue, bool bDefault) {
    if (bValue == bDefault)
        node.remove_attribute(szName);
    else
        SetText(node, szName, bValue ? "1" : "0");
}

// Follows the same rule as SetBool: a zoomScale of 100 leaves no attribute, while 85 is written as
// "85".
void SetInt(pugi::xml_node node, const char* szName, long long iValue, long long iDefault) {
    if (iValue == iDefault)
        node.remove_attribute(szName);
    else
        SetText(node, szName, std::to_string(iValue));
}

// Fifteen significant digits keep a margin of 0.7 as "0.7", where seventeen would show its binary
// rounding error, and whole numbers come out without a decimal point. The longest such text, with
// sign and exponent, fits the buffer.
std::string NumberText(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// Undoes a TouchPart that turned out to have nothing to hold. An empty handle is accepted, and an
// element with any attribute or child left, even one this code does not know, stays.
void RemoveIfEmpty(pugi::xml_node node) {
    if (node && !node.first_attribute() && !node.first_child()) node.parent().remove_child(node);
}

// Takes the first of rgb, theme and indexed that is present. Without a tabColor element the tab is
// left as the caller passed it.
void ReadTabColour(const pugi::xml_node& colour, const std::vector<std::int32_t>& lstTheme, CTabColour& tab) {
    if (!colour) return;
    // Read ahead of the branches, since both the theme and the indexed colour are shaded by it.
    tab.dTint = colour.attribute("tint").as_double(0);
    if (pugi::xml_attribute rgb = colour.attribute("rgb")) {
        // The mask drops the leading alpha byte: "FF1F4E79" becomes 0x1F4E79.
        tab.iRgb = static_cast<std::int32_t>(std::strtoul(rgb.value(), nullptr, 16) & 0xFFFFFF);
    } else if (pugi::xml_attribute theme = colour.attribute("theme")) {
        // The theme number is stored even when it lies outside the list, so that it can be written
        // back; only the RGB value then stays unset.
        tab.iTheme = theme.as_int();
        if (tab.iTheme >= 0 && static_cast<std::size_t>(tab.iTheme) < lstTheme.size()) {
            const std::int32_t iThemeColour = lstTheme[static_cast<std::size_t>(tab.iTheme)];
            tab.iRgb = tab.dTint == 0 ? iThemeColour : TintedColour(iThemeColour, tab.dTint);
        }
    } else if (pugi::xml_attribute indexed = colour.attribute("indexed")) {
        // Only the resolved colour is kept, not the palette index, so such a tab is saved with an
        // rgb attribute.
        const std::int32_t iColour = PaletteColour(indexed.as_int());
        if (iColour != kNoColour) tab.iRgb = tab.dTint == 0 ? iColour : TintedColour(iColour, tab.dTint);
    }
}

// The node may be empty when the sheet has no view: pugixml then hands out empty attributes, and
// the defaults below apply. The pane has to be read before the selections, because the active pane
// decides which selection counts.
void ReadView(const pugi::xml_node& view, CSheetView& v) {
    v.bSelected = view.attribute("tabSelected").as_bool(false);
    v.bRightToLeft = view.attribute("rightToLeft").as_bool(false);
    v.bShowGridLines = view.attribute("showGridLines").as_bool(true);
    v.bShowHeadings = view.attribute("showRowColHeaders").as_bool(true);
    v.bShowZeros = view.attribute("showZeros").as_bool(true);
    v.bShowFormulas = view.attribute("showFormulas").as_bool(false);
    const std::string_view mode = view.attribute("view").value();
    v.eMode = mode == "pageBreakPreview" ? ESheetViewMode::PageBreakPreview
              : mode == "pageLayout"     ? ESheetViewMode::PageLayout
                                         : ESheetViewMode::Normal;
    v.iZoom = view.attribute("zoomScale").as_int(100);
    // Covers zero and negative numbers as well as text that is not a number, which as_int turns
    // into 0.
    if (v.iZoom <= 0) v.iZoom = 100;
    int iRow = 0, iCol = 0;
    // A missing or unreadable cell name leaves the model's own top row and left column in place.
    if (ParseCellName(view.attribute("topLeftCell").value(), iRow, iCol)) {
        v.iTopRow = iRow;
        v.iLeftCol = iCol;
    }
    if (pugi::xml_node pane = ChildNamed(view, "pane")) {
        const std::string_view state = pane.attribute("state").value();
        const double dX = pane.attribute("xSplit").as_double(0), dY = pane.attribute("ySplit").as_double(0);
        // In a frozen pane the splits count columns and rows, so xSplit="1" ySplit="2" means one
        // frozen column and two frozen rows. Otherwise they are distances and stay fractional.
        // Both frozen states become Frozen, which ApplyView writes as "frozen".
        if (state == "frozen" || state == "frozenSplit") {
            v.ePane = EPaneKind::Frozen;
            v.iFrozenCols = static_cast<int>(dX);
            v.iFrozenRows = static_cast<int>(dY);
        } else if (dX > 0 || dY > 0) {
            v.ePane = EPaneKind::Split;
            v.dSplitX = dX;
            v.dSplitY = dY;
        }
        // A pane element that is neither frozen nor split by a positive distance counts as no
        // pane, and its other attributes are ignored.
        if (v.ePane != EPaneKind::None) {
            if (ParseCellName(pane.attribute("topLeftCell").value(), iRow, iCol)) {
                v.iPaneTopRow = iRow;
                v.iPaneLeftCol = iCol;
            }
            v.eActivePane = PaneOfName(pane.attribute("activePane").value(), EActivePane::TopLeft);
        }
    }
    for (pugi::xml_node selection : view.children()) {
        // A selection without a pane attribute belongs to the top left pane, so in a view without
        // panes it is matched through the TopLeft default.
        if (LocalNameOf(selection) != "selection" ||
            PaneOfName(selection.attribute("pane").value(), EActivePane::TopLeft) != v.eActivePane)
            continue;
        if (ParseCellName(selection.attribute("activeCell").value(), iRow, iCol)) {
            v.iActiveRow = iRow;
            v.iActiveCol = iCol;
        }
        // Holds ranges separated by spaces: "A1:B2 D4" gives two. A piece that does not parse is
        // left out and the rest are still read.
        std::string_view sqref = selection.attribute("sqref").value();
        while (!sqref.empty()) {
            const std::size_t space = sqref.find(' ');
            CRangeRef range;
            if (ParseRangeName(sqref.substr(0, space), range)) v.lstSelection.push_back(range);
            sqref = space == std::string_view::npos ? std::string_view() : sqref.substr(space + 1);
        }
        // A selection of just the active cell is held as an empty list. ApplyView turns an empty
        // list back into the active cell's name, so the two have to agree on this.
        if (v.lstSelection.size() == 1 && v.lstSelection[0] == CRangeRef::Cell(v.iActiveRow, v.iActiveCol))
            v.lstSelection.clear();
        // Only the active pane's selection is modelled, so the first match ends the search.
        break;
    }
}

// An element that is missing leaves its group of settings as they were in the model.
void ReadPage(const pugi::xml_node& root, CSheetSettings& settings) {
    CPageSetup& page = settings.page;
    if (pugi::xml_node options = ChildNamed(root, "printOptions")) {
        page.bCenterHorizontally = options.attribute("horizontalCentered").as_bool(false);
        page.bCenterVertically = options.attribute("verticalCentered").as_bool(false);
        page.bPrintHeadings = options.attribute("headings").as_bool(false);
        page.bPrintGridLines = options.attribute("gridLines").as_bool(false);
    }
    if (pugi::xml_node margins = ChildNamed(root, "pageMargins")) {
        // The fallback is the model's current value, so a margin the file leaves out keeps its
        // default from CPageSetup.
        page.dLeftMargin = margins.attribute("left").as_double(page.dLeftMargin);
        page.dRightMargin = margins.attribute("right").as_double(page.dRightMargin);
        page.dTopMargin = margins.attribute("top").as_double(page.dTopMargin);
        page.dBottomMargin = margins.attribute("bottom").as_double(page.dBottomMargin);
        page.dHeaderMargin = margins.attribute("header").as_double(page.dHeaderMargin);
        page.dFooterMargin = margins.attribute("footer").as_double(page.dFooterMargin);
    }
    if (pugi::xml_node setup = ChildNamed(root, "pageSetup")) {
        // The fallbacks from here on are repeated in ApplyPage as the values that need no
        // attribute. Changing one side alone would alter a setting on a read and save: with 0
        // here, a paper size that was never given is also never written.
        page.iPaperSize = setup.attribute("paperSize").as_int(0);
        page.iScale = setup.attribute("scale").as_int(100);
        page.iFitWidth = setup.attribute("fitToWidth").as_int(1);
        page.iFitHeight = setup.attribute("fitToHeight").as_int(1);
        page.iFirstPageNumber = setup.attribute("firstPageNumber").as_int(0);
        page.bUseFirstPageNumber = setup.attribute("useFirstPageNumber").as_bool(false);
        page.bBlackAndWhite = setup.attribute("blackAndWhite").as_bool(false);
        page.bDraft = setup.attribute("draft").as_bool(false);
        // Anything except "overThenDown" counts as down then over, an absent attribute included.
        page.bDownThenOver = std::string_view(setup.attribute("pageOrder").value()) != "overThenDown";
        page.iCopies = setup.attribute("copies").as_int(1);
        page.iHorizontalDpi = setup.attribute("horizontalDpi").as_int(0);
        page.iVerticalDpi = setup.attribute("verticalDpi").as_int(0);
        const std::string_view orientation = setup.attribute("orientation").value();
        // An absent or unknown orientation becomes Default, which ApplyPage writes by removing the
        // attribute.
        page.eOrientation = orientation == "portrait"    ? EPageOrientation::Portrait
                            : orientation == "landscape" ? EPageOrientation::Landscape
                                                         : EPageOrientation::Default;
    }
    if (pugi::xml_node hf = ChildNamed(root, "headerFooter")) {
        // For a missing child, child_value() of the empty node is "", so the header is simply
        // empty.
        page.szHeader = ChildNamed(hf, "oddHeader").child_value();
        page.szFooter = ChildNamed(hf, "oddFooter").child_value();
        // Either the flag or the elements are enough for the note, since a file may carry
        // even-page text with the flag off. Those elements stay in the tree, because ApplyPage
        // replaces only the odd ones.
        if (hf.attribute("differentOddEven").as_bool(false) || ChildNamed(hf, "evenHeader") ||
            ChildNamed(hf, "evenFooter"))
            settings.lstNotModelled.emplace_back("header and footer of even pages");
        if (hf.attribute("differentFirst").as_bool(false) || ChildNamed(hf, "firstHeader") ||
            ChildNamed(hf, "firstFooter"))
            settings.lstNotModelled.emplace_back("header and footer of the first page");
    }
}

// Pads to four upper-case digits, so 0x1AB becomes "01AB". A 16-bit value never needs more than
// four.
std::string HexOfHash(std::uint16_t iHash) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", iHash);
    return buf;
}

// Updates the view's attributes in place but builds the pane and selection anew. Whether the tab
// is selected comes from bSelected, not from v.bSelected, so the caller decides it.
void ApplyView(pugi::xml_node root, const CSheetView& v, bool bSelected, const std::string& prefix) {
    pugi::xml_node views = TouchPart(root, "sheetViews", prefix);
    pugi::xml_node view = ChildNamed(views, "sheetView");
    if (!view) {
        view = views.append_child((prefix + "sheetView").c_str());
        // The schema requires this attribute; 0 refers to the workbook's first view.
        view.append_attribute("workbookViewId") = "0";
    }
    SetBool(view, "tabSelected", bSelected, false);
    SetBool(view, "showFormulas", v.bShowFormulas, false);
    SetBool(view, "showGridLines", v.bShowGridLines, true);
    SetBool(view, "showRowColHeaders", v.bShowHeadings, true);
    SetBool(view, "showZeros", v.bShowZeros, true);
    SetBool(view, "rightToLeft", v.bRightToLeft, false);
    if (v.eMode == ESheetViewMode::Normal)
        view.remove_attribute("view");
    else
        SetText(view, "view", v.eMode == ESheetViewMode::PageLayout ? "pageLayout" : "pageBreakPreview");
    // A view that starts at A1 needs no attribute. An unset coordinate is raised to 1, so row 0
    // with column 3 is written as "C1".
    if (v.iTopRow > 1 || v.iLeftCol > 1)
        SetText(view, "topLeftCell", CellNameOf(std::max(v.iTopRow, 1), std::max(v.iLeftCol, 1)));
    else
        view.remove_attribute("topLeftCell");
    // The zoom is written twice: as the current zoom, which ReadView reads, and as the remembered
    // zoom of the current mode. The zooms remembered for the other two modes are not touched.
    SetInt(view, "zoomScale", v.iZoom, 100);
    const char* modeZoom = v.eMode == ESheetViewMode::Normal             ? "zoomScaleNormal"
                           : v.eMode == ESheetViewMode::PageBreakPreview ? "zoomScaleSheetLayoutView"
                                                                         : "zoomScalePageLayoutView";
    SetInt(view, modeZoom, v.iZoom, 100);

    // Both go before anything is added, so selections of panes that no longer exist cannot stay
    // behind.
    RemoveChildren(view, "pane");
    RemoveChildren(view, "selection");
    EActivePane eSelectionPane = EActivePane::TopLeft;
    pugi::xml_node pane;
    if (v.ePane != EPaneKind::None) {
        // Put first because the schema wants the pane ahead of the selections and of everything
        // else in a view.
        pane = view.prepend_child((prefix + "pane").c_str());
        const bool bFrozen = v.ePane == EPaneKind::Frozen;
        const double dX = bFrozen ? v.iFrozenCols : v.dSplitX, dY = bFrozen ? v.iFrozenRows : v.dSplitY;
        if (dX > 0) SetText(pane, "xSplit", NumberText(dX));
        if (dY > 0) SetText(pane, "ySplit", NumberText(dY));
        // Without a stored position, a frozen pane scrolls from the first cell past the frozen
        // part: one frozen row and no frozen column give row 2, column 1, so "A2". A split pane
        // has no such fallback, and topLeftCell is left out unless both numbers are known.
        const int iTop = v.iPaneTopRow > 0 ? v.iPaneTopRow : (bFrozen ? v.iFrozenRows + 1 : 0);
        const int iLeft = v.iPaneLeftCol > 0 ? v.iPaneLeftCol : (bFrozen ? v.iFrozenCols + 1 : 0);
        if (iTop > 0 && iLeft > 0) SetText(pane, "topLeftCell", CellNameOf(iTop, iLeft));
        eSelectionPane = v.eActivePane;
        // topLeft is the schema's default and is left out, here and in the selection below.
        if (eSelectionPane != EActivePane::TopLeft)
            SetText(pane, "activePane", kPaneNames[static_cast<int>(eSelectionPane)]);
        // A split pane gets no state attribute, as split is the default; ReadView recognises it by
        // its positive distances.
        if (bFrozen) SetText(pane, "state", "frozen");
    }
    // The selection follows the pane directly, or comes first when there is none, to keep the
    // schema's order.
    pugi::xml_node selection = pane ? view.insert_child_after((prefix + "selection").c_str(), pane)
                                    : view.prepend_child((prefix + "selection").c_str());
    // Has to name the same pane as activePane, or ReadView would not pick this selection up again.
    if (eSelectionPane != EActivePane::TopLeft)
        SetText(selection, "pane", kPaneNames[static_cast<int>(eSelectionPane)]);
    SetText(selection, "activeCell", CellNameOf(v.iActiveRow, v.iActiveCol));
    std::string sqref;
    for (const CRangeRef& range : v.lstSelection) sqref += (sqref.empty() ? "" : " ") + RangeNameOf(range);
    SetText(selection, "sqref", sqref.empty() ? CellNameOf(v.iActiveRow, v.iActiveCol) : sqref);
}

// Elements are touched first and removed again if they end up empty, so a page with default
// settings leaves no empty printOptions, pageSetup or headerFooter. pageMargins always stays.
void ApplyPage(pugi::xml_node root, const CPageSetup& page, const std::string& prefix) {
    pugi::xml_node options = TouchPart(root, "printOptions", prefix);
    SetBool(options, "horizontalCentered", page.bCenterHorizontally, false);
    SetBool(options, "verticalCentered", page.bCenterVertically, false);
    SetBool(options, "headings", page.bPrintHeadings, false);
    SetBool(options, "gridLines", page.bPrintGridLines, false);
    RemoveIfEmpty(options);

    pugi::xml_node margins = TouchPart(root, "pageMargins", prefix);
    // All six margins are written even at their usual values, because the schema makes each of
    // these attributes mandatory.
    SetText(margins, "left", NumberText(page.dLeftMargin));
    SetText(margins, "right", NumberText(page.dRightMargin));
    SetText(margins, "top", NumberText(page.dTopMargin));
    SetText(margins, "bottom", NumberText(page.dBottomMargin));
    SetText(margins, "header", NumberText(page.dHeaderMargin));
    SetText(margins, "footer", NumberText(page.dFooterMargin));

    pugi::xml_node setup = TouchPart(root, "pageSetup", prefix);
    // The defaults are those ReadPage falls back on. Attributes not named here stay and also keep
    // the element from being removed as empty.
    SetInt(setup, "paperSize", page.iPaperSize, 0);
    SetInt(setup, "scale", page.iScale, 100);
    SetInt(setup, "firstPageNumber", page.iFirstPageNumber, 0);
    SetInt(setup, "fitToWidth", page.iFitWidth, 1);
    SetInt(setup, "fitToHeight", page.iFitHeight, 1);
    if (page.bDownThenOver)
        setup.remove_attribute("pageOrder");
    else
        SetText(setup, "pageOrder", "overThenDown");
    if (page.eOrientation == EPageOrientation::Default)
        setup.remove_attribute("orientation");
    else
        SetText(setup, "orientation",
                page.eOrientation == EPageOrientation::Landscape ? "landscape" : "portrait");
    SetBool(setup, "blackAndWhite", page.bBlackAndWhite, false);
    SetBool(setup, "draft", page.bDraft, false);
    SetBool(setup, "useFirstPageNumber", page.bUseFirstPageNumber, false);
    SetInt(setup, "horizontalDpi", page.iHorizontalDpi, 0);
    SetInt(setup, "verticalDpi", page.iVerticalDpi, 0);
    SetInt(setup, "copies", page.iCopies, 1);
    RemoveIfEmpty(setup);

    pugi::xml_node hf = TouchPart(root, "headerFooter", prefix);
    // Only the odd-page texts are replaced; children for even and first pages remain.
    RemoveChildren(hf, "oddHeader");
    RemoveChildren(hf, "oddFooter");
    pugi::xml_node header;
    if (!page.szHeader.empty()) {
        // Goes to the front, since the schema puts the odd header before the other texts. The
        // footer then follows it, or takes the front itself when there is no header.
        header = hf.prepend_child((prefix + "oddHeader").c_str());
        header.text().set(page.szHeader.c_str());
    }
    if (!page.szFooter.empty()) {
        pugi::xml_node footer = header ? hf.insert_child_after((prefix + "oddFooter").c_str(), header)
                                       : hf.prepend_child((prefix + "oddFooter").c_str());
        footer.text().set(page.szFooter.c_str());
    }
    RemoveIfEmpty(hf);
}

}  // namespace

// The result is the position in kWorksheetOrder, meant for comparing two elements: sheetData gives
// 5 and mergeCells 14. The -1 sorts an unlisted element before all listed ones.
int WorksheetChildOrder(std::string_view szLocal) {
    for (std::size_t i = 0; i < kWorksheetOrder.size(); ++i)
        if (kWorksheetOrder[i] == szLocal) return static_cast<int>(i);
    return -1;
}

// Expects settings that already hold the model's defaults, because a missing element mostly leaves
// its settings untouched. Notes are added to lstNotModelled without clearing it.
void ReadSheetSettingsXml(const pugi::xml_node& root, const std::vector<std::int32_t>& lstThemeColours,
                          CSheetSettings& settings) {
    if (pugi::xml_node pr = ChildNamed(root, "sheetPr")) {
        ReadTabColour(ChildNamed(pr, "tabColor"), lstThemeColours, settings.tabColour);
        // Fit-to-page is stored under sheetPr in the file, although the model keeps it with the
        // page setup.
        settings.page.bFitToPage = ChildNamed(pr, "pageSetUpPr").attribute("fitToPage").as_bool(false);
    }
    ReadView(ChildNamed(ChildNamed(root, "sheetViews"), "sheetView"), settings.view);
    if (pugi::xml_node protection = ChildNamed(root, "sheetProtection")) {
        CSheetProtection& p = settings.protection;
        p.bProtected = protection.attribute("sheet").as_bool(false);
        // The password attribute is a 16-bit hash in hexadecimal. An absent one parses as 0, which
        // stands for no password when writing.
        p.iPasswordHash =
            static_cast<std::uint16_t>(std::strtoul(protection.attribute("password").value(), nullptr, 16));
        // Cleared first, as the loop only adds bits. The attributes say what is locked, so a bit
        // is set when the value is false: formatCells="0" allows formatting, while leaving it out
        // keeps it locked.
        p.iAllowed = 0;
        for (const CProtectionAttribute& a : kProtectionAttributes)
            if (!protection.attribute(a.szName).as_bool(a.bLockedByDefault)) p.iAllowed |= a.iAllowsBit;
        // A hashValue attribute belongs to the newer scheme with a named algorithm, which the
        // 16-bit field cannot hold. It is noted only while the protection is in force.
        if (p.bProtected && protection.attribute("hashValue"))
            settings.lstNotModelled.emplace_back("password of the sheet protection (its kind of hash)");
    }
    if (pugi::xml_node filter = ChildNamed(root, "autoFilter")) {
        ParseRangeName(filter.attribute("ref").value(), settings.autoFilter);
        // Only the filter's range goes into the model. Children stay in the tree on saving, as
        // only the ref attribute is replaced there.
        if (filter.first_child()) settings.lstNotModelled.emplace_back("filter criteria");
    }
    ReadPage(root, settings);
}

// The groups could be applied in another order, since TouchPart finds each element's place by the
// schema rather than by what was added last.
void ApplySheetSettingsXml(pugi::xml_node root, const CSheetSettings& settings, bool bSelected) {
    // Includes the colon, so it can be joined directly to a local name; it is empty when the root
    // has no prefix.
    const std::string prefix = PrefixOf(root);
    {
        pugi::xml_node pr = TouchPart(root, "sheetPr", prefix);
        // Built anew rather than updated, so that an old rgb, theme or indexed attribute cannot
        // remain beside the new one.
        RemoveChildren(pr, "tabColor");
        const CTabColour& tab = settings.tabColour;
        if (tab.IsSet()) {
            // The schema makes tabColor the first child of sheetPr.
            pugi::xml_node colour = pr.prepend_child((prefix + "tabColor").c_str());
            // The theme number wins over the resolved RGB value, so the tab keeps following the
            // workbook's theme. The tint is written only together with it.
            if (tab.iTheme >= 0) {
                SetText(colour, "theme", std::to_string(tab.iTheme));
                if (tab.dTint != 0) SetText(colour, "tint", NumberText(tab.dTint));
            } else {
                char rgb[16];
                // Adds an opaque alpha byte: 0x1F4E79 becomes "FF1F4E79", which ReadTabColour
                // masks off again.
                std::snprintf(rgb, sizeof rgb, "FF%06X", static_cast<unsigned>(tab.iRgb & 0xFFFFFF));
                SetText(colour, "rgb", rgb);
            }
        }
        pugi::xml_node fit = ChildNamed(pr, "pageSetUpPr");
        // Made only when the setting is on. When it is off, an existing element merely loses the
        // attribute, and without one fit stays an empty handle, which RemoveIfEmpty accepts.
        if (settings.page.bFitToPage && !fit) fit = pr.append_child((prefix + "pageSetUpPr").c_str());
        if (fit) SetBool(fit, "fitToPage", settings.page.bFitToPage, false);
        RemoveIfEmpty(fit);
        // Has to come after the child's removal, which may be what leaves sheetPr empty.
        RemoveIfEmpty(pr);
    }
    ApplyView(root, settings.view, bSelected, prefix);

    const CSheetProtection& p = settings.protection;
    // Without protection the whole element goes, so the allowed actions and the password hash are
    // not stored in the file either.
    if (!p.bProtected) {
        RemoveChildren(root, "sheetProtection");
    } else {
        pugi::xml_node protection = TouchPart(root, "sheetProtection", prefix);
        if (p.iPasswordHash != 0)
            SetText(protection, "password", HexOfHash(p.iPasswordHash));
        else
            protection.remove_attribute("password");
        SetText(protection, "sheet", "1");
        // A clear bit means locked, the inverse of the loop in ReadSheetSettingsXml. Only
        // departures from the default are written: allowing deleteRows gives "0", and locking
        // objects gives "1".
        for (const CProtectionAttribute& a : kProtectionAttributes)
            SetBool(protection, a.szName, (p.iAllowed & a.iAllowsBit) == 0, a.bLockedByDefault);
    }
    // An empty range drops the filter along with its criteria. Otherwise only the range changes
    // and the criteria stay.
    if (settings.autoFilter.IsEmpty())
        RemoveChildren(root, "autoFilter");
    else
        SetText(TouchPart(root, "autoFilter", prefix), "ref", RangeNameOf(settings.autoFilter));
    ApplyPage(root, settings.page, prefix);
}
