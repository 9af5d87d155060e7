#pragma once
// Workbooks for translators: for one language column, a new workbook with the English text in
// column A, the Chinese in B and an empty column C headed by the language, one row per string
// whose cell in that language holds an error value (the #N/A of a missing translation), in the
// source's order, each English text once. The source is only read.

#include <string>
#include <vector>

#include "workbook/WorkbookOutcome.h"

class CProgressState;
class CWorkbook;

struct CTranslatorWorkbook {
    int iColumn = 0;     // the language's column in the source
    std::string szPath;  // written in the format its extension names
};

struct CSplitTranslationsRequest {
    const CWorkbook* pSource = nullptr;
    int iSheetIndex = 1;
    int iEnglishColumn = 0;
    int iChineseColumn = 0;
    int iReleaseColour = 0xFFFFFF;  // 0xRRGGBB fill of the strings' cells
    std::vector<CTranslatorWorkbook> lstWorkbooks;
};

// Writes the workbooks in order; a cancel stops before the next one (those written stay).
CWorkbookOutcome SplitTranslations(const CSplitTranslationsRequest& request, CProgressState& progress);

// The English and Chinese columns a split takes: the last header cells whose language name is
// "英文" and "简体中文"; -1 when absent.
void FindSplitColumns(const std::vector<std::string>& lstHeader, int& iEnglishColumn, int& iChineseColumn);
