#pragma once
// Cells a reader could not take as the file wrote them, counted by kind while a sheet is read
// and told once per kind when it is done: a damaged file may hold a million of them, and the
// reading loop must not pay for more than a counter. Internal to the engine.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ECellDamage {
    RowOutsideGrid,         // a row numbered past the grid (or below 1): its cells are skipped
    ColumnOutsideGrid,      // a cell past the last column the workbook can hold: skipped
    ColumnOutsideXls,       // a .xls cell past the format's 256 columns: read as it is
    NoColumn,               // a reference without column letters: skipped
    RowContradicted,        // a reference naming another row than its row element: read there
    StringPastTable,        // a shared-string index past the table: the cell is left empty
    UnreadableNumber,       // left empty
    UnreadableDate,         // left empty
    UnreadableStringIndex,  // left empty
    FormulaTooLong,  // a formula whose text passes the limit: read as its last value (.xls: tokens kept)
};

class CCellDamageTally {
  public:
    // Counts one damaged cell (or row) at iRow/iCol (0 when unknown); szWritten is what the file
    // wrote there (the row number, the reference, the value), kept for the first of a kind only.
    void Count(ECellDamage eKind, int iRow, int iCol, std::string_view szWritten) {
        CKind& kind = m_lstKinds[static_cast<std::size_t>(eKind)];
        // The first in reading order: some are found after the sheet is read.
        if (kind.iCount++ == 0 || iRow < kind.iRow || (iRow == kind.iRow && iCol < kind.iCol)) {
            kind.iRow = iRow;
            kind.iCol = iCol;
            kind.szWritten.assign(szWritten.substr(0, 40));
        }
    }
    // Cells lost with a skipped row, counted with the row.
    void AddSkippedCells(ECellDamage eKind, std::uint64_t iCells) {
        m_lstKinds[static_cast<std::size_t>(eKind)].iCells += iCells;
    }
    bool Any() const {
        for (const CKind& kind : m_lstKinds)
            if (kind.iCount) return true;
        return false;
    }
    // One message per kind met, each led by szWhere (the part or sheet); iTableSize is the
    // shared-string table's count, for the message about indexes past it.
    std::vector<std::string> Messages(std::string_view szWhere, std::uint64_t iTableSize) const;

  private:
    struct CKind {
        std::uint64_t iCount = 0, iCells = 0;
        int iRow = 0, iCol = 0;
        std::string szWritten;
    };
    std::array<CKind, 10> m_lstKinds;
};
