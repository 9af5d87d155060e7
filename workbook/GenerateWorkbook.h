#pragma once
// Building a new translation workbook for a new version of the GUI: one row per window and per
// control of its main configuration file, in file order, with the key, Chinese and English
// columns from the file and every further column from the row of an older (base) workbook that
// holds the same Chinese and English text. Texts too short or too special to match by text
// (see IsAmbiguousValue) are matched by their key inside their window's section.

#include <string>

#include "workbook/WorkbookOutcome.h"

class CCfgFile;
class CProgressState;

struct CGenerateRequest {
    const CCfgFile* pFile = nullptr;       // Chinese captions as values (caption mode 0)
    const CCfgFile* pReference = nullptr;  // English captions as values (caption mode 1)
    std::string szBasePath;
    std::string szNewPath;          // written in the format its extension names
    int iSheetIndex = 1;            // the base's worksheet, from 1
    int iReleaseColour = 0xFFFFFF;  // 0xRRGGBB fill of the strings' cells
};

// Sets percentages on progress and stops at its cancel flag; nothing is written unless Done.
CWorkbookOutcome GenerateWorkbook(const CGenerateRequest& request, CProgressState& progress);
