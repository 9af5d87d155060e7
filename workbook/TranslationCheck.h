#pragma once
// What the translation checks share: the request (the open workbook, the language, whether
// cells may be marked), what they found, and the language columns they choose from.
//
// The checks only change the workbook in memory; the caller decides whether it is saved.

#include <string>
#include <vector>

#include "checks/FindingCap.h"
#include "workbook/SheetLayout.h"
#include "workbook/WorkbookOutcome.h"

class CWorksheet;
class CWorkbook;

struct CTranslationCheckRequest {
    CWorkbook* pBook = nullptr;
    int iSheetIndex = 1;  // from 1
    // The language as its index among the language columns (LanguageColumnsOf), or
    // kAllLanguages (the string check only: every language but English and Simplified Chinese).
    int iLanguage = 0;
    int iEnglishColumn = 3;      // the conflict and missing checks; the string check finds its own
    bool bMark = true;           // mark the cells found ("allowmodify")
    int iMarkColour = 0xFFFF00;  // 0xRRGGBB
};

struct CTranslationCheckResult {
    std::vector<std::string> lstFindings;  // GBK, one result row each: the first cap.Bound() found
    CFindingCap cap;                       // counts the findings beyond those
    bool bChanged = false;                 // the workbook was changed in memory and wants saving

    // Keeps the text makeText() gives, or beyond the bound only counts the finding, unmade.
    template <typename TMakeText>
    void AddFinding(TMakeText makeText) {
        if (cap.IsFull()) {
            cap.Admit();
            return;
        }
        std::string szText = makeText();
        cap.Admit(szText.size());
        lstFindings.push_back(std::move(szText));
    }
    std::size_t FoundCount() const { return lstFindings.size() + cap.LeftOut(); }
};

// The worksheet and the chosen language column of a conflict or missing check, with a usable
// English column; nullptr after filling in the outcome that says why not.
CWorksheet* FindCheckedColumns(const CTranslationCheckRequest& request, CLanguageColumn& language,
                               CWorkbookOutcome& outcome);
