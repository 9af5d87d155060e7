// The check commands of the main window: start check, batch check and the per-check commands.

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "cfg/CfgFileKind.h"
#include "checks/CheckItems.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"

namespace {

// The check item whose check-menu entry has this command.
const CCheckItemInfo* FindCheckItemOfCommand(int iCommandId) {
    // An item counts only if it has both a nonzero command and a run function, so a command of 0
    // finds nothing and a caller can call run on the result without testing it.
    for (const CCheckItemInfo& info : CheckItems())
        if (info.iCommandId && info.iCommandId == iCommandId && info.run) return &info;
    return nullptr;
}

// All the parts are joined as GBK: the literals through GbkText, the file name through Utf8ToGbk.
// For "/d/gui.cfg" and the checking text the result reads "正在检查配置文件gui.cfg,请稍后……".
std::string ProgressText(const char* szWhatUtf8, const std::string& szPath) {
    return GbkText(szWhatUtf8) + Utf8ToGbk(FileNameOf(szPath)) + "," + GbkText("请稍后……");
}

}  // namespace

// Uses the same lookup as OnSingleCheck, so a command accepted here is one that method does not
// ignore.
bool CMainWindow::IsSingleCheckCommand(int iCommandId) {
    return FindCheckItemOfCommand(iCommandId) != nullptr;
}

void CMainWindow::OnSingleCheck(int iCommandId) {
    const CCheckItemInfo* check = FindCheckItemOfCommand(iCommandId);
    if (!check) return;

    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    CCheckContext* pContext = GetContext();
    std::vector<CResultRow> rows;
    // Three cases give a row without running the check: no context, a context that is not usable,
    // and a language file given to a check meant for the main file only. The null test comes first
    // because the other two dereference the pointer, and AppendItemRows may therefore get a null
    // context.
    if (!pContext || !pContext->IsOk() || (!check->bAppliesToLanguageFiles && !pContext->IsMainFile())) {
        AppendItemRows(pContext, check->iItem, false, check->commandRemark, rows);
    } else {
        // The store is reset before the worker starts, because the worker and the rows below both
        // use this context.
        pContext->ResetStore();
        // On a worker, so that a window stays responsive on a large file.
        const CLimits limits = ReadLimits();
        // The worker writes this local through a reference, so the wait below must not return
        // before the worker has finished; otherwise the value is read too early, or written after
        // this call has left.
        bool bPassed = false;
        m_pendingWork = std::async(std::launch::async, [check, pContext, limits, &bPassed] {
                            // A run result of 0 means passed; any other number, such as 3, gives
                            // false.
                            bPassed = check->run(*pContext, limits) == 0;
                        }).share();
        WaitForPendingWork();
        AppendItemRows(pContext, check->iItem, bPassed, check->commandRemark, rows);
    }
    AddRows(rows);
    m_frontEnd.SetBusy(false);
}

// The caller must have a loaded context, since m_pContext is dereferenced without a test. Returns
// false when the progress wait reports false; no rows are added then, and the batch check ends on
// it.
bool CMainWindow::RunChecksWithProgress(const CCheckOptions& options) {
    CCheckContext& context = *m_pContext;
    Progress().Reset();
    // The progress is set back before the worker is started, since the worker reports into the
    // same object.
    Progress().SetWorkerCount(0);
    // Shared ownership keeps the results alive for the worker even when this call returns early
    // after the wait reports false. Options and limits are copied into the worker for the same
    // reason.
    auto results = std::make_shared<CWorkerResults>();
    const CLimits limits = ReadLimits();
    m_pendingWork = std::async(std::launch::async, [&context, options, limits, results] {
                        *results = RunCheckWorkers(context, options, limits, Progress());
                    }).share();
    if (!m_frontEnd.WaitWithProgress(ProgressText("正在检查配置文件", context.GetPath()),
                                     EProgressMode::Check, m_pendingWork))
        return false;
    // The results are read only after the worker has been waited for.
    WaitForPendingWork();
    std::vector<CResultRow> rows;
    AppendCheckRunRows(context, options, *results, limits, rows);
    AddRows(rows, context.GetFileName());
    return true;
}

std::optional<CCheckOptions> CMainWindow::ReadSelectedCheckOptions() {
    // An empty selection is told to the user here, so both callers just return. They do so before
    // ClearRows, which leaves the earlier rows in the list.
    const CCheckOptions options = ReadCheckOptions();
    if (options.SelectsAWorker()) return options;
    Message("请选择需要检查的项目!", "", EMessageIcon::Exclamation);
    return std::nullopt;
}

void CMainWindow::OnStartCheck() {
    const std::optional<CCheckOptions> selected = ReadSelectedCheckOptions();
    if (!selected) return;
    const CCheckOptions& options = *selected;
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    CCheckContext* pContext = GetContext();
    // Without a usable file the user is asked for one, once, and the context is fetched again,
    // because the pointer read before the dialog says nothing about a file loaded since.
    if (!pContext || !pContext->IsOk()) {
        OnChooseFile();
        pContext = GetContext();
        if (!pContext || !pContext->IsOk()) return;
    }
    RunChecksWithProgress(options);
}

void CMainWindow::OnBatchCheck() {
    CFileDialogRequest request;
    request.szFilter = "GUI Cfg Files(*.cfg)|*.cfg||";
    request.bMultiple = true;
    request.szOption = "FILE";
    std::vector<std::string> lstPaths = m_frontEnd.ChooseFiles(request);
    if (lstPaths.empty()) {
        // A cancelled dialog also clears the path shown and the current path.
        SetPathText("");
        m_szCurrentPath.clear();
        return;
    }
    // The file dialog gives the file named last first; put it back at the end.
    if (lstPaths.size() > 1) std::rotate(lstPaths.begin(), lstPaths.begin() + 1, lstPaths.end());
    // One file is shown with its full path, several by name only: "/d/a.cfg" and "/d/b.cfg" give
    // "a.cfg;b.cfg".
    std::string szPathText = lstPaths.size() == 1 ? lstPaths.front() : std::string();
    for (std::size_t i = 0; lstPaths.size() > 1 && i < lstPaths.size(); ++i)
        szPathText += (i ? ";" : "") + FileNameOf(lstPaths[i]);
    SetPathText(szPathText);

    const std::optional<CCheckOptions> selected = ReadSelectedCheckOptions();
    if (!selected) return;
    const CCheckOptions& options = *selected;
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    SetFileColumn(lstPaths.size() > 1);

    // Set back for each batch, so the first language file asks for its reference even when a path
    // is stored from earlier.
    bool bReferenceChosen = false;
    // A problem with one file skips that file (continue). A missing reference, a wait that reports
    // false or a failed load ends the whole batch (break), and the rows added so far stay.
    for (const std::string& szPath : lstPaths) {
        m_szCurrentPath = szPath;
        if (szPath.empty()) {
            Message("文件名不能为空!", "请正确选择文件", EMessageIcon::Exclamation);
            continue;
        }
        // A missing file gets a second look two seconds later before it is reported and skipped.
        if (!FileExists(szPath)) {
            std::this_thread::sleep_for(std::chrono::seconds(2));  // a file still being copied
            if (!FileExists(szPath)) {
                m_frontEnd.ShowMessage(GbkText("文件") + Utf8ToGbk(szPath) + GbkText("可能不存在!"),
                                       GbkText("请确定文件是否存在"), EMessageIcon::Exclamation,
                                       EMessageButtons::Ok);
                continue;
            }
        }
        if (!HasConfigExtension(szPath)) {
            Message("不支持的文件类型!", "请正确选择文件!", EMessageIcon::Exclamation);
            continue;
        }
        // A main file is its own reference. With SameMainCfg at 1, the files main, L1, L2 take
        // main itself, then a reference asked for at L1, then that same stored path for L2; with
        // another setting L2 asks again.
        if (IsMainConfigFile(szPath)) {
            m_szReferencePath = szPath;
        } else if (bReferenceChosen && m_settings.ReadInt(ESetting::SameMainCfg) == 1) {
            m_szReferencePath = m_settings.ReadString(EStringSetting::MainFilePath);
        } else {
            m_szReferencePath = AskForReference();
            if (m_szReferencePath.empty()) {
                Message("请正确选择参考配置文件!", "", EMessageIcon::Exclamation);
                break;
            }
            // Stored so that the branch above can read it back for the later files of this batch.
            m_settings.WriteString(EStringSetting::MainFilePath, m_szReferencePath);
            bReferenceChosen = true;
        }
        Progress().Reset();
        Progress().SetWorkerCount(0);
        // StartLoading gets no path as an argument, so the current and the reference path have to
        // be set before this call.
        std::shared_future<void> loading = StartLoading();
        if (!m_frontEnd.WaitWithProgress(ProgressText("正在初始化配置文件", szPath), EProgressMode::Load,
                                         loading))
            break;
        if (!GetContext() || !m_pContext->IsOk()) {
            Message("配置文件初始化失败，停止检查!", "系统错误", EMessageIcon::Stop);
            break;
        }
        if (!RunChecksWithProgress(options)) break;
    }
}
