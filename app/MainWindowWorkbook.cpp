// What the translation-workbook commands share: the workbook questions, the work behind the
// progress dialog, the language choice and the rows of the outcome.

#include <memory>

#include "app/MainWindow.h"
#include "app/WorkbookQuestions.h"
#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/WorkbookOutcome.h"

// Returns the first chosen path, or an empty string when nothing was chosen, which the callers
// take as a cancel. Titles and filters come in as UTF-8 and are converted here.
std::string CMainWindow::AskWorkbookFile(const char* szTitleUtf8, const char* szOption,
                                         const char* szInitialName, bool bSave, const char* szFilterUtf8) {
    CFileDialogRequest request;
    request.szTitle = szTitleUtf8[0] ? GbkText(szTitleUtf8) : std::string();
    request.szFilter = GbkText(szFilterUtf8);
    request.szInitialName = szInitialName;
    // A file to be read has to exist; one to be saved may be new.
    request.bMustExist = !bSave;
    request.bSave = bSave;
    request.szOption = szOption;
    const std::vector<std::string> chosen = m_frontEnd.ChooseFiles(request);
    if (chosen.empty()) return {};
    // When saving, "report" becomes "report.xls" if the filter text starts with the xls-first
    // filter and "report.xlsx" if not, while "report.xlsx" stays as it is. When opening, the path
    // is returned unchanged.
    std::string szPath = chosen.front();
    // A name typed without one of the extensions gets the first filter's.
    if (bSave && !szPath.ends_with(".xls") && !szPath.ends_with(".xlsx"))
        szPath += std::string_view(szFilterUtf8).starts_with(kWorkbookFilterXlsFirst) ? ".xls" : ".xlsx";
    return szPath;
}

// False has two meanings, told apart by szMessage: a user who declines leaves it untouched, a
// failed save fills it with the reason. A caller that needs the difference must pass in an empty
// message.
bool CMainWindow::SaveChangedWorkbook(CWorkbook& book, bool bAsk, std::string& szMessage) {
    if (bAsk && m_frontEnd.ShowMessage(GbkText(kAskSaveWorkbook), "", EMessageIcon::Question,
                                       EMessageButtons::YesNo) != EMessageAnswer::Yes)
        return false;
    // Writing a large workbook takes a while: behind the progress dialog, off this thread.
    const CWorkbookOutcome outcome = RunWorkbookWork("正在保存EXCEL文件，请稍后……", [&book](CProgressState&) {
        CWorkbookOutcome saved;
        if (CExcelResult result = book.Save(); !result) {
            saved.status = EWorkbookStatus::Failed;
            saved.szMessage = GbkText("无法保存EXCEL文件:") + Utf8ToGbk(result.szMessage);
        }
        return saved;
    });
    // Overwritten after every attempt, so a successful save normally leaves it empty.
    szMessage = outcome.szMessage;
    return outcome.status == EWorkbookStatus::Done;
}

// Runs the work on another thread and returns only when it has ended. Callers depend on that:
// their work captures local variables by reference, and they read the results right after this
// call.
CWorkbookOutcome CMainWindow::RunWorkbookWork(const char* szCaptionUtf8,
                                              const std::function<CWorkbookOutcome(CProgressState&)>& work) {
    // Shared between this method and the worker, which writes it through its own copy of the
    // pointer.
    auto outcome = std::make_shared<CWorkbookOutcome>();
    // The progress state is shared by all work, so it is reset before the launch; a cancel left
    // from an earlier dialog would otherwise reach the new work.
    Progress().Reset();
    Progress().SetWorkerCount(1);
    m_pendingWork = std::async(std::launch::async, [work, outcome] { *outcome = work(Progress()); }).share();
    // A cancel is seen by the work at its next check; its outcome says where it stopped.
    m_frontEnd.WaitWithProgress(GbkText(szCaptionUtf8), EProgressMode::Workbook, m_pendingWork);
    // The progress dialog can return on a cancel while the work is still running. Without this
    // wait the outcome could be read half written, and the caller's captured variables could go
    // away under the worker.
    WaitForPendingWork();
    return *outcome;
}

int CMainWindow::AskLanguage(const std::vector<std::string>& lstItems, const char* szItemUtf8) {
    const int iChosen = m_frontEnd.ChooseItem(GbkText("请选择语言"), lstItems, "--language");
    // The upper bound is checked as well as the cancel value, because callers use the result as an
    // index: of three items 0 to 2 pass, while -1 and 3 are both reported as no choice.
    if (iChosen >= 0 && iChosen < static_cast<int>(lstItems.size())) return iChosen;
    Message("请至少选择一种语言!", "", EMessageIcon::Exclamation);
    AddRow(MakeResultRow(kImageError, GbkText(szItemUtf8), "失败", GbkText("未选择语言!")));
    return -1;
}

void CMainWindow::AddWorkbookWarningRows(const char* szItemUtf8,
                                         const std::vector<std::string>& lstWarnings) {
    for (const std::string& szWarning : lstWarnings)
        AddRow(MakeResultRow(kImageWarning, GbkText(szItemUtf8), "警告", szWarning));
}

// Adds the status row, then the warnings, then the rows to verify by hand. szWritten is used for
// Done only, so a caller may pass the target path before knowing how the work ended.
void CMainWindow::AddWorkbookOutcomeRows(const char* szItemUtf8, const CWorkbookOutcome& outcome,
                                         const std::string& szWritten) {
    const std::string& szItem = GbkText(szItemUtf8);
    switch (outcome.status) {
        case EWorkbookStatus::Done:
            AddRow(MakeResultRow(kImageCorrect, szItem, "结束", Utf8ToGbk(szWritten)));
            break;
        case EWorkbookStatus::Cancelled:
            AddRow(MakeResultRow(kImageUnknown, szItem, "取消", GbkText("用户选择了取消，文件未改变")));
            break;
        // A stop and a failure give the same row; any message box for a stop is up to the caller.
        case EWorkbookStatus::Stopped:
        case EWorkbookStatus::Failed:
            AddRow(MakeResultRow(kImageError, szItem, "失败", outcome.szMessage));
            break;
    }
    AddWorkbookWarningRows(szItemUtf8, outcome.lstWarnings);
    // One row for each workbook row to be checked by hand, added for every status; row 12 gives a
    // remark ending in ":12".
    for (int iRow : outcome.lstVerifyRows)
        AddRow(MakeResultRow(kImageUnknown, GbkText("手动验证"), "待定",
                             GbkText("行号") + ":" + std::to_string(iRow)));
    if (outcome.status == EWorkbookStatus::Done && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
        m_frontEnd.OpenFolder(FolderOf(szWritten));
}
