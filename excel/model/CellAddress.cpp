/*
 * Translates between cell addresses as numbers, counted from 1, and their text form such as "B7"
 * or "A1:C9". Both directions rest on the column functions, which treat letters as a base-26
 * number without a zero. The parsers build on each other, a range being one or two cell names, and
 * write to their output arguments only when the whole text was accepted.
 */
#include "excel/CellAddress.h"

#include <utility>

std::string ColumnNameOf(int iCol) {
    if (iCol < 1 || iCol > kMaxSheetColumns) return {};
    char letters[4];
    int n = 0;
    while (iCol > 0) {
        // The digits run from 1 to 26, hence the minus one in both steps: 28 leaves 1, "B", then
        // 27 / 26 = 1 gives "A". Letters come out last first, so they are reversed below.
        int rem = (iCol - 1) % 26;
        letters[n++] = static_cast<char>('A' + rem);
        iCol = (iCol - 1) / 26;
    }
    std::string out;
    while (n > 0) out += letters[--n];
    return out;
}

int ColumnIndexOf(std::string_view szLetters) {
    // Three letters reach 18278 at most, so the sum below cannot overflow.
    if (szLetters.empty() || szLetters.size() > 3) return -1;
    int iCol = 0;
    for (char c : szLetters) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return -1;
        iCol = iCol * 26 + (c - 'A' + 1);
    }
    return iCol <= kMaxSheetColumns ? iCol : -1;
}

bool ParseCellName(std::string_view szName, int& iRow, int& iCol) {
    std::size_t i = 0;
    if (i < szName.size() && szName[i] == '$') ++i;
    std::size_t letterStart = i;
    while (i < szName.size() &&
           ((szName[i] >= 'A' && szName[i] <= 'Z') || (szName[i] >= 'a' && szName[i] <= 'z')))
        ++i;
    int col = ColumnIndexOf(szName.substr(letterStart, i - letterStart));
    if (col < 0) return false;
    if (i < szName.size() && szName[i] == '$') ++i;
    if (i >= szName.size()) return false;
    long row = 0;
    for (; i < szName.size(); ++i) {
        char c = szName[i];
        if (c < '0' || c > '9') return false;
        row = row * 10 + (c - '0');
        // Tested after each digit, so a long run of digits is refused before row can overflow.
        if (row > kMaxSheetRows) return false;
    }
    if (row < 1) return false;
    iRow = static_cast<int>(row);
    iCol = col;
    return true;
}

bool ParseRangeName(std::string_view szName, CRangeRef& range) {
    std::size_t colon = szName.find(':');
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (colon == std::string_view::npos) {
        if (!ParseCellName(szName, r1, c1)) return false;
        range = CRangeRef::Cell(r1, c1);
        return true;
    }
    if (!ParseCellName(szName.substr(0, colon), r1, c1) || !ParseCellName(szName.substr(colon + 1), r2, c2))
        return false;
    // Rows and columns are ordered separately, so "C9:A2" becomes A2:C9.
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    range = {r1, c1, r2, c2};
    return true;
}

std::string CellNameOf(int iRow, int iCol) {
    return ColumnNameOf(iCol) + std::to_string(iRow);
}

std::string RangeNameOf(const CRangeRef& range) {
    std::string first = CellNameOf(range.iFirstRow, range.iFirstCol);
    if (range.iFirstRow == range.iLastRow && range.iFirstCol == range.iLastCol) return first;
    return first + ":" + CellNameOf(range.iLastRow, range.iLastCol);
}
