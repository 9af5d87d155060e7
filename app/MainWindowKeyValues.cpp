// The key and value transfer commands of the main window: export keys, export values and
// import values. Each ends with one result row.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/WriteError.h"
#include "tools/KeyValueExport.h"
#include "tools/KeyValueRows.h"
#include "tools/ValueImport.h"

namespace {

ECaptionLanguage AskCaptionLanguage(CFrontEnd& frontEnd, const char* szQuestionUtf8) {
    const EMessageAnswer answer =
        frontEnd.ShowMessage(GbkText(szQuestionUtf8), "", EMessageIcon::Question, EMessageButtons::YesNo);
    return answer == EMessageAnswer::Yes ? ECaptionLanguage::English : ECaptionLanguage::Chinese;
}

CFileDialogRequest SaveRequest(const char* szTitleUtf8, const char* szFilter, const char* szInitialName) {
    CFileDialogRequest request;
    request.szTitle = szTitleUtf8[0] ? GbkText(szTitleUtf8) : std::string();
    request.szFilter = szFilter;
    request.szInitialName = szInitialName;
    request.bMustExist = false;
    request.bSave = true;
    request.szOption = "--out";
    return request;
}

// Asks where to save and writes the composed text there: the outcome, and the path written.
template <typename Compose>
int ExportToChosenFile(CFrontEnd& frontEnd, const CFileDialogRequest& request, Compose compose,
                       std::string& szWritten) {
    const std::vector<std::string> chosen = frontEnd.ChooseFiles(request);
    if (chosen.empty()) return kKeyValueCancelled;
    if (!WriteExportFile(chosen.front(), compose())) return kKeyValueFailed;
    szWritten = chosen.front();
    return kKeyValueDone;
}

// Why an export file was not written, when the cause is one the user can act on: a full disk,
// a folder without write permission, a read-only file.
std::string ExportFailureRemark(int iOutcome) {
    const std::string szCause = LastWriteErrorRemark();
    return iOutcome == kKeyValueFailed && !szCause.empty() ? GbkText("无法写入文件") + szCause
                                                           : std::string();
}

// Asks for the language and the import file and writes its values into the configuration
// file; gives the row of the outcome and, when a file was written, its path in szWritten.
CResultRow ImportValues(CFrontEnd& frontEnd, const CCheckContext* pContext, std::string& szWritten) {
    auto failed = [](const char* szRemarkUtf8) {
        return MakeKeyValueRow(EKeyValueOperation::ImportValues, kKeyValueFailed, GbkText(szRemarkUtf8));
    };
    if (!pContext || !pContext->IsOk())
        return MakeResultRow(kImageUnknown, GbkText("导入Value值"), "不明",
                             GbkText("配置文件未初始化或初始化出错"));
    // A language file's controls have no names to build keys from, and its value lines are no
    // key lines: its values come from the workbook, and captions are imported into main files.
    if (!pContext->IsMainFile()) return failed("多语言配置文件没有控件名称，Value值只能导入到主配置文件!");

    const ECaptionLanguage language = AskCaptionLanguage(frontEnd, kAskImportEnglish);
    CFileDialogRequest request;
    request.szTitle = GbkText("请选择保存即将导入Value值的文件!");
    request.szFilter = "GUI Cfg Files(*.txt)|*.txt||";
    request.szInitialName = "cfg_import_file.txt";
    request.szOption = "--from";
    const std::vector<std::string> chosen = frontEnd.ChooseFiles(request);
    if (chosen.empty()) return MakeKeyValueRow(EKeyValueOperation::ImportValues, kKeyValueCancelled);

    const CCfgFile importFile(chosen.front(), kCaptionChinese);
    if (!importFile.IsLoaded()) return failed("导入文件无法读取或不是合法的配置文件");
    const CValueImportPlan plan = PlanValueImport(importFile, pContext->File(), language);
    const std::string szTarget =
        language == ECaptionLanguage::English ? pContext->GetReferencePath() : pContext->GetPath();
    if (!ApplyValueImport(plan, szTarget))
        return MakeKeyValueRow(EKeyValueOperation::ImportValues, kKeyValueFailed,
                               GbkText("写入配置文件失败") + LastWriteErrorRemark());
    szWritten = szTarget;
    std::string szRemark;
    if (plan.iSkipped > 0)
        szRemark = GbkText("有") + std::to_string(plan.iSkipped) +
                   GbkText("个Value值没有对应的控件或无法写入，未导入");
    return MakeKeyValueRow(EKeyValueOperation::ImportValues, kKeyValueDone, szRemark);
}

}  // namespace

void CMainWindow::OnExportKeys() {
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    if (!HasUsableContext("导出KEY值")) return;
    CCheckContext* pContext = GetContext();
    m_frontEnd.SetBusy(true);
    std::string szWritten;
    const int iOutcome = ExportToChosenFile(
        m_frontEnd, SaveRequest("", "Key Files(*.txt)|*.txt||", "*.txt"),
        [&] { return ComposeKeyFile(pContext->Reference()); }, szWritten);
    AddRow(MakeKeyValueRow(EKeyValueOperation::ExportKeys, iOutcome, ExportFailureRemark(iOutcome)));
    if (!szWritten.empty() && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
        m_frontEnd.OpenFolder(FolderOf(szWritten));
    m_frontEnd.SetBusy(false);
}

void CMainWindow::OnExportValues() {
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    if (!HasUsableContext("导出Value值")) return;
    CCheckContext* pContext = GetContext();
    m_frontEnd.SetBusy(true);
    const ECaptionLanguage language = AskCaptionLanguage(m_frontEnd, kAskExportEnglish);
    const CCfgFile& source = language == ECaptionLanguage::English ? pContext->Reference() : pContext->File();
    std::string szWritten;
    const int iOutcome = ExportToChosenFile(
        m_frontEnd, SaveRequest("请选择保存Value值的文件!", "Value Files(*.cfg)|*.cfg||", "*.cfg"),
        [&] { return ComposeValueFile(source); }, szWritten);
    AddRow(MakeKeyValueRow(EKeyValueOperation::ExportValues, iOutcome, ExportFailureRemark(iOutcome)));
    if (!szWritten.empty() && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
        m_frontEnd.OpenFolder(FolderOf(szWritten));
    m_frontEnd.SetBusy(false);
}

void CMainWindow::OnImportValues() {
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    std::string szWritten;
    AddRow(ImportValues(m_frontEnd, GetContext(), szWritten));
    if (!szWritten.empty()) {
        if (m_settings.ReadInt(ESetting::AutoOpenFolder) == 1) m_frontEnd.OpenFolder(FolderOf(szWritten));
        ReloadCurrentFile();
    }
    m_frontEnd.SetBusy(false);
}
