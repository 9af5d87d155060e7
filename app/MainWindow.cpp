/*
 * Turns command numbers into method calls and carries a chosen file from its path to a loaded
 * check context. A choice or drop sets the current path, AcceptChosenPath settles the reference,
 * and StartLoading builds the context on a worker thread. That worker writes m_pContext without a
 * lock, so code here waits on m_pendingWork before it reads or resets the pointer. Rows, path text
 * and the file column are held here and passed on to the front end, so changes must go through the
 * methods that do both.
 */
#include "app/MainWindow.h"

#include <chrono>

#include "app/CommandIds.h"
#include "app/StartButtonGuard.h"
#include "cfg/CfgFileKind.h"
#include "checks/CheckItems.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"

namespace {

// Pure ASCII, so it is valid GBK as it stands and needs no GbkText, unlike the dialog titles.
constexpr const char* kCfgFilter = "GUI Cfg Files(*.cfg)|*.cfg||";

// The commands this window carries out, by identity.
struct CCommandEntry {
    int iId;
    void (*run)(CMainWindow& window, int iId);
};

// Searched from the top by both HasCommand and ExecuteCommand, so a command added here is known to
// both at once. The lambdas capture nothing, which lets them convert to the plain function pointer
// in run.
const CCommandEntry kCommands[] = {
    {kCmdChooseFile, [](CMainWindow& w, int) { w.OnChooseFile(); }},
    {kCmdStartCheck, [](CMainWindow& w, int) { w.OnStartCheck(); }},
    {kCmdBatchCheck, [](CMainWindow& w, int) { w.OnBatchCheck(); }},
    {kCmdVgaCvbs, [](CMainWindow& w, int) { w.OnVgaCvbsConsistency(); }},
    {kCmdPictureUsage, [](CMainWindow& w, int) { w.OnPictureUsage(); }},
    {kCmdMerge, [](CMainWindow& w, int) { w.OnMerge(); }},
    {kCmdSplit, [](CMainWindow& w, int) { w.OnSplit(); }},
    {kCmdExportKeys, [](CMainWindow& w, int) { w.OnExportKeys(); }},
    {kCmdExportValues, [](CMainWindow& w, int) { w.OnExportValues(); }},
    {kCmdImportValues, [](CMainWindow& w, int) { w.OnImportValues(); }},
    {kCmdAddControl, [](CMainWindow& w, int) { w.OnAddControl(); }},
    {kCmdDeleteControl, [](CMainWindow& w, int) { w.OnDeleteControl(); }},
    {kCmdReverse, [](CMainWindow& w, int) { w.OnReverse(); }},
    {kCmdTree, [](CMainWindow& w, int) { w.OnShowTree(); }},
    {kCmdExcelGenerate, [](CMainWindow& w, int) { w.OnExcelGenerate(); }},
    {kCmdExcelUpdate, [](CMainWindow& w, int) { w.OnExcelUpdate(); }},
    {kCmdExcelFilter, [](CMainWindow& w, int) { w.OnExcelFilter(); }},
    {kCmdExcelMerge, [](CMainWindow& w, int) { w.OnExcelMerge(); }},
    {kCmdExcelNormalize, [](CMainWindow& w, int) { w.OnExcelNormalize(); }},
    {kCmdExcelExport, [](CMainWindow& w, int) { w.OnExcelExport(); }},
    {kCmdExcelSplit, [](CMainWindow& w, int) { w.OnExcelSplit(); }},
    {kCmdExcelExportKeys, [](CMainWindow& w, int) { w.OnExcelExportKeys(); }},
    {kCmdExcelImportKeys, [](CMainWindow& w, int) { w.OnExcelImportKeys(); }},
    {kCmdExcelImportValues, [](CMainWindow& w, int) { w.OnExcelImportValues(); }},
    {kCmdExcelExportAll, [](CMainWindow& w, int) { w.OnExcelExportAll(); }},
    {kCmdExcelCompare, [](CMainWindow& w, int) { w.OnExcelCompare(); }},
    {kCmdExcelCheck, [](CMainWindow& w, int) { w.OnExcelCheck(); }},
    {kCmdExcelConflicts, [](CMainWindow& w, int) { w.OnExcelConflicts(); }},
    {kCmdExcelMissing, [](CMainWindow& w, int) { w.OnExcelMissing(); }},
};

}  // namespace

// The front end is kept by reference and must outlive this object. The settings are moved in, so
// the body reads m_settings and not the emptied parameter.
CMainWindow::CMainWindow(CFrontEnd& frontEnd, CSettingsStore settings)
    : m_frontEnd(frontEnd), m_settings(std::move(settings)) {
    m_lstRememberedPaths = m_settings.ReadRememberedPaths();
    if (std::string szWhy; !m_settings.CheckSize(szWhy))
        m_frontEnd.ShowMessage(szWhy, "", EMessageIcon::Information, EMessageButtons::Ok);
    // Message boxes of the layers below (the loader's, for one) reach the user through us.
    SetMessageBoxHandler(
        [this](const std::string& szText, const std::string& szCaption, EMessageIcon icon,
               EMessageButtons buttons) { return m_frontEnd.ShowMessage(szText, szCaption, icon, buttons); });
}

CMainWindow::~CMainWindow() {
    // The worker writes to this object and may raise a message box, so it has to end before the
    // handler is removed and the members are destroyed. The valid() test is needed because waiting
    // on a future without shared state is undefined.
    if (m_pendingWork.valid()) m_pendingWork.wait();
    SetMessageBoxHandler(nullptr);
}

bool CMainWindow::HasCommand(int iCommandId) {
    for (const CCommandEntry& entry : kCommands)
        if (entry.iId == iCommandId) return true;
    return IsSingleCheckCommand(iCommandId);
}

// True means that the command was found and its method returned, not that it succeeded: a
// cancelled file choice also gives true.
bool CMainWindow::ExecuteCommand(int iCommandId) {
    for (const CCommandEntry& entry : kCommands) {
        if (entry.iId != iCommandId) continue;
        entry.run(*this, iCommandId);
        return true;
    }
    if (!IsSingleCheckCommand(iCommandId)) return false;
    OnSingleCheck(iCommandId);
    return true;
}

void CMainWindow::ClearRows() {
    m_lstRows.clear();
    m_frontEnd.ClearRows();
    // The file-name column belongs to the rows of a batch; every new list starts without it.
    if (m_bFileColumn) SetFileColumn(false);
}

// The front end gets the row first, because the move on the next line leaves it emptied.
void CMainWindow::AddRow(CResultRow row) {
    m_frontEnd.AddRow(row);
    m_lstRows.push_back(std::move(row));
}

void CMainWindow::AddRows(const std::vector<CResultRow>& rows, const std::string& szFile) {
    // Each row is taken by value, so writing the file name into it leaves the caller's list
    // unchanged.
    for (CResultRow row : rows) {
        if (m_bFileColumn) row.szFile = szFile;
        AddRow(std::move(row));
    }
}

void CMainWindow::SetFileColumn(bool bShown) {
    m_bFileColumn = bShown;
    m_frontEnd.SetFileColumn(bShown);
}

void CMainWindow::SetPathText(const std::string& szText) {
    m_szPathText = szText;
    m_frontEnd.SetPathText(szText);
}

void CMainWindow::Message(const char* szTextUtf8, const char* szCaptionUtf8, EMessageIcon icon) {
    m_frontEnd.ShowMessage(GbkText(szTextUtf8), GbkText(szCaptionUtf8), icon, EMessageButtons::Ok);
}

void CMainWindow::WaitForPendingWork() {
    if (!m_pendingWork.valid()) return;
    // The front end waits, so that a window stays responsive (and a worker's question can
    // still be answered) while a load or a cancelled run finishes.
    if (m_pendingWork.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        m_frontEnd.WaitBusy(m_pendingWork);
    // Returns at once when the work is done, and still holds the caller back if a front end's
    // WaitBusy came back early.
    m_pendingWork.wait();
}

// The window keeps ownership. The pointer is dangling after the next StartLoading or a cancelled
// OnChooseFile, both of which reset the context.
CCheckContext* CMainWindow::GetContext() {
    WaitForPendingWork();
    return m_pContext.get();
}

std::string CMainWindow::DetailTextOfRow(int iRow) const {
    // With three rows, indexes 0 to 2 pass; -1 and 3 give an empty text before m_lstRows is
    // indexed.
    if (iRow < 0 || iRow >= static_cast<int>(m_lstRows.size()) || m_lstRows[iRow].szRemark.empty()) return {};
    return DetailBoxText(m_lstRows[iRow], m_bFileColumn);
}

// An override replaces the settings entirely; the two are not merged. Otherwise an item is
// selected when its key names a known setting whose value is not 0, and an item without a key is
// never selected from the settings.
CCheckOptions CMainWindow::ReadCheckOptions() const {
    if (m_checkOptionsOverride) return *m_checkOptionsOverride;
    CCheckOptions options;
    for (const CCheckItemInfo& info : CheckItems()) {
        if (!info.szSettingKey) continue;
        const std::optional<ESetting> setting = FindSetting(kCheckSection, info.szSettingKey);
        if (setting && m_settings.ReadInt(*setting) != 0) options.setItems.insert(info.iItem);
    }
    return options;
}

CLimits CMainWindow::ReadLimits() const {
    CLimits limits;
    limits.iMaxWin = m_settings.ReadInt(ESetting::MaxWin);
    limits.iMaxCtrl = m_settings.ReadInt(ESetting::MaxCtrl);
    limits.iMaxBmps = m_settings.ReadInt(ESetting::MaxBmps);
    limits.iMaxFileNameCfg = m_settings.ReadInt(ESetting::MaxFilenameCfg);
    return limits;
}

std::shared_future<void> CMainWindow::StartLoading() {
    // An earlier worker could otherwise assign its context after the reset below and race with the
    // new one.
    WaitForPendingWork();
    m_pContext.reset();
    // The worker gets its own copies, so a later change to the path members cannot reach a load
    // already running.
    const std::string szPath = m_szCurrentPath, szReference = m_szReferencePath;
    m_pendingWork = std::async(std::launch::async, [this, szPath, szReference] {
                        m_pContext = std::make_unique<CCheckContext>(szPath, szReference);
                    }).share();
    // The member and the returned copy share one state, so the caller and WaitForPendingWork can
    // both wait for the same load.
    return m_pendingWork;
}

std::string CMainWindow::AskForReference() {
    CFileDialogRequest request;
    request.szTitle = GbkText("请选择当前配置文件对应的主配置文件!");
    request.szFilter = kCfgFilter;
    request.szInitialName = "1024x768.cfg";
    request.szOption = "--reference";
    std::vector<std::string> chosen = m_frontEnd.ChooseFiles(request);
    // Cancelling and picking a file that is not a main configuration file give the same empty
    // result, so the caller needs one test for both.
    if (chosen.empty() || !IsMainConfigFile(chosen.front())) return {};
    return chosen.front();
}

// Expects m_szCurrentPath to be set already. A main file serves as its own reference and no second
// dialog appears; another file with an accepted extension needs a main file from the user.
bool CMainWindow::AcceptChosenPath() {
    if (!HasConfigExtension(m_szCurrentPath)) {
        Message("不支持的文件类型!", "请正确选择文件!", EMessageIcon::Exclamation);
        return false;
    }
    if (IsMainConfigFile(m_szCurrentPath)) {
        m_szReferencePath = m_szCurrentPath;
        return true;
    }
    m_szReferencePath = AskForReference();
    if (m_szReferencePath.empty()) {
        Message("请正确选择参考配置文件!", "", EMessageIcon::Exclamation);
        return false;
    }
    return true;
}

void CMainWindow::OnChooseFile() {
    ClearRows();
    CFileDialogRequest request;
    request.szTitle = GbkText("请选择需要检查的配置文件!");
    request.szFilter = kCfgFilter;
    request.szInitialName = "*.cfg";
    request.szOption = "FILE";
    std::vector<std::string> chosen = m_frontEnd.ChooseFiles(request);
    if (chosen.empty()) {
        SetPathText("");
        m_szCurrentPath.clear();
        // A load from an earlier choice may still be running and would fill m_pContext again after
        // the reset.
        WaitForPendingWork();
        m_pContext.reset();
        return;
    }
    LoadChosenPath(chosen.front());
}

void CMainWindow::OnDropFiles(const std::vector<std::string>& lstPaths) {
    ClearRows();
    if (lstPaths.empty()) return;
    // Several files are refused as a whole, with the current path and context left as they were;
    // none of them is picked.
    if (lstPaths.size() > 1) {
        Message("请在“检查”菜单中选择“批量检查”!", "", EMessageIcon::None);
        return;
    }
    LoadChosenPath(lstPaths.front());
}

void CMainWindow::LoadChosenPath(const std::string& szPath) {
    m_szCurrentPath = szPath;
    SetPathText(m_szCurrentPath);
    // Lives until the function returns, so it spans the reference question as well as the wait for
    // the load.
    const CStartButtonGuard startButton(m_frontEnd);
    if (AcceptChosenPath()) m_frontEnd.WaitBusy(StartLoading());
}

// Replaces the whole remembered list in memory; nothing is loaded or written to the settings here.
void CMainWindow::OnPathEnter(const std::string& szText) {
    m_lstRememberedPaths = SplitPathList(szText);
}

void CMainWindow::OnClose() {
    WaitForPendingWork();
    // Stores the text last given to SetPathText, which OnPathEnter does not change.
    m_settings.WriteString(EStringSetting::CfgFilePath, m_szPathText);
}
