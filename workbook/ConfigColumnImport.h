#pragma once
// Writing a configuration file's structure down one column of a translation workbook: from row 2
// on, each window's name, then one row per control of it, in file order. The key import writes
// the controls' names into the key column, the value import their values into a language column.
// Rows below the last one written and every other column keep what they hold.

#include "platform/CodePage.h"
#include "workbook/WorkbookOutcome.h"

class CCfgFile;
class CProgressState;
class CWorksheet;

enum class EImportedText {
    ControlNames,   // written as text
    ControlValues,  // entered as typed: "12" becomes a number, "=A1" a formula
};

struct CColumnImportRequest {
    CWorksheet* pSheet = nullptr;
    const CCfgFile* pFile = nullptr;
    int iColumn = 1;
    EImportedText eText = EImportedText::ControlNames;
    int iCodePage = kCodePageGbk;  // of the file's texts (a language file's own code page)
};

// Sets percentages on progress and stops at its cancel flag (the sheet then holds the windows
// written so far: the caller does not save it). Window names are always written as text.
CWorkbookOutcome ImportConfigColumn(const CColumnImportRequest& request, CProgressState& progress);

// The key column of a key import: the first header cell that is exactly "key", else the header
// row's first empty column (the first column right of the header).
int FindKeyImportColumn(const CWorksheet& sheet);
