/*
 * Loads a workbook, joins the text of one sheet's first column in memory and hands the whole
 * string to a single write. Each early exit goes through stop, which sets status and message on
 * the shared outcome, so warnings noted after opening also travel with a later failure or cancel.
 */
#include "workbook/KeyFileExport.h"

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "platform/WriteError.h"
#include "workbook/CellText.h"
#include "workbook/SheetLayout.h"

CWorkbookOutcome ExportKeyFile(const CKeyFileRequest& request, CProgressState& progress) {
    CWorkbookOutcome outcome;
    auto stop = [&](EWorkbookStatus status, std::string szMessage) {
        outcome.status = status;
        outcome.szMessage = std::move(szMessage);
        return outcome;
    };
    CWorkbook book;
    if (CExcelResult opened = book.Open(request.szWorkbookPath); !opened)
        return stop(EWorkbookStatus::Failed, GbkText("无法打开EXCEL文件:") + Utf8ToGbk(opened.szMessage));
    outcome.NoteWarnings(book, request.szWorkbookPath);
    const CWorksheet* pSheet = book.GetWorksheet(request.iSheetIndex);
    if (!pSheet) return stop(EWorkbookStatus::Stopped, GbkText("EXCEL文件中没有设置的默认工作表"));

    const int iLastRow = FindLastDataRow(*pSheet);
    std::string szText;
    // With no data rows the body never runs, so iLastRow is never a zero divisor and an empty text
    // is written.
    for (int r = 1; r <= iLastRow; ++r) {
        progress.SetPercentage(r * 100 / iLastRow);
        szText += CellTextGbk(*pSheet, r, 1);
        szText += "\r\n";
        // Checked after the row is added, so even a cancel seen on the last row prevents the
        // write.
        if (progress.IsCancelRequested()) return stop(EWorkbookStatus::Cancelled, {});
    }
    if (!WriteFileAtomically(request.szOutputPath, szText))
        return stop(EWorkbookStatus::Failed,
                    GbkText("无法写入文件:") + Utf8ToGbk(request.szOutputPath) + LastWriteErrorRemark());
    return outcome;
}
