#pragma once
// Two workbooks compared cell by cell. A block of one worksheet of each is laid out pair by pair
// in the first worksheet of a new workbook: by rows, row k of the first block above row k of the
// second and an empty row after each pair; by columns, likewise with columns. The pairs keep
// their values and formats on a white fill, and both cells of a pair whose displayed texts
// differ get the mark colour. The compared workbooks are only read.

#include <string>
#include <string_view>
#include <vector>

#include "excel/CellAddress.h"
#include "workbook/WorkbookOutcome.h"

class CProgressState;

enum class ECompareBy { Rows, Columns };

// A range cell as the user types it: column letters, then the row ("B12", "b12"). Letters are
// collected up to the first digit and other characters skipped; from the first digit on, the
// digits make up the row and everything else is ignored. False when the text does not start
// with a letter, is one character long, has more than two letters or no digit, or names a row
// outside the sheet.
bool ParseRangeCell(std::string_view szText, int& iRow, int& iCol);

struct CCompareSide {
    std::string szPath;
    int iSheetIndex = 1;  // from 1
    CRangeRef range;      // as chosen: its first cell is where the block starts
};

struct CCompareRequest {
    CCompareSide first;
    CCompareSide second;
    ECompareBy eBy = ECompareBy::Rows;
    int iMarkColour = 0xFF0000;  // 0xRRGGBB
    std::string szDiffPath;      // written in the format its extension names
};

// The block compared: the smaller height and the smaller width of the two ranges (0 when either
// range is reversed). Each workbook is read from its own range's first cell.
struct CCompareBlock {
    int iRows = 0;
    int iColumns = 0;
};
CCompareBlock CompareBlockOf(const CRangeRef& first, const CRangeRef& second);

// True when the pairs of the block fit into one worksheet, of a .xls file (65,536 rows, 256
// columns) when bXls.
bool FitsDifferenceSheet(const CCompareBlock& block, ECompareBy eBy, bool bXls);

// Writes the difference workbook; iDifferences gets the number of pairs whose texts differ.
// A cancel stops between pairs and writes nothing.
CWorkbookOutcome CompareWorkbooks(const CCompareRequest& request, CProgressState& progress,
                                  int& iDifferences);

// What the compare dialog offers of a workbook: each worksheet's name (UTF-8) and the block of
// its table, from A1 to the last header column and the last data row (the used range's where
// the sheet has no header or nothing in column A).
struct CCompareSheet {
    std::string szName;
    int iLastRow = 1;
    int iLastCol = 1;
};
CWorkbookOutcome ReadCompareSheets(const std::string& szPath, std::vector<CCompareSheet>& lstSheets,
                                   CProgressState& progress);
