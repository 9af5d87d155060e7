#include "workbook/SplitTranslations.h"

#include <algorithm>

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/SheetLayout.h"
#include "workbook/WorkbookStyles.h"

namespace {

// Width 50 instead of the generated workbook's 20: a translator reads whole sentences.
void FormatTranslatorCells(CWorksheet& sheet, int iLastRow, int iFillColour) {
    const CRangeRef block{std::min(2, iLastRow), 1, std::max(2, iLastRow), 3};
    FormatStringCells(sheet, block, iFillColour);
    sheet.SetColumnWidth(1, 3, 50);
    SetChineseFont(sheet, 2, 2, block.iLastRow);
}

}  // namespace

void FindSplitColumns(const std::vector<std::string>& lstHeader, int& iEnglishColumn, int& iChineseColumn) {
    iEnglishColumn = iChineseColumn = -1;
    for (int c = 1; c <= static_cast<int>(lstHeader.size()); ++c) {
        const std::string szLanguage = LanguageName(lstHeader[c - 1]);
        if (szLanguage == GbkText("英文")) iEnglishColumn = c;
        if (szLanguage == GbkText("简体中文")) iChineseColumn = c;
    }
}

CWorkbookOutcome SplitTranslations(const CSplitTranslationsRequest& request, CProgressState& progress) {
    CWorkbookOutcome outcome;
    const CWorksheet* pSource = request.pSource->GetWorksheet(request.iSheetIndex);
    if (!pSource) return outcome.End(EWorkbookStatus::Stopped, GbkText("EXCEL文件中没有设置的默认工作表"));
    const int iLastRow = FindLastDataRow(*pSource);
    const long long llCells = static_cast<long long>(request.lstWorkbooks.size()) * std::max(iLastRow, 1);
    long long llDone = 0;
    for (const CTranslatorWorkbook& target : request.lstWorkbooks) {
        if (progress.IsCancelRequested()) return outcome.End(EWorkbookStatus::Cancelled);
        CWorkbook book;
        CWorksheet& sheet = *book.GetWorksheet(1);
        pSource->CopyTo(CRangeRef::Cell(1, request.iEnglishColumn), sheet, 1, 1);
        pSource->CopyTo(CRangeRef::Cell(1, request.iChineseColumn), sheet, 1, 2);
        pSource->CopyTo(CRangeRef::Cell(1, target.iColumn), sheet, 1, 3);
        int n = 2;
        for (int r = 2; r <= iLastRow; ++r) {
            if (pSource->GetValue(r, target.iColumn).eKind == ECellKind::Error) {
                sheet.SetValue(n, 1, CCellValue::Text(pSource->GetText(r, request.iEnglishColumn)));
                sheet.SetValue(n, 2, CCellValue::Text(pSource->GetText(r, request.iChineseColumn)));
                ++n;
            }
            progress.SetPercentage(static_cast<int>(++llDone * 100 / llCells));
            if (progress.IsCancelRequested()) return outcome.End(EWorkbookStatus::Cancelled);
        }
        // Every English text once, the first row of it kept.
        if (n > 2) sheet.RemoveDuplicates(CRangeRef{2, 1, n - 1, 3}, {1}, EHeaderRow::No);
        FormatTranslatorCells(sheet, FindLastDataRow(sheet), request.iReleaseColour);
        if (CExcelResult saved = book.SaveAs(target.szPath); !saved)
            return outcome.End(EWorkbookStatus::Failed,
                               GbkText("无法保存EXCEL文件:") + Utf8ToGbk(saved.szMessage));
        outcome.NoteWarnings(book, target.szPath);
    }
    progress.SetPercentage(100);
    return outcome;
}
