#pragma once
// Languages of a translation workbook as the device's language files. Line 1 is the native name
// of the column's header, line k (from 2) the text of worksheet row k. Each file is in the code
// page of its column's language; a right-to-left (Hebrew) file is reversed into visual order.

#include <string>
#include <vector>

#include "platform/WriteError.h"
#include "workbook/WorkbookOutcome.h"

class CProgressState;
class CWorkbook;

struct CLanguageFilesRequest {
    std::string szWorkbookPath;
    const CWorkbook* pBook = nullptr;  // the workbook when it is open already (szWorkbookPath unused)
    int iSheetIndex = 1;
    // Every column between the key column (A) and the last header column (the version) into
    // this folder as gui_valueN.cfg, N the column number minus 2, lines ending in CR LF;
    std::string szFolder;
    // or, with iColumn set, that column alone into szFilePath, lines ending in LF (a reversed
    // file's in CR LF).
    int iColumn = 0;
    std::string szFilePath;
};

// What the user is to look at in a file: a line whose text its code page cannot hold (written
// with '?' in its place), a reversed line the device would read as a window name, or a file
// that could not be written while others were (when none was, the outcome failed instead).
struct CLanguageFileNote {
    enum EKind { Unrepresentable, ReadAsWindowName, NotWritten };
    EKind eKind = Unrepresentable;
    std::string szFileName;  // "gui_value2.cfg"
    int iRow = 0;            // worksheet row = line of the file (1: the native name)
    int iCodePage = 0;
    EWriteError eWriteError = EWriteError::None;  // why a file was not written
};

struct CLanguageFilesOutcome {
    CWorkbookOutcome outcome;
    std::vector<std::string> lstWritten;  // paths, in column order
    std::vector<CLanguageFileNote> lstNotes;
};

// Sets percentages on progress and stops at its cancel flag. Every file is composed before the
// first one is written, so a cancel leaves the folder as it was; each file is written whole
// (temporary file, then rename).
CLanguageFilesOutcome ExportLanguageFiles(const CLanguageFilesRequest& request, CProgressState& progress);
