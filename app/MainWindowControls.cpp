// The add-control and delete-control commands of the main window. The edit is made on copies of
// the two loaded files; only when the rewritten file is on disk is the context reloaded from it,
// so a refused, cancelled or unwritten edit leaves the context as it was.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "cfg/ConfigWriter.h"
#include "platform/CodePage.h"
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

struct CWriteFailureText {
    int iWriteResult;
    const char* szText;
};

constexpr CWriteFailureText kWriteFailureTexts[] = {
    {kWriteNothing, "配置文件中有窗口的控件超过400个，不能重写该文件!"},
    {kWriteReadOnly, "配置文件为只读文件，未写入，文件未改变!"},
    {kWritePermissionDenied, "没有写入权限，配置文件写入失败，文件未改变!"},
    {kWriteDiskFull, "磁盘已满，配置文件写入失败，文件未改变!"},
};

const char* WriteFailureText(int iWriteResult) {
    for (const CWriteFailureText& failure : kWriteFailureTexts)
        if (failure.iWriteResult == iWriteResult) return failure.szText;
    return "配置文件写入失败，文件未改变!";
}

constexpr const char* kAddItem = "增加控件";
constexpr const char* kDeleteItem = "删除控件";

std::string NameOf(const CNewControl& control) {
    return control.szName;
}
std::string NameOf(const CControlChoice&) {
    return {};
}

// The dialog shown until it is closed (none) or gives an edit it need not stay open for (that
// edit's outcome); a refusal the user can correct is told and the dialog shown again.
template <typename Request, typename Ask, typename Edit>
std::optional<EControlEditResult> AskUntilEdited(CFrontEnd& frontEnd, bool bAdd, Request& request, Ask ask,
                                                 Edit edit) {
    while (ask(request)) {
        const EControlEditResult result = edit(request.answer);
        if (!KeepsDialogOpen(result)) return result;
        ShowEditMessage(frontEnd, result, bAdd, NameOf(request.answer));
    }
    return std::nullopt;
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

CCheckContext* CMainWindow::BeginControlEdit(bool bAdd) {
    ClearRows();
    if (!HasUsableContext(bAdd ? kAddItem : kDeleteItem)) return nullptr;
    CCheckContext* pContext = GetContext();
    if (!pContext->IsMainFile()) {
        ShowEditMessage(m_frontEnd, EControlEditResult::LanguageFile, bAdd);
        AddRow(MakeResultRow(kImageError, GbkText(bAdd ? kAddItem : kDeleteItem), "失败",
                             ControlEditMessage(EControlEditResult::LanguageFile, bAdd)));
        return nullptr;
    }
    return pContext;
}

void CMainWindow::EndControlEdit(bool bAdd, std::optional<EControlEditResult> result, const CCfgFile& file,
                                 const CCfgFile& reference) {
    // An edit the dialog closed with OK: a made edit is written first and reported after, in a
    // message box and as the list's row.
    const std::string& szItem = GbkText(bAdd ? kAddItem : kDeleteItem);
    if (!result) {
        AddRow(MakeResultRow(kImageUnknown, szItem, "取消", GbkText("用户选择了取消")));
    } else if (*result != EControlEditResult::Done) {
        ShowEditMessage(m_frontEnd, *result, bAdd);
        AddRow(MakeResultRow(kImageError, szItem, "失败", ControlEditMessage(*result, bAdd)));
    } else if (const int iWritten = WriteEditedConfigFile(file, reference); iWritten != kWriteOk) {
        m_frontEnd.ShowMessage(GbkText(WriteFailureText(iWritten)), "", EMessageIcon::Exclamation,
                               EMessageButtons::Ok);
        AddRow(MakeResultRow(kImageError, szItem, "失败", GbkText(WriteFailureText(iWritten))));
    } else {
        ShowEditMessage(m_frontEnd, *result, bAdd);
        AddRow(MakeResultRow(kImageCorrect, szItem, "完成", Utf8ToGbk(file.GetPath())));
        ReloadCurrentFile();
    }
}

void CMainWindow::RunControlEdit(
    bool bAdd,
    const std::function<std::optional<EControlEditResult>(CCfgFile& file, CCfgFile& reference)>& runDialog) {
    const CStartButtonGuard startButton(m_frontEnd);
    CCheckContext* pContext = BeginControlEdit(bAdd);
    if (!pContext) return;
    CCfgFile file = pContext->File(), reference = pContext->Reference();
    const std::optional<EControlEditResult> result = runDialog(file, reference);
    EndControlEdit(bAdd, result, file, reference);
}

void CMainWindow::OnAddControl() {
    RunControlEdit(true, [this](CCfgFile& file, CCfgFile& reference) {
        CNewControlRequest request;
        request.lstWindows = ListWindowChoices(file);
        request.answer.iPosition = FirstControlOf(request.lstWindows);
        return AskUntilEdited(
            m_frontEnd, true, request,
            [this](CNewControlRequest& asked) { return m_frontEnd.AskNewControl(asked); },
            [&](const CNewControl& answer) { return AddControl(file, reference, answer); });
    });
}

void CMainWindow::OnDeleteControl() {
    RunControlEdit(false, [this](CCfgFile& file, CCfgFile& reference) {
        CDeleteControlRequest request;
        request.lstWindows = ListWindowChoices(file);
        request.answer.iControl = FirstControlOf(request.lstWindows);
        return AskUntilEdited(
            m_frontEnd, false, request,
            [this](CDeleteControlRequest& asked) { return m_frontEnd.AskDeleteControl(asked); },
            [&](const CControlChoice& answer) { return DeleteControl(file, reference, answer); });
    });
}
