#pragma once
// The missing-translation check of one language: every data row with an English text must
// carry a translation. A missing one is an empty cell (once trimmed) or the #N/A error value;
// with request.bMark the cell gets the colour and the value #N/A.

#include "workbook/TranslationCheck.h"
#include "workbook/WorkbookOutcome.h"

class CProgressState;

CWorkbookOutcome CheckMissingTranslations(const CTranslationCheckRequest& request,
                                          CTranslationCheckResult& result, CProgressState& progress);
