#pragma once
// A block of cells lifted out of a worksheet, so that copy, sort and delete can put it back
// elsewhere. Internal to the engine.

#include "excel/Worksheet.h"

struct CWorksheet::CRegion {
    struct CItem {
        int iRowOffset = 0;  // from the block's first row
        int iColOffset = 0;
        CCell cell;
        CFormula formula;  // used when cell.bFormula
    };
    int iRows = 0;
    int iCols = 0;
    std::vector<CItem> lstItems;  // by row, then column
};
