/*
 * Walks one language's column from row 2 down beside the English column and reports a finding for
 * each row lacking a translation, changing the cell as well when marking is asked for.
 * FindCheckedColumns has to succeed first, as it supplies the sheet and the language column.
 * Changes are made to the sheet in memory and announced through bChanged; nothing is saved here.
 */
#include "workbook/MissingCheck.h"

#include "excel/Workbook.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/CheckedText.h"
#include "workbook/SheetLayout.h"

CWorkbookOutcome CheckMissingTranslations(const CTranslationCheckRequest& request,
                                          CTranslationCheckResult& result, CProgressState& progress) {
    CWorkbookOutcome outcome;
    CLanguageColumn language;
    CWorksheet* pSheet = FindCheckedColumns(request, language, outcome);
    if (!pSheet) return outcome;
    // Marked, the cell says so; unmarked, the text says it was left as it was.
    const std::string& szFinding =
        GbkText(request.bMark ? "有未翻译的字符串:\n行号为:" : "有没有翻译的字符串:\n行号为:");
    CStyleChange mark;
    mark.iFillColour = request.iMarkColour;
    const int iLastRow = FindLastDataRow(*pSheet);
    for (int r = 2; r <= iLastRow; ++r) {
        if (progress.IsCancelRequested()) {
            // Rows handled before the cancel keep their findings and marks, and bChanged stays
            // set.
            outcome.status = EWorkbookStatus::Cancelled;
            return outcome;
        }
        progress.SetPercentage(static_cast<int>(100LL * r / iLastRow));
        const std::string szEnglish = TrimmedCellText(*pSheet, r, request.iEnglishColumn);
        // A row without English text has nothing to translate, so an empty cell there is no
        // finding.
        if (szEnglish.empty() ||
            !IsUntranslated(*pSheet, r, language.iColumn, TrimmedCellText(*pSheet, r, language.iColumn)))
            continue;
        if (request.bMark) {
            pSheet->ApplyStyle(CRangeRef::Cell(r, language.iColumn), mark);
            pSheet->SetValue(r, language.iColumn, CCellValue::Error("#N/A"));
            result.bChanged = true;
        }
        result.AddFinding([&] {
            return language.szName + szFinding + std::to_string(r) + "\n" + GbkText("英文为:") +
                   GbkForRow(szEnglish);
        });
    }
    // Also covers a sheet with no row below the header, where the loop sets no percentage.
    progress.SetPercentage(100);
    return outcome;
}
