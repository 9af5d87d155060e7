// What the two imports into a workbook share (key import, value import): the permission to
// change workbooks, the configuration file they read, opening the workbook behind the progress
// dialog, and the end: the user's answer to saving, and the one result row.

#include "app/ImportSource.h"
#include "app/MainWindow.h"
#include "app/WorkbookQuestions.h"
#include "cfg/CfgFileKind.h"
#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "workbook/WorkbookOutcome.h"

bool CMainWindow::IsWorkbookChangeAllowed() {
    // Any value but 0 permits changes. The value import calls this before its first question, so a
    // user without the permission picks no files in vain.
    if (m_settings.ReadInt(ESetting::AllowModify) != 0) return true;
    Message("若确定要修改EXCEL文件,请在菜单\"设置-EXCEL\"下选择允许修改EXCEL文档", "",
            EMessageIcon::Exclamation);
    return false;
}

std::string CMainWindow::AskImportConfigFile(const char* szTitleUtf8) {
    CFileDialogRequest request;
    request.szTitle = GbkText(szTitleUtf8);
    request.szFilter = "cfg Files(*.cfg)|*.cfg||";
    request.szInitialName = "*.cfg";
    request.szOption = "--cfg";
    const std::vector<std::string> chosen = m_frontEnd.ChooseFiles(request);
    // An empty path means the dialog was cancelled.
    return chosen.empty() ? std::string() : chosen.front();
}

// Loads the configuration file, if source names one, and then the workbook, in one piece of work.
// A configuration file that does not load gives Stopped and a message box here; trouble with the
// workbook gives Failed, which the caller turns into a row.
CWorkbookOutcome CMainWindow::OpenImportInputs(const std::string& szWorkbookPath, CWorkbook& book,
                                               CImportSource& source) {
    const int iSheetIndex = m_settings.ReadInt(ESetting::DefaultSheetIndex);
    const CWorkbookOutcome opened = RunWorkbookWork("正在打开EXCEL文件，请稍后……", [&](CProgressState&) {
        CWorkbookOutcome outcome;
        // With no path of its own, source already points at a model of the current context and
        // pFile is left alone.
        if (!source.szOwnPath.empty()) {
            source.pOwnFile = std::make_unique<CCfgFile>(source.szOwnPath, source.iOwnCaptionMode);
            if (!source.pOwnFile->IsLoaded()) {
                outcome.status = EWorkbookStatus::Stopped;
                outcome.szMessage = GbkText("初始化配置文件失败!");
                return outcome;
            }
            // pFile borrows what pOwnFile owns, so source must live until the import has finished
            // reading. It is set only after the load is known to have worked.
            source.pFile = source.pOwnFile.get();
        }
        if (CExcelResult result = book.Open(szWorkbookPath); !result) {
            outcome.status = EWorkbookStatus::Failed;
            outcome.szMessage = GbkText("无法打开EXCEL文件:") + Utf8ToGbk(result.szMessage);
            return outcome;
        }
        outcome.NoteWarnings(book, szWorkbookPath);
        // A missing default sheet counts as a failure, so after Done the caller can use the sheet
        // at this index without a test of its own.
        if (!book.GetWorksheet(iSheetIndex)) {
            outcome.status = EWorkbookStatus::Failed;
            outcome.szMessage = GbkText("EXCEL文件中没有设置的默认工作表");
        }
        return outcome;
    });
    // Shown after the work has ended, from the calling thread and not from inside the worker.
    if (opened.status == EWorkbookStatus::Stopped)
        m_frontEnd.ShowMessage(opened.szMessage, "", EMessageIcon::Exclamation, EMessageButtons::Ok);
    return opened;
}

// The outcome is taken by value because the result of saving changes its status and message before
// the row is made.
void CMainWindow::EndWorkbookImport(const char* szItemUtf8, CWorkbookOutcome outcome, CWorkbook& book,
                                    const std::string& szWorkbookPath) {
    bool bSaved = false;
    // An import that was cancelled, stopped or failed is never offered for saving, so the file on
    // disk keeps its content.
    if (outcome.status == EWorkbookStatus::Done) {
        bSaved = SaveChangedWorkbook(book, true, outcome.szMessage);
        // An empty message means the user declined: the status stays Done and the row reads as
        // finished, with the remark that the workbook was not saved. A message means the save
        // itself failed, and the row becomes a failure carrying that text.
        if (!bSaved && !outcome.szMessage.empty()) outcome.status = EWorkbookStatus::Failed;
    }
    // The remark is shown only for Done; in the other cases AddTransferRow ignores it.
    AddTransferRow(szItemUtf8, outcome, bSaved ? Utf8ToGbk(szWorkbookPath) : GbkText("EXCEL文件未保存"));
    if (bSaved && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
        m_frontEnd.OpenFolder(FolderOf(szWorkbookPath));
}

// Adds one status row and then the warnings. Unlike AddWorkbookOutcomeRows it marks a cancel as an
// error, lists no rows to verify and opens no folder; its callers do that last step.
void CMainWindow::AddTransferRow(const char* szItemUtf8, const CWorkbookOutcome& outcome,
                                 const std::string& szDoneRemark) {
    switch (outcome.status) {
        case EWorkbookStatus::Done:
            AddRow(MakeResultRow(kImageCorrect, GbkText(szItemUtf8), "完成", szDoneRemark));
            break;
        case EWorkbookStatus::Cancelled:
            AddRow(MakeResultRow(kImageError, GbkText(szItemUtf8), "取消"));
            break;
        case EWorkbookStatus::Stopped:
        case EWorkbookStatus::Failed:
            AddRow(MakeResultRow(kImageError, GbkText(szItemUtf8), "失败", outcome.szMessage));
            break;
    }
    AddWorkbookWarningRows(szItemUtf8, outcome.lstWarnings);
}
