/*
 * Stores a sheet sparsely and answers for its values, texts, formulas and formats. Rows sit in a
 * vector sorted by row number and each row's cells in one sorted by column, so lookups are binary
 * searches and inserts must keep that order. A cell holds its kind, a style index and either a
 * number or an index into the workbook's string pool or the sheet's formula list. Edits check the
 * range, mark the sheet changed, drop kept attributes, then touch the cell and store the value;
 * reads start from FindCell and fall back to row, column or sheet defaults.
 */
#include "excel/Worksheet.h"

#include "excel/numfmt/NumberFormat.h"
#include "excel/model/SharedFormulaGroups.h"
#include "excel/model/StringPool.h"
#include "excel/model/StyleTable.h"
#include "excel/Workbook.h"

#include <algorithm>
#include <charconv>
#include <cctype>

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes of non-ASCII text would be where char is signed.
std::string UpperAscii(std::string_view sz) {
    std::string out(sz);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Counts characters, not bytes: the length rule is the spreadsheet's, in characters.
std::size_t Utf8Length(std::string_view sz) {
    std::size_t n = 0;
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx and are not counted: "é"
    // is C3 A9, two bytes, and counts as one.
    for (unsigned char c : sz)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// A name that does not parse gives a default range, whatever the parser had already filled in.
CRangeRef ParseRange(std::string_view szName) {
    CRangeRef range;
    if (!ParseRangeName(szName, range)) return {};
    return range;
}

CWorksheet::CWorksheet(CWorkbook& book, std::string szName) : m_pBook(&book), m_szName(std::move(szName)) {}

CStringPool& CWorksheet::Strings() const {
    return *m_pBook->m_pStrings;
}
CStyleTable& CWorksheet::Styles() const {
    return *m_pBook->m_pStyles;
}

// The checks run before anything is stored, so a refused name leaves the sheet as it was.
CExcelResult CWorksheet::SetName(std::string_view szName) {
    if (szName.empty()) return CExcelResult::Failure("A worksheet name cannot be empty.");
    if (Utf8Length(szName) > 31)
        return CExcelResult::Failure("A worksheet name can have at most 31 characters.");
    if (szName.find_first_of(":\\/?*[]") != std::string_view::npos)
        return CExcelResult::Failure("A worksheet name cannot contain any of : \\ / ? * [ ].");
    if (szName.front() == '\'' || szName.back() == '\'')
        return CExcelResult::Failure("A worksheet name cannot begin or end with an apostrophe.");
    // Names are compared without ASCII case, so "Sales" is refused beside "SALES". The sheet
    // itself is skipped in the loop, which lets "data" be renamed to "Data".
    std::string upper = UpperAscii(szName);
    if (upper == "HISTORY")
        return CExcelResult::Failure("\"History\" is reserved and cannot name a worksheet.");
    for (int i = 1; i <= m_pBook->GetWorksheetCount(); ++i) {
        const CWorksheet* other = m_pBook->GetWorksheet(i);
        if (other != this && UpperAscii(other->GetName()) == upper)
            return CExcelResult::Failure("The workbook already has a worksheet named \"" +
                                         std::string(szName) + "\".");
    }
    // Setting the name the sheet already has succeeds without marking the workbook changed.
    if (m_szName != szName) {
        m_szName = std::string(szName);
        m_pBook->m_bWorkbookChanged = true;
    }
    return CExcelResult::Success();
}

// ---- storage

const CWorksheet::CCell* CWorksheet::FindCell(int iRow, int iCol) const {
    // Finds the first row not below iRow; it may be a later row, so the number is checked before
    // use. The returned pointer lasts only until cells or rows are inserted or erased.
    auto row = std::lower_bound(m_lstRows.begin(), m_lstRows.end(), iRow,
                                [](const CRow& r, int i) { return r.iRow < i; });
    if (row == m_lstRows.end() || row->iRow != iRow) return nullptr;
    const std::vector<CCell>& cells = row->lstCells;
    // Rows are mostly dense from column A: try the direct place first.
    if (iCol >= 1 && static_cast<std::size_t>(iCol) <= cells.size() &&
        cells[static_cast<std::size_t>(iCol - 1)].iCol == iCol)
        return &cells[static_cast<std::size_t>(iCol - 1)];
    // Reached when the row has gaps: with cells in A, B and D, column 4 is past the size of 3 and
    // is found by search, while column 2 is found directly at index 1.
    auto cell =
        std::lower_bound(cells.begin(), cells.end(), iCol, [](const CCell& c, int i) { return c.iCol < i; });
    return cell != cells.end() && cell->iCol == iCol ? &*cell : nullptr;
}

CWorksheet::CRow* CWorksheet::FindRow(int iRow) {
    auto row = std::lower_bound(m_lstRows.begin(), m_lstRows.end(), iRow,
                                [](const CRow& r, int i) { return r.iRow < i; });
    return row != m_lstRows.end() && row->iRow == iRow ? &*row : nullptr;
}

// Returns the row, creating it if absent. Appending is tried first, so filling a sheet from top to
// bottom needs no search and moves no later rows. A new row can relocate the others, so references
// from earlier calls must not be kept.
CWorksheet::CRow& CWorksheet::TouchRow(int iRow) {
    if (m_lstRows.empty() || m_lstRows.back().iRow < iRow) {
        m_lstRows.emplace_back();
        m_lstRows.back().iRow = iRow;
        return m_lstRows.back();
    }
    auto row = std::lower_bound(m_lstRows.begin(), m_lstRows.end(), iRow,
                                [](const CRow& r, int i) { return r.iRow < i; });
    if (row != m_lstRows.end() && row->iRow == iRow) return *row;
    row = m_lstRows.emplace(row);
    row->iRow = iRow;
    return *row;
}

// Callers must pass a valid column: it is narrowed to 16 bits, which holds 16,384 but would wrap
// larger numbers. A new cell gets no inherited format here; that is the work of
// TouchCellWithDefaultStyle.
CWorksheet::CCell& CWorksheet::TouchCell(int iRow, int iCol) {
    static_assert(sizeof(CCell) == 16, "cells stay small: a sheet holds millions");
    CRow& row = TouchRow(iRow);
    std::vector<CCell>& cells = row.lstCells;
    if (cells.empty() || cells.back().iCol < iCol) {
        cells.emplace_back();
        cells.back().iCol = static_cast<std::uint16_t>(iCol);
        return cells.back();
    }
    auto cell =
        std::lower_bound(cells.begin(), cells.end(), iCol, [](const CCell& c, int i) { return c.iCol < i; });
    if (cell != cells.end() && cell->iCol == iCol) return *cell;
    cell = cells.emplace(cell);
    cell->iCol = static_cast<std::uint16_t>(iCol);
    return *cell;
}

std::uint32_t CWorksheet::DefaultStyleAt(int iRow, int iCol) const {
    // A formatted row wins over a formatted column, as in the spreadsheet.
    auto row = std::lower_bound(m_lstRows.begin(), m_lstRows.end(), iRow,
                                [](const CRow& r, int i) { return r.iRow < i; });
    // Style index 0 means unformatted, so a row that exists only for its cells or its height lets
    // the column's format through.
    if (row != m_lstRows.end() && row->iRow == iRow && row->iStyle) return row->iStyle;
    auto column = m_mapColumns.find(iCol);
    return column != m_mapColumns.end() ? column->second.iStyle : 0;
}

CWorksheet::CCell& CWorksheet::TouchCellWithDefaultStyle(int iRow, int iCol) {
    // An existing cell keeps its own style, even style 0; the row or column format is taken over
    // only when the cell is created.
    if (const CCell* existing = FindCell(iRow, iCol)) return const_cast<CCell&>(*existing);
    const std::uint32_t iStyle = DefaultStyleAt(iRow, iCol);
    CCell& cell = TouchCell(iRow, iCol);
    cell.iStyle = iStyle;
    return cell;
}

void CWorksheet::DropKeptAttributes(int iRow, int iCol) {
    if (!m_mapCellAttributes.empty()) m_mapCellAttributes.erase({iRow, iCol});
}

// The row stays even when its last cell goes, since it may carry a height or a style. The extent
// methods therefore skip rows without cells.
void CWorksheet::EraseCell(int iRow, int iCol) {
    CRow* row = FindRow(iRow);
    if (!row) return;
    auto cell = std::lower_bound(row->lstCells.begin(), row->lstCells.end(), iCol,
                                 [](const CCell& c, int i) { return c.iCol < i; });
    if (cell != row->lstCells.end() && cell->iCol == iCol) {
        // Must come before the erase, after which the iterator no longer refers to this cell.
        if (cell->bFormula) MarkFormulasMoved();
        row->lstCells.erase(cell);
    }
}

void CWorksheet::MarkFormulasMoved() {
    m_pBook->m_bFormulasMoved = true;
}

// ---- extent

CRangeRef CWorksheet::GetUsedRange() const {
    // Zero in a field means not set yet. Cells that hold only a format count too. With B2:D2 and
    // A5:C5 filled, the rows give 2 and 5, the columns widen to 1 and 4, and the result is A2:D5.
    CRangeRef used;
    for (const CRow& row : m_lstRows) {
        if (row.lstCells.empty()) continue;
        if (used.iFirstRow == 0) used.iFirstRow = row.iRow;
        used.iLastRow = row.iRow;
        int first = row.lstCells.front().iCol, last = row.lstCells.back().iCol;
        used.iFirstCol = used.iFirstCol == 0 ? first : std::min(used.iFirstCol, first);
        used.iLastCol = std::max(used.iLastCol, last);
    }
    return used;
}

// Walks back from the end, past rows without cells; a sheet without cells gives 0.
int CWorksheet::GetLastRow() const {
    for (auto row = m_lstRows.rbegin(); row != m_lstRows.rend(); ++row)
        if (!row->lstCells.empty()) return row->iRow;
    return 0;
}

int CWorksheet::GetLastColumn() const {
    int last = 0;
    // Rows differ in width, so each must be looked at, but its last cell is enough because cells
    // are sorted.
    for (const CRow& row : m_lstRows)
        if (!row.lstCells.empty()) last = std::max<int>(last, row.lstCells.back().iCol);
    return last;
}

// ---- contents

std::string_view CWorksheet::TextOf(const CCell& cell) const {
    // What iRef indexes depends on bFormula: the formula list for a formula's cached text, the
    // string pool otherwise. The result is a view, so it must not be held across edits that can
    // grow the formula list.
    if (cell.eKind != ECellKind::Text) return {};
    if (cell.bFormula) return m_lstFormula[cell.iRef].szCachedText;
    return Strings().Text(cell.iRef);
}

// For a formula this is the cached result; one just entered has kind Empty and gives an empty
// value.
CCellValue CWorksheet::ValueOf(const CCell& cell) const {
    switch (cell.eKind) {
        case ECellKind::Text:
            return CCellValue::Text(TextOf(cell));
        case ECellKind::Number:
            return CCellValue::Number(NumberOf(cell));
        case ECellKind::Boolean:
            return CCellValue::Boolean(NumberOf(cell) != 0);
        case ECellKind::Error:
            return CCellValue::Error(ErrorCodeAt(static_cast<int>(ErrorOf(cell))));
        case ECellKind::Empty:
            break;
    }
    return {};
}

std::string CWorksheet::FormatCell(const CCell& cell) const {
    switch (cell.eKind) {
        case ECellKind::Empty:
            return {};
        case ECellKind::Text:
            if (Styles().IsGeneral(cell.iStyle)) return std::string(TextOf(cell));
            return FormatText(TextOf(cell), Styles().NumberFormatOf(cell.iStyle));
        case ECellKind::Number:
            // The same serial number names days 1,462 apart in the 1900 and 1904 date systems, so
            // the workbook's setting goes along with the format.
            return FormatNumber(NumberOf(cell), Styles().NumberFormatOf(cell.iStyle),
                                m_pBook->Uses1904Dates());
        case ECellKind::Boolean:
            return NumberOf(cell) != 0 ? "TRUE" : "FALSE";
        case ECellKind::Error:
            return std::string(ErrorCodeAt(static_cast<int>(ErrorOf(cell))));
    }
    return {};
}

std::string CWorksheet::GetText(int iRow, int iCol) const {
    const CCell* cell = FindCell(iRow, iCol);
    return cell ? FormatCell(*cell) : std::string();
}

void CWorksheet::GetRowTexts(int iRow, int iFirstCol, int iLastCol,
                             std::vector<std::string>& lstTexts) const {
    const std::size_t iWidth = iLastCol >= iFirstCol ? static_cast<std::size_t>(iLastCol - iFirstCol + 1) : 0;
    // The caller's strings are reused from row to row to save allocations, so each slot must be
    // either assigned or cleared, or text of the previous row would remain. A reversed column
    // range gives an empty list.
    lstTexts.resize(iWidth);
    auto row = std::lower_bound(m_lstRows.begin(), m_lstRows.end(), iRow,
                                [](const CRow& r, int i) { return r.iRow < i; });
    if (row == m_lstRows.end() || row->iRow != iRow || iWidth == 0) {
        for (std::string& text : lstTexts) text.clear();
        return;
    }
    const CStringPool& pool = Strings();
    const CStyleTable& styles = Styles();
    auto cell = std::lower_bound(row->lstCells.begin(), row->lstCells.end(), iFirstCol,
                                 [](const CCell& c, int i) { return c.iCol < i; });
    // Columns are filled in order: the gaps between cells are cleared as they are passed.
    int iNextCol = iFirstCol;
    // For columns 2 to 5 with cells in B and D: B is written to slot 0, C is cleared on reaching
    // D, D goes to slot 2, and the loop after this one clears E.
    for (; cell != row->lstCells.end() && cell->iCol <= iLastCol; ++cell) {
        for (; iNextCol < cell->iCol; ++iNextCol)
            lstTexts[static_cast<std::size_t>(iNextCol - iFirstCol)].clear();
        iNextCol = cell->iCol + 1;
        std::string& text = lstTexts[static_cast<std::size_t>(cell->iCol - iFirstCol)];
        if (cell->eKind == ECellKind::Text && !cell->bFormula && styles.IsGeneral(cell->iStyle))
            text.assign(pool.Text(cell->iRef));  // the common case, without a temporary
        else
            text = FormatCell(*cell);
    }
    for (; iNextCol <= iLastCol; ++iNextCol) lstTexts[static_cast<std::size_t>(iNextCol - iFirstCol)].clear();
}

CCellValue CWorksheet::GetValue(int iRow, int iCol) const {
    const CCell* cell = FindCell(iRow, iCol);
    return cell ? ValueOf(*cell) : CCellValue();
}

std::string CWorksheet::GetFormula(int iRow, int iCol) const {
    const CCell* cell = FindCell(iRow, iCol);
    if (!cell || !cell->bFormula) return {};
    const CFormula& formula = m_lstFormula[cell->iRef];
    // A member of a shared group has no text of its own; its formula is worked out from the group
    // for this row and column. Stored texts lack the leading "=", which is put back here.
    if (!formula.szText.empty() || !CSharedFormulaGroups::IsGroupMember(formula)) return "=" + formula.szText;
    return "=" + CSharedFormulaGroups(*this).TextAt(formula, iRow, iCol);
}

void CWorksheet::PutValue(CCell& cell, const CCellValue& value) {
    if (cell.bFormula) {
        // Removing the record instead would shift those after it and break the indexes other cells
        // hold in iRef.
        cell.bFormula = 0;  // the record stays unused; formulas are few
        MarkFormulasMoved();
    }
    cell.eKind = value.eKind;
    cell.dNumber = value.dNumber;
    if (value.eKind == ECellKind::Text) cell.iRef = Strings().Intern(value.szText);
    if (value.eKind == ECellKind::Error) {
        int iError = ErrorIndexOf(value.szText);
        // An error text that is not recognised is stored as error index 0.
        cell.iRef = static_cast<std::uint32_t>(iError < 0 ? 0 : iError);
    }
}

// Positions outside the sheet are ignored. Clearing a cell removes it if it has style 0, but a
// formatted cell stays as an empty one so its look survives; clearing an absent cell creates
// nothing.
void CWorksheet::SetValue(int iRow, int iCol, const CCellValue& value) {
    if (iRow < 1 || iRow > kMaxSheetRows || iCol < 1 || iCol > kMaxSheetColumns) return;
    MarkChanged();
    DropKeptAttributes(iRow, iCol);
    if (value.IsEmpty()) {
        const CCell* existing = FindCell(iRow, iCol);
        if (!existing) return;
        if (existing->iStyle == 0) {
            EraseCell(iRow, iCol);
            return;
        }
    }
    PutValue(TouchCellWithDefaultStyle(iRow, iCol), value);
}

void CWorksheet::EnterText(int iRow, int iCol, std::string_view szTyped) {
    // A lone "=" is not a formula and goes on as typed text; SetFormula applies the same rule when
    // called directly.
    if (szTyped.size() > 1 && szTyped.front() == '=') {
        SetFormula(iRow, iCol, szTyped);
        return;
    }
    SetValue(iRow, iCol, ValueOfTypedText(szTyped));
}

void CWorksheet::SetFormula(int iRow, int iCol, std::string_view szFormula) {
    if (szFormula.size() < 2 || szFormula.front() != '=') {
        SetValue(iRow, iCol, ValueOfTypedText(szFormula));
        return;
    }
    if (iRow < 1 || iRow > kMaxSheetRows || iCol < 1 || iCol > kMaxSheetColumns) return;
    MarkChanged();
    DropKeptAttributes(iRow, iCol);
    CCell& cell = TouchCellWithDefaultStyle(iRow, iCol);
    // The old value no longer belongs to the cell, and nothing here computes the new one, so the
    // cell reads as empty text.
    cell.eKind = ECellKind::Empty;
    CFormula formula;
    formula.szText = szFormula.substr(1);
    m_lstFormula.push_back(std::move(formula));
    cell.bFormula = 1;
    // The index is that of the record just appended; a formula the cell had before leaves its
    // record behind, unused.
    cell.iRef = static_cast<std::uint32_t>(m_lstFormula.size() - 1);
    MarkFormulasMoved();
}

// ---- look

CCellStyle CWorksheet::GetStyle(int iRow, int iCol) const {
    const CCell* cell = FindCell(iRow, iCol);
    // A position without a cell shows the look that a cell created there would take over.
    return Styles().Resolve(cell ? cell->iStyle : DefaultStyleAt(iRow, iCol));
}

// Creates a cell at each position of the range, so formatting a large block costs memory and
// extends the used range. The change is applied on top of each cell's current style, so attributes
// it does not set can differ from cell to cell.
void CWorksheet::ApplyStyle(const CRangeRef& range, const CStyleChange& change) {
    if (range.IsEmpty() || range.iLastRow > kMaxSheetRows || range.iLastCol > kMaxSheetColumns) return;
    MarkChanged();
    for (int r = range.iFirstRow; r <= range.iLastRow; ++r)
        for (int c = range.iFirstCol; c <= range.iLastCol; ++c) {
            CCell& cell = TouchCellWithDefaultStyle(r, c);
            cell.iStyle = Styles().Derive(cell.iStyle, change);
        }
}

double CWorksheet::GetColumnWidth(int iCol) const {
    auto it = m_mapColumns.find(iCol);
    // A column may have an entry only for its format; without a width above 0 the sheet's default
    // applies.
    return it != m_mapColumns.end() && it->second.dWidth > 0 ? it->second.dWidth : m_dDefaultColumnWidth;
}

void CWorksheet::SetColumnWidth(int iFirstCol, int iLastCol, double dWidth) {
    iFirstCol = std::max(iFirstCol, 1);
    iLastCol = std::min(iLastCol, kMaxSheetColumns);
    if (dWidth < 0) dWidth = 0;
    // 255 characters is the widest column the spreadsheet allows.
    if (dWidth > 255) dWidth = 255;
    MarkChanged();
    for (int c = iFirstCol; c <= iLastCol; ++c) {
        // Creates the entry if needed and leaves an existing column's style alone.
        CColumn& column = m_mapColumns[c];
        column.dWidth = dWidth;
        column.bCustomWidth = true;
    }
}

double CWorksheet::GetRowHeight(int iRow) const {
    auto row = std::lower_bound(m_lstRows.begin(), m_lstRows.end(), iRow,
                                [](const CRow& r, int i) { return r.iRow < i; });
    if (row != m_lstRows.end() && row->iRow == iRow && row->dHeight > 0) return row->dHeight;
    return m_dDefaultRowHeight;
}

void CWorksheet::SetRowHeight(int iFirstRow, int iLastRow, double dHeight) {
    iFirstRow = std::max(iFirstRow, 1);
    iLastRow = std::min(iLastRow, kMaxSheetRows);
    if (dHeight < 0) dHeight = 0;
    // 409 points is the greatest row height the spreadsheet allows.
    if (dHeight > 409) dHeight = 409;
    MarkChanged();
    for (int r = iFirstRow; r <= iLastRow; ++r) {
        // May create rows without cells, which do not count towards the used range or the last
        // row.
        CRow& row = TouchRow(r);
        row.dHeight = dHeight;
        row.bCustomHeight = true;
    }
}

void CWorksheet::AddMergedRange(const CRangeRef& range) {
    // A single cell is no merge and is ignored before the sheet is marked changed.
    if (range.IsEmpty() || (range.RowCount() == 1 && range.ColumnCount() == 1)) return;
    MarkChanged();
    // Overlapping merged blocks make the file need repair: the new block replaces those it meets.
    std::erase_if(m_lstMerged, [&](const CRangeRef& m) {
        // Two blocks meet when they overlap in both rows and columns. Adding B2:C3 removes A1:B2,
        // which shares B2, but keeps A1:A2, whose last column 1 lies before column 2. Cell
        // contents are not touched.
        return m.iFirstRow <= range.iLastRow && range.iFirstRow <= m.iLastRow &&
               m.iFirstCol <= range.iLastCol && range.iFirstCol <= m.iLastCol;
    });
    m_lstMerged.push_back(range);
}
