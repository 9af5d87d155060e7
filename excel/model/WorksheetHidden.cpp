// Hidden rows and columns. Both formats mark them with a flag that the model keeps among the
// row's and column's attributes as .xlsx writes them (` hidden="1"`), which the .xls reader
// and writer translate.
#include "excel/Worksheet.h"

#include <algorithm>

namespace {

// The leading space stops a match on the tail of a longer attribute name, and the opening quote
// puts the value right after the match.
constexpr std::string_view kHidden = " hidden=\"";

bool HasHiddenFlag(std::string_view szAttributes) {
    const std::size_t at = szAttributes.find(kHidden);
    if (at == std::string_view::npos) return false;
    const std::string_view value = szAttributes.substr(at + kHidden.size());
    // Comparing the closing quote as well makes the whole value count, so hidden="10" is not taken
    // for hidden.
    return value.substr(0, 2) == "1\"" || value.substr(0, 5) == "true\"";
}

// Takes the old flag out, then appends a new one if wanted: ht="20" hidden="0" becomes ht="20"
// hidden="1" when hiding and ht="20" when showing.
void SetHiddenFlag(std::string& szAttributes, bool bHidden) {
    const std::size_t at = szAttributes.find(kHidden);
    if (at != std::string::npos) {
        const std::size_t end = szAttributes.find('"', at + kHidden.size());
        szAttributes.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    if (bHidden) szAttributes += " hidden=\"1\"";
}

}  // namespace

bool CWorksheet::IsRowHidden(int iRow) const {
    auto row = std::lower_bound(m_lstRows.begin(), m_lstRows.end(), iRow,
                                [](const CRow& r, int i) { return r.iRow < i; });
    return row != m_lstRows.end() && row->iRow == iRow && HasHiddenFlag(row->szAttributes);
}

void CWorksheet::SetRowsHidden(int iFirstRow, int iLastRow, bool bHidden) {
    iFirstRow = std::max(iFirstRow, 1);
    iLastRow = std::min(iLastRow, kMaxSheetRows);
    MarkChanged();
    for (int r = iFirstRow; r <= iLastRow; ++r) {
        // A row without a record is already visible, so showing must not create one; hiding needs
        // the record to hold the flag.
        if (!bHidden && !FindRow(r)) continue;
        SetHiddenFlag(TouchRow(r).szAttributes, bHidden);
    }
}

bool CWorksheet::IsColumnHidden(int iCol) const {
    auto column = m_mapColumns.find(iCol);
    return column != m_mapColumns.end() && HasHiddenFlag(column->second.szAttributes);
}

void CWorksheet::SetColumnsHidden(int iFirstCol, int iLastCol, bool bHidden) {
    iFirstCol = std::max(iFirstCol, 1);
    iLastCol = std::min(iLastCol, kMaxSheetColumns);
    MarkChanged();
    for (int c = iFirstCol; c <= iLastCol; ++c) {
        if (!bHidden && !m_mapColumns.contains(c)) continue;
        // The map's operator[] adds a missing column, which the test above allows only when
        // hiding.
        SetHiddenFlag(m_mapColumns[c].szAttributes, bHidden);
    }
}
