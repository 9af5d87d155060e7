// "规范化EXCEL": the standard column widths and cell colours, saved in place when the settings
// say so (else after asking).

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "app/WorkbookQuestions.h"
#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/NormalizeWorkbook.h"
#include "workbook/WorkbookOutcome.h"

namespace {
// UTF-8, converted by GbkText for the "完成" row and handed over unconverted to the functions that
// add the other rows.
constexpr const char* kNormalizeItem = "规范化EXCEL";
}  // namespace

// Opens and normalizes the workbook in memory as one piece of work, and saves only afterwards,
// when that work ended as Done. A missing sheet or a cancel therefore leaves the file on disk
// unchanged.
void CMainWindow::OnExcelNormalize() {
    if (m_settings.ReadInt(ESetting::AllowModify) == 0)
        return Message("请在菜单\"设置-EXCEL\"下选择允许修改EXCEL文档", "", EMessageIcon::Exclamation);
    const std::string szPath =
        AskWorkbookFile("请选择需要确认的EXCEL文件!", "WB", "*.xls", false, kWorkbookFilterXlsFirst);
    if (szPath.empty()) return;
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    CWorkbook book;
    const int iSheet = m_settings.ReadInt(ESetting::DefaultSheetIndex);
    const int iReleaseColour = RgbOfSettingColour(m_settings.ReadInt(ESetting::ReleaseColor));
    CWorkbookOutcome outcome = RunWorkbookWork("正在规范化，请稍后……", [&](CProgressState& progress) {
        CWorkbookOutcome result;
        if (CExcelResult opened = book.Open(szPath); !opened) {
            result.status = EWorkbookStatus::Failed;
            result.szMessage = GbkText("无法打开EXCEL文件:") + Utf8ToGbk(opened.szMessage);
            return result;
        }
        // Noted right after opening, so the outcome carries the warnings on whichever way it ends
        // from here.
        result.NoteWarnings(book, szPath);
        // A false return is looked at before the cancel request, so a missing sheet is reported as
        // such even if the user has cancelled too.
        if (!NormalizeWorkbook(book, iSheet, iReleaseColour, progress)) {
            result.status = EWorkbookStatus::Stopped;
            result.szMessage = GbkText("EXCEL文件中没有设置的默认工作表");
        } else if (progress.IsCancelRequested()) {
            result.status = EWorkbookStatus::Cancelled;
        }
        return result;
    });
    bool bSaved = false;
    if (outcome.status == EWorkbookStatus::Done) {
        // Only the value 1 saves without asking; any other value asks first.
        const bool bAsk = m_settings.ReadInt(ESetting::AutoSaved) != 1;
        bSaved = SaveChangedWorkbook(book, bAsk, outcome.szMessage);
        // Not saved has two meanings, told apart by the message: with a text the save failed and
        // the outcome becomes Failed; without one the user declined and it stays Done, with the
        // row saying "未保存，文件未改变".
        if (!bSaved && !outcome.szMessage.empty()) outcome.status = EWorkbookStatus::Failed;
    }
    // Tested again because the save may just have turned Done into Failed. This branch also covers
    // a declined save, so the folder can open for a file that was not changed.
    if (outcome.status == EWorkbookStatus::Done) {
        AddRow(MakeResultRow(kImageCorrect, GbkText(kNormalizeItem), "完成",
                             bSaved ? Utf8ToGbk(szPath) : GbkText("未保存，文件未改变")));
        AddWorkbookWarningRows(kNormalizeItem, outcome.lstWarnings);
        if (m_settings.ReadInt(ESetting::AutoOpenFolder) == 1) m_frontEnd.OpenFolder(FolderOf(szPath));
    } else {
        AddWorkbookOutcomeRows(kNormalizeItem, outcome, szPath);
    }
    m_frontEnd.SetBusy(false);
}
