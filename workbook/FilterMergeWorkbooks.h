#pragma once
// New translation workbooks in which every English text occurs once: one workbook's table with
// its repeated English texts removed (filter), or two tables stacked, the wider first, and then
// filtered (merge). The first row of an English text wins; texts compare as the spreadsheet's
// duplicate removal compares them, letter case aside. The sources are only read.

#include <string>

#include "workbook/WorkbookOutcome.h"

class CProgressState;

struct CFilterMergeRequest {
    std::string szFirstPath;
    std::string szSecondPath;  // "" to filter the first alone
    std::string szNewPath;     // written in the format its extension names
    int iSheetIndex = 1;       // of every workbook, from 1
    int iEnglishColumn = 3;    // the column compared
};

// Filters szFirstPath, or merges it with szSecondPath, into szNewPath.
CWorkbookOutcome FilterOrMergeWorkbooks(const CFilterMergeRequest& request, CProgressState& progress);
