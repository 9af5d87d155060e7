// The add-control and delete-control commands of the main window. The edit is made on copies of
// the two loaded files; only when the rewritten file is on disk is the context reloaded from it,
// so a refused, cancelled or unwritten edit leaves the context as it was.

#include "app/MainWindow.h"
#include "cfg/ConfigWriter.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "tools/ControlEditing.h"

namespace {

// The dialogs preset the first window and its first control (none in an empty window).
int FirstControlOf(const std::vector<CWindowChoice>& lstWindows) {
    return lstWindows.empty() || lstWindows.front().lstControls.empty() ? -1 : 0;
}

void ShowEditMessage(CFrontEnd& frontEnd, EControlEditResult result, bool bAdd,
                     const std::string& szName = {}) {
    const EMessageIcon icon =
        result == EControlEditResult::Done ? EMessageIcon::Information : EMessageIcon::Exclamation;
    frontEnd.ShowMessage(ControlEditMessage(result, bAdd, szName), "", icon, EMessageButtons::Ok);
}

void ShowWriteFailure(CFrontEnd& frontEnd, int iWriteResult) {
    const char* szText = iWriteResult == kWriteNothing ? "配置文件中有窗口的控件超过400个，不能重写该文件!"
                                                       : "配置文件写入失败，文件未改变!";
    frontEnd.ShowMessage(GbkText(szText), "", EMessageIcon::Exclamation, EMessageButtons::Ok);
}

// Ends an edit the dialog closed with OK: a made edit is written first and reported after.
template <typename Write, typename Reload>
void FinishEdit(CFrontEnd& frontEnd, EControlEditResult result, bool bAdd, Write write, Reload reload) {
    if (result != EControlEditResult::Done) return ShowEditMessage(frontEnd, result, bAdd);
    const int iWritten = write();
    if (iWritten != kWriteOk) return ShowWriteFailure(frontEnd, iWritten);
    ShowEditMessage(frontEnd, result, bAdd);
    reload();
}

}  // namespace

int CMainWindow::WriteEditedConfigFile(const CCfgFile& file, const CCfgFile& reference) {
    const int iResult = ::WriteConfigFile(file, &reference, file.GetPath());
    if (iResult == kWriteOk && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
        m_frontEnd.OpenFolder(FolderOf(file.GetPath()));
    return iResult;
}

void CMainWindow::ReloadCurrentFile() {
    m_frontEnd.WaitBusy(StartLoading());
}

void CMainWindow::OnAddControl() {
    CCheckContext* pContext = GetContext();
    if (!pContext || !pContext->IsOk()) return;
    if (!pContext->IsMainFile()) {
        ShowEditMessage(m_frontEnd, EControlEditResult::LanguageFile, true);
        return;
    }
    m_frontEnd.SetStartEnabled(false);
    CCfgFile file = pContext->File(), reference = pContext->Reference();
    CNewControlRequest request;
    request.lstWindows = ListWindowChoices(file);
    request.answer.iPosition = FirstControlOf(request.lstWindows);
    EControlEditResult result = EControlEditResult::Failed;
    bool bAnswered = false;
    while ((bAnswered = m_frontEnd.AskNewControl(request))) {
        result = AddControl(file, reference, request.answer);
        if (!KeepsDialogOpen(result)) break;
        ShowEditMessage(m_frontEnd, result, true, request.answer.szName);
    }
    if (bAnswered)
        FinishEdit(
            m_frontEnd, result, true, [&] { return WriteEditedConfigFile(file, reference); },
            [this] { ReloadCurrentFile(); });
    m_frontEnd.SetStartEnabled(true);
}

void CMainWindow::OnDeleteControl() {
    CCheckContext* pContext = GetContext();
    if (!pContext || !pContext->IsOk()) return;
    if (!pContext->IsMainFile()) {
        ShowEditMessage(m_frontEnd, EControlEditResult::LanguageFile, false);
        return;
    }
    m_frontEnd.SetStartEnabled(false);
    CCfgFile file = pContext->File(), reference = pContext->Reference();
    CDeleteControlRequest request;
    request.lstWindows = ListWindowChoices(file);
    request.answer.iControl = FirstControlOf(request.lstWindows);
    EControlEditResult result = EControlEditResult::Failed;
    bool bAnswered = false;
    while ((bAnswered = m_frontEnd.AskDeleteControl(request))) {
        result = DeleteControl(file, reference, request.answer);
        if (!KeepsDialogOpen(result)) break;
        ShowEditMessage(m_frontEnd, result, false);
    }
    if (bAnswered)
        FinishEdit(
            m_frontEnd, result, false, [&] { return WriteEditedConfigFile(file, reference); },
            [this] { ReloadCurrentFile(); });
    m_frontEnd.SetStartEnabled(true);
}
