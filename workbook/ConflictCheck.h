#pragma once
// The conflict check of one language: rows with equal English texts must carry equal
// translations, rows with equal translations equal English texts.
//
// The rows are first numbered (their row number before the sort, a number, in the column after
// the last used one) and sorted by column C, so that rows of one text stand together: row 1 is
// the header and stays where it is; texts sort letter case counting, a lower-case letter before
// its capital, Chinese characters in the order of their GBK codes (the order of their pinyin).
// The findings' row numbers are those of the sorted sheet. Each later row of a pair is marked
// with the colour: its translation cell when the English texts are equal, else its English cell.

#include "workbook/TranslationCheck.h"
#include "workbook/WorkbookOutcome.h"

class CProgressState;

// Texts compare exactly, letter case counting, once trimmed. The workbook changes in memory
// (sorted, numbered, marked) only with request.bMark; without it the sorted order only gives
// the row numbers.
CWorkbookOutcome CheckConflicts(const CTranslationCheckRequest& request, CTranslationCheckResult& result,
                                CProgressState& progress);
