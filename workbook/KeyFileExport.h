#pragma once
// The key column of a translation workbook as a plain key file: the text of column A from the
// header row down to the last data row, one GBK line each with CR LF; an empty key is an empty line.

#include <string>

#include "workbook/WorkbookOutcome.h"

class CProgressState;

struct CKeyFileRequest {
    std::string szWorkbookPath;
    std::string szOutputPath;  // replaced whole when Done
    int iSheetIndex = 1;
};

// Sets percentages on progress and stops at its cancel flag. The file is written at the end in
// one piece (temporary file, then rename): a cancel or failure leaves it as it was.
CWorkbookOutcome ExportKeyFile(const CKeyFileRequest& request, CProgressState& progress);
