#pragma once
// Cell and range addresses. Rows and columns count from 1, as the user sees them.

#include <string>
#include <string_view>

inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;

// A rectangular block of cells; a single cell has first == last. The default value is empty.
struct CRangeRef {
    int iFirstRow = 0;
    int iFirstCol = 0;
    int iLastRow = 0;
    int iLastCol = 0;

    static CRangeRef Cell(int iRow, int iCol) { return {iRow, iCol, iRow, iCol}; }
    bool IsEmpty() const {
        return iFirstRow <= 0 || iFirstCol <= 0 || iLastRow < iFirstRow || iLastCol < iFirstCol;
    }
    int RowCount() const { return IsEmpty() ? 0 : iLastRow - iFirstRow + 1; }
    int ColumnCount() const { return IsEmpty() ? 0 : iLastCol - iFirstCol + 1; }
    bool Contains(int iRow, int iCol) const {
        return iRow >= iFirstRow && iRow <= iLastRow && iCol >= iFirstCol && iCol <= iLastCol;
    }
    bool operator==(const CRangeRef&) const = default;
};

// 1 -> "A", 27 -> "AA", 16384 -> "XFD"; "" outside 1..16384.
std::string ColumnNameOf(int iCol);
// "A" -> 1, "xfd" -> 16384; -1 for anything else.
int ColumnIndexOf(std::string_view szLetters);

// "B7" or "$B$7" -> row 7, column 2. False for anything that is not one cell inside the sheet.
bool ParseCellName(std::string_view szName, int& iRow, int& iCol);
// "A1:C9", "C9:A1" (normalised) or a single cell "B2". False when malformed.
bool ParseRangeName(std::string_view szName, CRangeRef& range);

std::string CellNameOf(int iRow, int iCol);       // (7, 2) -> "B7"
std::string RangeNameOf(const CRangeRef& range);  // "A1:C9", or "B2" for one cell
