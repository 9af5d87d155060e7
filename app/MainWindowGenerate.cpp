// "生成EXCEL": a new translation workbook for the current main configuration file, its other
// languages taken from a base workbook.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "app/WorkbookQuestions.h"
#include "cfg/CfgFileKind.h"
#include "platform/ProgramText.h"
#include "workbook/GenerateWorkbook.h"
#include "workbook/WorkbookOutcome.h"

namespace {
// Kept as UTF-8 and converted where it is shown: the row for a configuration that did not load
// passes it through GbkText, while AddWorkbookOutcomeRows takes it as it stands.
constexpr const char* kGenerateItem = "生成EXCEL";
}  // namespace

// True means GetContext() gives a context whose IsOk() holds, which OnExcelGenerate relies on when
// it dereferences it. A context already in order is used without a question; otherwise one file is
// asked for, tested and loaded, and every way out with false has cleared the rows.
bool CMainWindow::EnsureMainFileLoaded() {
    CCheckContext* pContext = GetContext();
    if (pContext && pContext->IsOk()) return true;
    ClearRows();
    CFileDialogRequest request;
    request.szTitle = GbkText("请选择配置文件!");
    request.szFilter = "GUI Cfg Files(*.cfg)|*.cfg||";
    request.szInitialName = "*.cfg";
    request.szOption = "--cfg";
    const std::vector<std::string> chosen = m_frontEnd.ChooseFiles(request);
    // A cancelled choice also forgets the current file: path text, path and context go together.
    // The two refusals below only show the refused path and leave the context as it was.
    if (chosen.empty()) {
        SetPathText("");
        m_szCurrentPath.clear();
        m_pContext.reset();
        return false;
    }
    if (!HasConfigExtension(chosen.front())) {
        SetPathText(chosen.front());
        Message("不支持的文件类型!", "请正确选择文件!", EMessageIcon::Exclamation);
        return false;
    }
    if (!IsMainConfigFile(chosen.front())) {
        SetPathText(chosen.front());
        Message("请选择主配置文件!", "", EMessageIcon::Exclamation);
        return false;
    }
    LoadChosenPath(chosen.front());
    // Fetched again because the pointer taken at the top was null or not in order before the load.
    pContext = GetContext();
    if (pContext && pContext->IsOk()) return true;
    AddRow(
        MakeResultRow(kImageError, GbkText(kGenerateItem), "失败", GbkText("配置文件未初始化或初始化出错")));
    return false;
}

void CMainWindow::OnExcelGenerate() {
    if (!EnsureMainFileLoaded()) return;
    const std::string szBase =
        AskWorkbookFile("请选择基础EXCEL文件!", "--base", "*.xls", false, kWorkbookFilterXlsFirst);
    if (szBase.empty()) return;
    const std::string szNew = AskWorkbookFile("", "--out", "AfterUpdate", true, kWorkbookFilterXlsxFirst);
    if (szNew.empty()) return;
    // Tested before the rows are cleared and any work starts, so this refusal leaves the base
    // workbook untouched.
    if (szNew == szBase) {
        Message("新文件不能覆盖原已存在文件，请重新开始!", "", EMessageIcon::Exclamation);
        return;
    }
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    CCheckContext& context = *GetContext();
    CGenerateRequest request;
    // The request only points into the context, so the context has to stay in place until
    // RunWorkbookWork has returned the outcome.
    request.pFile = &context.File();
    request.pReference = &context.Reference();
    request.szBasePath = szBase;
    request.szNewPath = szNew;
    request.iSheetIndex = m_settings.ReadInt(ESetting::DefaultSheetIndex);
    request.iReleaseColour = RgbOfSettingColour(m_settings.ReadInt(ESetting::ReleaseColor));
    const CWorkbookOutcome outcome =
        RunWorkbookWork("正在生成EXCEL文件，请稍后……",
                        [&request](CProgressState& progress) { return GenerateWorkbook(request, progress); });
    AddWorkbookOutcomeRows(kGenerateItem, outcome, szNew);
    m_frontEnd.SetBusy(false);
}
