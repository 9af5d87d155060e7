// "导出KEY值" and "导入KEY值" of the EXCEL menu: a workbook's key column to a key file, and a
// main configuration file's window and control names into a workbook's key column.

#include "app/ImportSource.h"
#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "app/WorkbookQuestions.h"
#include "cfg/CfgFileKind.h"
#include "excel/Workbook.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "workbook/ConfigColumnImport.h"
#include "workbook/KeyFileExport.h"
#include "workbook/WorkbookOutcome.h"

namespace {

// A name typed without ".txt" or ".cfg" (exactly, letter case counts) gets ".txt", the first filter's.
std::string WithKeyFileExtension(const std::string& szPath) {
    // "keys" becomes "keys.txt" and "keys.cfg" stays, but "keys.TXT" becomes "keys.TXT.txt".
    return szPath.ends_with(".txt") || szPath.ends_with(".cfg") ? szPath : szPath + ".txt";
}

}  // namespace

// Both questions come before the start button guard and ClearRows, so cancelling either one leaves
// the window's rows as they were. After that the export runs through RunWorkbookWork and ends with
// one row, whatever its status.
void CMainWindow::OnExcelExportKeys() {
    const std::string szWorkbook =
        AskWorkbookFile("请选择需要导出Key值的EXCEL文件!", "WB", "*.xls", false, kWorkbookFilterXlsFirst);
    if (szWorkbook.empty()) return;
    CFileDialogRequest save;
    save.szTitle = GbkText("请选择保存Key值的文件!");
    save.szFilter = GbkText("文本文件(*.txt)|*.txt|配置文件(*.cfg)|*.cfg||");
    save.szInitialName = "KeyFile";
    save.bMustExist = false;
    save.bSave = true;
    save.szOption = "--out";
    const std::vector<std::string> chosen = m_frontEnd.ChooseFiles(save);
    if (chosen.empty()) return;

    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    CKeyFileRequest request;
    request.szWorkbookPath = szWorkbook;
    // The extension is settled here once; the row and the folder to open both use this final path,
    // not the one chosen in the dialog.
    request.szOutputPath = WithKeyFileExtension(chosen.front());
    request.iSheetIndex = m_settings.ReadInt(ESetting::DefaultSheetIndex);
    const CWorkbookOutcome outcome =
        RunWorkbookWork("正在导出Key值，请稍后……",
                        [&request](CProgressState& progress) { return ExportKeyFile(request, progress); });
    AddTransferRow(outcome.status == EWorkbookStatus::Cancelled ? "导出key值" : "导出Key值", outcome,
                   Utf8ToGbk(request.szOutputPath));
    // Only a finished export opens the folder; a cancelled or failed one just has its row.
    if (outcome.status == EWorkbookStatus::Done && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
        m_frontEnd.OpenFolder(FolderOf(request.szOutputPath));
    m_frontEnd.SetBusy(false);
}

// Collects a workbook and a source of names, opens both, fills the column in memory and leaves the
// ending to EndWorkbookImport, which gets the outcome together with the book and its path. Until
// the inputs are opened, each refusal or cancel returns without touching the rows.
void CMainWindow::OnExcelImportKeys() {
    if (!IsWorkbookChangeAllowed()) return;
    const std::string szWorkbook =
        AskWorkbookFile("请选择需要导入Key值的EXCEL文件!", "WB", "*.xls", false, kWorkbookFilterXlsFirst);
    if (szWorkbook.empty()) return;
    // The names come from a main file: the current one's reference, else one loaded for this import.
    CImportSource source;
    // A loaded file that is not a main file is refused here; it does not fall through to the
    // question for another file. That question is asked only when there is no context in order.
    if (CCheckContext* pContext = GetContext(); pContext && pContext->IsOk()) {
        if (!pContext->IsMainFile()) return Message("请使用主配置文件!", "", EMessageIcon::Exclamation);
        source.pFile = &pContext->Reference();
    } else {
        source.szOwnPath = AskImportConfigFile("请选择包含要导入的Key值的配置文件!");
        if (source.szOwnPath.empty()) return;
        if (!IsMainConfigFile(source.szOwnPath))
            return Message("请使用主配置文件!", "", EMessageIcon::Exclamation);
        // Only a file loaded for this import needs a caption mode. In this branch pFile is not set
        // here; it is read further down, after OpenImportInputs has been given the source.
        source.iOwnCaptionMode = kCaptionEnglish;
    }

    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    CWorkbook book;
    const CWorkbookOutcome opened = OpenImportInputs(szWorkbook, book, source);
    // Failed gets its row here and Done goes on to the import; any other status ends without a row
    // from this method.
    if (opened.status == EWorkbookStatus::Failed) {
        AddTransferRow("导入Key值", opened, {});
    } else if (opened.status == EWorkbookStatus::Done) {
        CColumnImportRequest request;
        request.pSheet = book.GetWorksheet(m_settings.ReadInt(ESetting::DefaultSheetIndex));
        request.pFile = source.pFile;
        // The column is looked up in the opened sheet itself, so this has to follow the choice of
        // pSheet.
        request.iColumn = FindKeyImportColumn(*request.pSheet);
        request.eText = EImportedText::ControlNames;
        const CWorkbookOutcome outcome = RunWorkbookWork(
            "正在导入Key值,请稍后……",
            [&request](CProgressState& progress) { return ImportConfigColumn(request, progress); });
        EndWorkbookImport("导入Key值", outcome, book, szWorkbook);
    }
    m_frontEnd.SetBusy(false);
}
