#pragma once
// The string check of one language column, or of every language but English and Simplified
// Chinese, against the English text of each data row. A cell gives, in this order:
//   - untranslated: the English text is not empty and the translation is missing (empty once
//     trimmed, or #N/A); with request.bMark it also gets the value #N/A; nothing else is checked;
//   - foreign characters: its text holds a character the language's code page cannot hold;
//   - format: its %-format signature differs from the English one;
//   - special characters: its trimmed text holds a control character (an inner line break).
// Every cell with a finding gets the colour when request.bMark.

#include "workbook/TranslationCheck.h"
#include "workbook/WorkbookOutcome.h"

class CProgressState;

// The English column of the string check: the last header cell whose language name is "英文",
// brackets or not; -1 when none.
int FindStringCheckEnglishColumn(const CWorksheet& sheet);

// request.iEnglishColumn is not used (see FindStringCheckEnglishColumn).
CWorkbookOutcome CheckWorkbookStrings(const CTranslationCheckRequest& request,
                                      CTranslationCheckResult& result, CProgressState& progress);
