#pragma once
// Carrying the newest translations from one translation workbook (the source) into another
// (the target), for one language or for every language but Chinese and English: each target
// row takes the text of the first source row whose cleaned Chinese-and-English text equals its
// own; rows too short or too special for a text match are matched by their key inside their
// window's section. Rows that match nothing keep their translation. The target is saved in place.

#include <string>

#include "workbook/WorkbookOutcome.h"

class CProgressState;
class CWorkbook;

struct CUpdateRequest {
    CWorkbook* pTarget = nullptr;  // open; saved in place when Done
    std::string szSourcePath;
    int iSheetIndex = 1;  // of both workbooks, from 1
    // The language, as its index in the target's language list (CSheetLayout::m_lstLanguage);
    // kAllLanguages for every language column but Chinese and English.
    int iLanguage = 0;
};

inline constexpr int kAllLanguages = -1;

CWorkbookOutcome UpdateTranslations(const CUpdateRequest& request, CProgressState& progress);
