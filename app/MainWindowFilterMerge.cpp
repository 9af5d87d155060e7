// "过滤重复" and "合并EXCEL": a new workbook in which every English text occurs once, from one
// workbook or from two stacked.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "app/WorkbookQuestions.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "workbook/FilterMergeWorkbooks.h"
#include "workbook/WorkbookOutcome.h"

namespace {

// The result row's item and status as the two operations name them.
CResultRow FilterMergeRow(bool bMerge, const CWorkbookOutcome& outcome, const std::string& szNewPath) {
    // A finished merge is named "文件合并", a cancelled or failed one "合并EXCEL"; filtering has one
    // name throughout. Cancelling carries the error image too, and only the default case shows the
    // outcome's message.
    switch (outcome.status) {
        case EWorkbookStatus::Done:
            return MakeResultRow(kImageCorrect, GbkText(bMerge ? "文件合并" : "重复翻译过滤"), "完成",
                                 Utf8ToGbk(szNewPath));
        case EWorkbookStatus::Cancelled:
            return MakeResultRow(kImageError, GbkText(bMerge ? "合并EXCEL" : "重复翻译过滤"), "取消");
        default:
            return MakeResultRow(kImageError, GbkText(bMerge ? "合并EXCEL" : "重复翻译过滤"), "失败",
                                 outcome.szMessage);
    }
}

}  // namespace

// A second path makes the work a merge, an empty one a filter. The request is taken by value, so
// the settings filled in here do not reach the caller's copy. The callers have already asked for
// the paths and compared them.
void CMainWindow::RunFilterOrMerge(CFilterMergeRequest request) {
    const bool bMerge = !request.szSecondPath.empty();
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    request.iSheetIndex = m_settings.ReadInt(ESetting::DefaultSheetIndex);
    request.iEnglishColumn = m_settings.ReadInt(ESetting::EnglishColumn);
    // The work holds the request by reference, and the new path is still needed for the row and
    // the folder afterwards.
    const CWorkbookOutcome outcome = RunWorkbookWork(
        bMerge ? "正在合并EXCEL文件，请稍后……" : "正在过滤相同的翻译, 请稍后……",
        [&request](CProgressState& progress) { return FilterOrMergeWorkbooks(request, progress); });
    AddRow(FilterMergeRow(bMerge, outcome, request.szNewPath));
    // The folder is opened only after a finished run, and only with the setting at 1.
    if (outcome.status == EWorkbookStatus::Done && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
        m_frontEnd.OpenFolder(FolderOf(request.szNewPath));
    m_frontEnd.SetBusy(false);
}

// The second path stays empty, which makes RunFilterOrMerge filter. Cancelling either dialog
// returns before that call, so the earlier rows remain.
void CMainWindow::OnExcelFilter() {
    CFilterMergeRequest request;
    request.szFirstPath =
        AskWorkbookFile("请选择需要过滤的EXCEL文件!", "WB", "*.xls", false, kWorkbookFilterXlsFirst);
    if (request.szFirstPath.empty()) return;
    request.szNewPath = AskWorkbookFile("", "--out", "AfterFilter", true, kWorkbookFilterXlsFirst);
    if (request.szNewPath.empty()) return;
    // The source is read while the new workbook is made from it, so the two paths must differ.
    if (request.szNewPath == request.szFirstPath)
        return Message("新文件不能为将要过滤的文件，请重新开始!", "", EMessageIcon::Exclamation);
    RunFilterOrMerge(request);
}

// Asks for the first source, the second source and the new workbook in that order. An empty answer
// at any of them ends the command without a row or a message.
void CMainWindow::OnExcelMerge() {
    CFilterMergeRequest request;
    request.szFirstPath =
        AskWorkbookFile("请选择第一个需要合并的EXCEL文件!", "A", "*.xls", false, kWorkbookFilterXlsFirst);
    if (request.szFirstPath.empty()) return;
    request.szSecondPath =
        AskWorkbookFile("请选择第二个需要合并的EXCEL文件!", "B", "*.xls", false, kWorkbookFilterXlsFirst);
    if (request.szSecondPath.empty()) return;
    // Tested before the save dialog, so the user does not choose a destination for a merge that is
    // refused anyway.
    if (request.szFirstPath == request.szSecondPath)
        return Message("不能合并同一文件，请重新开始!", "", EMessageIcon::Exclamation);
    request.szNewPath = AskWorkbookFile("", "--out", "AfterMerger", true, kWorkbookFilterXlsFirst);
    if (request.szNewPath.empty()) return;
    // The new workbook must not take the path of either source, since both are inputs of the
    // merge.
    if (request.szNewPath == request.szFirstPath || request.szNewPath == request.szSecondPath)
        return Message("新文件不能为将要合并的文件，请重新开始!", "", EMessageIcon::Exclamation);
    RunFilterOrMerge(request);
}
