/*
 * Turns the counts gathered while a sheet was read into sentences for the user. Each kind of
 * damage with a count gives one message, in the order of the enum, made of the place, the number
 * of cells or rows and the first example kept. The helpers above the method format numbers,
 * plurals and cell places, and the tally itself is left unchanged.
 */
#include "excel/model/CellDamage.h"

#include "excel/CellAddress.h"

namespace {

// 1048576 -> "1,048,576": counts the user reads.
std::string Grouped(std::uint64_t iValue) {
    std::string sz = std::to_string(iValue);
    // Works from the right, so an insertion does not move the places still to come: 1048576 gets a
    // comma at 4, then at 1, and the loop ends with i at 1.
    for (std::size_t i = sz.size(); i > 3; i -= 3) sz.insert(i - 3, 1, ',');
    return sz;
}

std::string CountOf(std::uint64_t iCount, const char* pSingular, const char* pPlural) {
    return Grouped(iCount) + " " + (iCount == 1 ? pSingular : pPlural);
}

// "B7", or "row 7, column 300" where the column has no name.
std::string PlaceOf(int iRow, int iCol) {
    // The test also sends column 0, an unknown one, to the wording with plain numbers.
    if (iCol >= 1 && iCol <= kMaxSheetColumns) return CellNameOf(iRow, iCol);
    return "row " + std::to_string(iRow) + ", column " + std::to_string(iCol);
}

}  // namespace

std::vector<std::string> CCellDamageTally::Messages(std::string_view szWhere,
                                                    std::uint64_t iTableSize) const {
    std::vector<std::string> lst;
    // The index is the enum value, cast back for the switch. A new kind needs a slot in the array
    // and a case below; without the case its message would be the place and a colon alone.
    for (std::size_t i = 0; i < m_lstKinds.size(); ++i) {
        const CKind& kind = m_lstKinds[i];
        if (kind.iCount == 0) continue;
        // Quotes show where the file's text begins and ends, which matters when it is empty or has
        // blanks. Count keeps no more than 40 characters of it.
        const std::string szWritten = "\"" + kind.szWritten + "\"";
        const std::string szCells = CountOf(kind.iCount, "cell", "cells");
        std::string sz(szWhere);
        sz += ": ";
        switch (static_cast<ECellDamage>(i)) {
            case ECellDamage::RowOutsideGrid:
                // Here iCount counts rows; the cells lost with them come from AddSkippedCells.
                sz += CountOf(kind.iCount, "row", "rows") + " skipped (" +
                      CountOf(kind.iCells, "cell", "cells") + "), the first numbered " + kind.szWritten +
                      ": rows run from 1 to " + Grouped(kMaxSheetRows);
                break;
            case ECellDamage::ColumnOutsideGrid:
                sz += szCells + " skipped, the first " + szWritten + " in row " + std::to_string(kind.iRow) +
                      ": columns end at " + ColumnNameOf(kMaxSheetColumns);
                break;
            case ECellDamage::ColumnOutsideXls:
                sz += szCells + " past the format's last column IV, the first at " +
                      PlaceOf(kind.iRow, kind.iCol) + ": read as written";
                break;
            case ECellDamage::NoColumn:
                sz += szCells + " skipped, the first with reference " + szWritten + " in row " +
                      std::to_string(kind.iRow) + ": the reference names no column";
                break;
            case ECellDamage::RowContradicted:
                sz += szCells + " whose reference names another row, the first " + szWritten + " in row " +
                      std::to_string(kind.iRow) + ": read in the row that holds them";
                break;
            case ECellDamage::StringPastTable:
                // The one message that uses iTableSize: index 12 in a table of 10 reads
                // "shared-string index 12 past the table's 10 strings".
                sz += szCells + " left empty, the first " + PlaceOf(kind.iRow, kind.iCol) +
                      ": shared-string index " + kind.szWritten + " past the table's " +
                      CountOf(iTableSize, "string", "strings");
                break;
            case ECellDamage::UnreadableNumber:
                sz += szCells + " left empty, the first " + PlaceOf(kind.iRow, kind.iCol) + ": " + szWritten +
                      " is no number";
                break;
            case ECellDamage::UnreadableDate:
                sz += szCells + " left empty, the first " + PlaceOf(kind.iRow, kind.iCol) + ": " + szWritten +
                      " is no date";
                break;
            case ECellDamage::UnreadableStringIndex:
                sz += szCells + " left empty, the first " + PlaceOf(kind.iRow, kind.iCol) + ": " + szWritten +
                      " is no shared-string index";
                break;
            case ECellDamage::FormulaTooLong:
                sz += szCells + " with a formula too long to be read safely, the first " +
                      PlaceOf(kind.iRow, kind.iCol) + ": read as its last value";
                break;
        }
        lst.push_back(std::move(sz));
    }
    return lst;
}
