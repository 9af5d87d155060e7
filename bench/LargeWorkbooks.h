#pragma once
// The rows of large translation workbooks for the benchmarks, and writing them in the
// translation layout: "key", one column per language of BenchLanguages(), "版本".
//
// Rows come from GUI windows (a row per window with its bracketed name in the key, Chinese and
// English cells, a row per control with its captions and translations). Then an older workbook
// gets the gaps real ones have (empty cells, #N/A where a generate found nothing), and a newer
// one is made from it: gaps filled, translations reworded, rows added, removed and reordered.

#include <random>
#include <string>
#include <vector>

#include "LargeGui.h"
#include "PhraseCatalog.h"
#include "excel/CellValue.h"

class CWorkbook;

struct CSheetRow {
    std::string szKey;
    std::vector<CCellValue> lstTexts;  // one per language of BenchLanguages()
    std::string szVersion;             // "" for a window's row

    bool IsSection() const { return szVersion.empty(); }
};
using CSheetRows = std::vector<CSheetRow>;

// One row per window and control. Where a caption repeats, one translation in a hundred is
// worded differently (the conflicts a merged workbook has).
CSheetRows RowsOfWindows(const std::vector<CGuiWindow>& lstWindows, std::mt19937& random);

// Empties iEmptyPerMille and sets #N/A in iNotMatchedPerMille of the translated cells (not
// Chinese or English) of control rows.
void LeaveGaps(CSheetRows& rows, int iEmptyPerMille, int iNotMatchedPerMille, std::mt19937& random);

// The newer workbook: half of the gaps translated, 5 % of the rows with a reworded
// translation, 3 % removed, 3 % new rows, a few windows and rows in another order.
CSheetRows NewerRows(const CSheetRows& older, const CPhraseCatalog& catalog, std::mt19937& random);

// Writes the rows below the header into worksheet 1 of a new workbook; window rows light blue,
// #N/A cells yellow.
void FillTranslationSheet(CWorkbook& book, const CSheetRows& rows);
