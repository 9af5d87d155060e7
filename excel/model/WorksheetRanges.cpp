/*
 * Clears, copies and deletes blocks of cells, mostly by lifting them into a CRegion and putting
 * them down elsewhere. Extract lifts the cells and can remove them; Place writes them at a new
 * top-left corner and gives each placed formula its own record. Place does not touch cells for
 * which the region has no item, so callers empty the destination first. A cell's iRef numbers a
 * formula record while bFormula is set and a pooled string in other text cells, so the two must be
 * read and changed together.
 */
#include "excel/model/FormulaReferences.h"
#include "excel/model/SharedFormulaGroups.h"
#include "excel/model/StringPool.h"
#include "excel/model/StyleTable.h"
#include "excel/Workbook.h"
#include "excel/model/WorksheetRegion.h"

#include <algorithm>
#include <optional>

namespace {

// Shared and array formulas belong to a group of cells; moved alone they would break it, so a
// moved member keeps only its value.
bool IsGroupFormula(std::string_view szAttributes) {
    return szAttributes.find("t=\"shared\"") != std::string_view::npos ||
           szAttributes.find("t=\"array\"") != std::string_view::npos;
}

// Both ends are inclusive: rows 2 to 4 and rows 4 to 6 meet at row 4.
bool Intersects(const CRangeRef& a, const CRangeRef& b) {
    return a.iFirstRow <= b.iLastRow && b.iFirstRow <= a.iLastRow && a.iFirstCol <= b.iLastCol &&
           b.iFirstCol <= a.iLastCol;
}

// Cuts the far edges only. A range that starts past the sheet's edge comes out with its last row
// or column before its first, which is why callers test IsEmpty after this and not before.
CRangeRef Clamped(CRangeRef range) {
    range.iLastRow = std::min(range.iLastRow, kMaxSheetRows);
    range.iLastCol = std::min(range.iLastCol, kMaxSheetColumns);
    return range;
}

}  // namespace

// Gives the stored cells of the range in row, then column order, which Sort relies on; a cell that
// is not stored gets no item. With bRemove false no cell changes, and the const callers that cast
// constness away depend on that.
CWorksheet::CRegion CWorksheet::Extract(const CRangeRef& range, bool bRemove) {
    CRegion region;
    region.iRows = range.RowCount();
    region.iCols = range.ColumnCount();
    // Rows, and the cells within a row, are kept sorted by number, so a binary search finds the
    // first one in range.
    auto row = std::lower_bound(m_lstRows.begin(), m_lstRows.end(), range.iFirstRow,
                                [](const CRow& r, int i) { return r.iRow < i; });
    for (; row != m_lstRows.end() && row->iRow <= range.iLastRow; ++row) {
        auto first = std::lower_bound(row->lstCells.begin(), row->lstCells.end(), range.iFirstCol,
                                      [](const CCell& c, int i) { return c.iCol < i; });
        auto last = first;
        for (; last != row->lstCells.end() && last->iCol <= range.iLastCol; ++last) {
            CRegion::CItem item;
            item.iRowOffset = row->iRow - range.iFirstRow;
            item.iColOffset = last->iCol - range.iFirstCol;
            item.cell = *last;
            if (bRemove) DropKeptAttributes(row->iRow, last->iCol);
            if (last->bFormula) {
                const CFormula& formula = m_lstFormula[last->iRef];
                if (IsGroupFormula(formula.szAttributes)) {
                    // Its last value, held in the cell itself.
                    item.cell.bFormula = 0;
                    item.cell.dNumber = formula.dCachedNumber;
                    // With bFormula now 0, iRef must stop numbering a formula record and number a
                    // string or an error instead.
                    if (item.cell.eKind == ECellKind::Text)
                        item.cell.iRef = Strings().Intern(formula.szCachedText);
                    if (item.cell.eKind == ECellKind::Error) item.cell.iRef = formula.iCachedError;
                } else {
                    // The item takes a copy, so Place can append to the formula list without
                    // disturbing it.
                    item.formula = formula;
                }
                if (bRemove) MarkFormulasMoved();
            }
            region.lstItems.push_back(std::move(item));
        }
        // Erasing once after the scan keeps first and last valid until then. The row record stays
        // even when no cells are left, and its attributes with it.
        if (bRemove) row->lstCells.erase(first, last);
    }
    return region;
}

// Offsets count from iRow and iCol: an item at offsets 2 and 1 placed at row 10, column 3 lands at
// row 12, column 4. The region must have been lifted from the sheet passed as from, because its
// style and string numbers are looked up there.
void CWorksheet::Place(const CRegion& region, const CWorksheet& from, int iRow, int iCol, bool bValuesOnly) {
    const bool bSameBook = &from.GetWorkbook() == m_pBook;
    MarkChanged();
    for (const CRegion::CItem& item : region.lstItems) {
        int r = iRow + item.iRowOffset, c = iCol + item.iColOffset;
        if (r > kMaxSheetRows || c > kMaxSheetColumns) continue;
        if (bValuesOnly) {
            CCellValue value = from.ValueOf(item.cell);  // a formula's last value from its record
            CCell& cell = TouchCell(r, c);
            PutValue(cell, value);
            continue;
        }
        CCell& cell = TouchCell(r, c);
        cell = item.cell;
        // The copy above brought the source's column number along, so it has to be set again.
        cell.iCol = static_cast<std::uint16_t>(c);
        // Style and string numbers hold only within one workbook. A formula cell's iRef is left
        // out here because it is replaced below.
        if (!bSameBook) {
            cell.iStyle = Styles().Import(from.Styles(), item.cell.iStyle);
            if (cell.eKind == ECellKind::Text && !cell.bFormula)
                cell.iRef = Strings().Intern(from.Strings().Text(item.cell.iRef));
        }
        if (cell.bFormula) {
            // The new record goes at the end: with 10 records in the list, it is number 10. The
            // record of a removed cell stays in the list, so the numbers held by other cells
            // remain valid.
            m_lstFormula.push_back(item.formula);
            // Its .xls tokens belong to the place it was read at.
            m_lstFormula.back().szBiffTokens.clear();
            cell.iRef = static_cast<std::uint32_t>(m_lstFormula.size() - 1);
            MarkFormulasMoved();
        }
    }
}

void CWorksheet::Clear(const CRangeRef& input) {
    CRangeRef range = Clamped(input);
    if (range.IsEmpty()) return;
    MarkChanged();
    // The lifted cells are thrown away, formats included; row and column attributes stay.
    Extract(range, true);
}

CExcelResult CWorksheet::CopyTo(const CRangeRef& input, CWorksheet& target, int iRow, int iCol) const {
    CRangeRef source = Clamped(input);
    if (source.IsEmpty() || iRow < 1 || iCol < 1)
        return CExcelResult::Failure("The range to copy is not valid.");
    // Three rows copied to row 10 end at row 12, hence the - 1. Testing before anything is lifted
    // means that a refused copy changes nothing.
    if (iRow + source.RowCount() - 1 > kMaxSheetRows || iCol + source.ColumnCount() - 1 > kMaxSheetColumns)
        return CExcelResult::Failure("The copy does not fit on the worksheet.");
    // Lift first: the destination may overlap the source on the same sheet.
    CRegion region = const_cast<CWorksheet*>(this)->Extract(source, false);
    // A member of a shared-formula group (.xlsx) becomes a formula of its own: the group's
    // text as it reads at the member's cell. The groups are looked up once, when needed.
    std::optional<CSharedFormulaGroups> groups;
    // (Extract gave such cells as their last values.)
    for (CRegion::CItem& item : region.lstItems) {
        const int r = source.iFirstRow + item.iRowOffset, c = source.iFirstCol + item.iColOffset;
        // The item no longer shows that it was a formula, so the source cell is looked up again.
        // This must come before target.Extract, which can remove source cells when the ranges
        // overlap.
        const CCell* cell = FindCell(r, c);
        if (!cell || !cell->bFormula) continue;
        const CFormula& formula = m_lstFormula[cell->iRef];
        if (!CSharedFormulaGroups::IsGroupMember(formula)) continue;
        if (!groups) groups.emplace(*this);
        std::string szText = groups->TextAt(formula, r, c);
        if (szText.empty()) continue;  // a broken group: the member keeps its value
        item.cell = *cell;
        item.formula = formula;
        item.formula.szText = std::move(szText);
        item.formula.szAttributes = CSharedFormulaGroups::AttributesOutsideGroup(formula.szAttributes);
    }
    // Relative references move with the formulas, as in the spreadsheet.
    for (CRegion::CItem& item : region.lstItems)
        if (item.cell.bFormula)
            item.formula.szText =
                ShiftFormulaReferences(item.formula.szText, iRow - source.iFirstRow, iCol - source.iFirstCol);
    // Empties the destination first, so that a gap in the source leaves a gap there instead of old
    // content.
    target.Extract({iRow, iCol, iRow + source.RowCount() - 1, iCol + source.ColumnCount() - 1}, true);
    target.Place(region, *this, iRow, iCol, false);
    // Column widths travel with whole columns only, as in the spreadsheet.
    return CExcelResult::Success();
}

CExcelResult CWorksheet::PasteValues(const CRangeRef& input, CWorksheet& target, int iRow, int iCol) const {
    CRangeRef source = Clamped(input);
    if (source.IsEmpty() || iRow < 1 || iCol < 1)
        return CExcelResult::Failure("The range to paste is not valid.");
    if (iRow + source.RowCount() - 1 > kMaxSheetRows || iCol + source.ColumnCount() - 1 > kMaxSheetColumns)
        return CExcelResult::Failure("The paste does not fit on the worksheet.");
    // Lifted before the destination is emptied, so the ranges may overlap. Formula items still
    // point into this sheet's m_lstFormula for their values, and the loop below removes cells but
    // no formula records.
    CRegion region = const_cast<CWorksheet*>(this)->Extract(source, false);
    // Empty source cells empty the destination's values too; formats stay.
    CRangeRef destination{iRow, iCol, iRow + source.RowCount() - 1, iCol + source.ColumnCount() - 1};
    target.MarkChanged();
    auto row = std::lower_bound(target.m_lstRows.begin(), target.m_lstRows.end(), destination.iFirstRow,
                                [](const CRow& r, int i) { return r.iRow < i; });
    for (; row != target.m_lstRows.end() && row->iRow <= destination.iLastRow; ++row) {
        auto& cells = row->lstCells;
        for (auto cell = cells.begin(); cell != cells.end();) {
            if (cell->iCol < destination.iFirstCol || cell->iCol > destination.iLastCol) {
                ++cell;
                continue;
            }
            if (cell->bFormula) target.MarkFormulasMoved();
            // Style 0 leaves no format to keep, so the cell itself goes. The iterator from erase
            // is already the next cell, so it is not advanced again.
            if (cell->iStyle == 0) {
                cell = cells.erase(cell);
                continue;
            }
            cell->eKind = ECellKind::Empty;
            cell->bFormula = 0;
            cell->dNumber = 0;
            ++cell;
        }
    }
    target.Place(region, *this, iRow, iCol, true);
    return CExcelResult::Success();
}

CExcelResult CWorksheet::Delete(const CRangeRef& input, EShiftDirection eShift) {
    CRangeRef range = Clamped(input);
    if (range.IsEmpty()) return CExcelResult::Failure("The range to delete is not valid.");
    MarkChanged();
    Extract(range, true);
    const bool bUp = eShift == EShiftDirection::Up;
    // Row or column records move only when the deletion spans the full width or height of the
    // sheet; a narrower one shifts cells alone.
    const bool bWholeRows = bUp && range.iFirstCol == 1 && range.iLastCol == kMaxSheetColumns;
    const bool bWholeColumns = !bUp && range.iFirstRow == 1 && range.iLastRow == kMaxSheetRows;
    if (bWholeRows) {
        // Whole rows go with their heights and formats: renumber the rows below.
        const int iGap = range.RowCount();
        auto first = std::lower_bound(m_lstRows.begin(), m_lstRows.end(), range.iFirstRow,
                                      [](const CRow& r, int i) { return r.iRow < i; });
        auto last = std::lower_bound(first, m_lstRows.end(), range.iLastRow + 1,
                                     [](const CRow& r, int i) { return r.iRow < i; });
        first = m_lstRows.erase(first, last);
        for (; first != m_lstRows.end(); ++first) {
            // Deleting rows 5 to 7 gives a gap of 3, so row 8 becomes row 5. The same gap for all
            // later rows keeps m_lstRows sorted.
            first->iRow -= iGap;
            for (const CCell& cell : first->lstCells)
                if (cell.bFormula) MarkFormulasMoved();
        }
    } else {
        CRangeRef after =
            bUp ? CRangeRef{range.iLastRow + 1, range.iFirstCol, kMaxSheetRows, range.iLastCol}
                : CRangeRef{range.iFirstRow, range.iLastCol + 1, range.iLastRow, kMaxSheetColumns};
        if (!after.IsEmpty()) {
            CRegion region = Extract(after, true);
            // The deleted range and the area after it are both empty by now, so Place meets no old
            // cells. Members of shared or array formulas arrive as values, as Extract lifted them.
            Place(region, *this, bUp ? range.iFirstRow : after.iFirstRow,
                  bUp ? after.iFirstCol : range.iFirstCol, false);
        }
        if (bWholeColumns) {
            // Built afresh with the deleted columns left out: with columns 3 and 4 deleted, column
            // 2 stays and column 5 becomes column 3.
            std::map<int, CColumn> columns;
            for (auto& [iCol, column] : m_mapColumns) {
                if (iCol < range.iFirstCol) columns[iCol] = column;
                if (iCol > range.iLastCol) columns[iCol - range.ColumnCount()] = column;
            }
            m_mapColumns = std::move(columns);
        }
    }
    // Merged blocks inside the moved area move with it; those cut by the deletion go.
    CRangeRef moved = bUp ? CRangeRef{range.iFirstRow, range.iFirstCol, kMaxSheetRows, range.iLastCol}
                          : CRangeRef{range.iFirstRow, range.iFirstCol, range.iLastRow, kMaxSheetColumns};
    std::vector<CRangeRef> merged;
    for (CRangeRef m : m_lstMerged) {
        if (!Intersects(m, moved)) {
            merged.push_back(m);
            continue;
        }
        bool bInside = m.iFirstRow >= moved.iFirstRow && m.iLastRow <= moved.iLastRow &&
                       m.iFirstCol >= moved.iFirstCol && m.iLastCol <= moved.iLastCol;
        // With A2:C3 deleted upwards, A5:B6 moves to A3:B4. A block at A3:B4 touches the deletion
        // and one at C5:D6 sticks out of the moved columns, so both are dropped.
        if (!bInside || Intersects(m, range)) continue;
        if (bUp) {
            m.iFirstRow -= range.RowCount();
            m.iLastRow -= range.RowCount();
        } else {
            m.iFirstCol -= range.ColumnCount();
            m.iLastCol -= range.ColumnCount();
        }
        merged.push_back(m);
    }
    m_lstMerged = std::move(merged);
    return CExcelResult::Success();
}
