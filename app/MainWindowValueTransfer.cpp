// The two commands without a menu item that move values between configuration files and a
// workbook: a configuration file's values into one language column, and every language column
// out as the device's language files.

#include "app/ImportSource.h"
#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "app/WorkbookQuestions.h"
#include "cfg/CfgFileKind.h"
#include "excel/Workbook.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "workbook/ConfigColumnImport.h"
#include "workbook/LanguageFilesExport.h"
#include "workbook/SheetLayout.h"
#include "workbook/WorkbookOutcome.h"

namespace {

constexpr const char* kImportValuesItem = "导入单列";
constexpr const char* kExportAllItem = "全部导出";

// The remark of a row about one line of an exported language file.
std::string NoteRemark(const CLanguageFileNote& note) {
    const std::string szWhere = note.szFileName + GbkText(" 行号:") + std::to_string(note.iRow) + " ";
    switch (note.eKind) {
        case CLanguageFileNote::Unrepresentable:
            return szWhere + GbkText("有代码页") + std::to_string(note.iCodePage) +
                   GbkText("无法表示的字符，已写为?");
        case CLanguageFileNote::ReadAsWindowName:
            return szWhere + GbkText("转换后以“[”开头，会被读作窗口名");
        // This note concerns a whole file, so it leaves the switch and gets a remark without the
        // row number, ending in the write error instead.
        case CLanguageFileNote::NotWritten:
            break;
    }
    return GbkText("无法写入文件") + note.szFileName + WriteErrorRemark(note.eWriteError);
}

}  // namespace

// Everything is asked first: the permission, the workbook, then the source of the values. The
// usable current file is the source if there is one; otherwise the user picks a configuration
// file. The workbook is changed in memory, and EndWorkbookImport decides whether it is saved.
void CMainWindow::OnExcelImportValues() {
    if (!IsWorkbookChangeAllowed()) return;
    const std::string szWorkbook =
        AskWorkbookFile("请选择需要导入Value值的EXCEL文件!", "WB", "*.xls", false, kWorkbookFilterXlsFirst);
    if (szWorkbook.empty()) return;
    // A main file's English or Chinese captions, or a language file's values in its own code page.
    auto askEnglish = [this] {
        return m_frontEnd.ShowMessage(GbkText(kAskImportEnglishValues), "", EMessageIcon::Question,
                                      EMessageButtons::YesNo) == EMessageAnswer::Yes;
    };
    CImportSource source;
    if (CCheckContext* pContext = GetContext(); pContext && pContext->IsOk()) {
        if (!pContext->IsMainFile()) {
            // Borrowed from the current context, which keeps ownership; szOwnPath stays empty, and
            // that tells OpenImportInputs to load nothing.
            source.pFile = &pContext->File();
            source.iCodePage = DisplayCodePageOf(*pContext);
        } else {
            // For a loaded main file, Yes takes the values from the reference model and No from
            // the file itself.
            source.pFile = askEnglish() ? &pContext->Reference() : &pContext->File();
        }
    } else {
        // Only the path and the way to read it are settled here. OpenImportInputs loads the file
        // later, behind the progress dialog, and sets pFile then.
        source.szOwnPath = AskImportConfigFile("请选择包含需要导入的Value值的配置文件!");
        if (source.szOwnPath.empty()) return;
        if (IsMainConfigFile(source.szOwnPath)) {
            // A main file picked here has no second model to choose from, so the answer selects
            // the caption mode it is loaded with.
            source.iOwnCaptionMode = askEnglish() ? kCaptionEnglish : kCaptionChinese;
        } else {
            source.iOwnCaptionMode = kCaptionChinese;
            source.iCodePage = DisplayCodePageOfLanguageFile(source.szOwnPath);
        }
    }

    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    CWorkbook book;
    const CWorkbookOutcome opened = OpenImportInputs(szWorkbook, book, source);
    // Fetched again on this thread with the same setting that OpenImportInputs checked. The
    // pointer is used only in the Done branch, where that check has proved the sheet exists.
    CWorksheet* pSheet = book.GetWorksheet(m_settings.ReadInt(ESetting::DefaultSheetIndex));
    // A Stopped outcome, a configuration file that did not load, matches neither branch:
    // OpenImportInputs has already shown its message and no row is added.
    if (opened.status == EWorkbookStatus::Failed) {
        AddTransferRow(kImportValuesItem, opened, {});
    } else if (opened.status == EWorkbookStatus::Done) {
        const std::vector<std::string> lstItems =
            LanguageChoiceItems(ReadSheetLayout(*pSheet).m_lstLanguage, false, nullptr);
        // A refused choice skips the import and the question about saving; AskLanguage has added
        // the failure row by then.
        if (const int iChosen = AskLanguage(lstItems, kImportValuesItem); iChosen >= 0) {
            CColumnImportRequest request;
            request.pSheet = pSheet;
            request.pFile = source.pFile;
            // The index picked from lstItems is applied directly to the sheet's language columns,
            // so both lists must hold the same languages in the same order. An extra entry, such
            // as one for all languages, would have no column here.
            request.iColumn = LanguageColumnsOf(*pSheet)[iChosen].iColumn;
            request.eText = EImportedText::ControlValues;
            request.iCodePage = source.iCodePage;
            // The item is GBK, but RunWorkbookWork expects a UTF-8 caption and converts it as a
            // whole, so the name is turned into UTF-8 before it is joined.
            const std::string szCaption = "正在导入" + GbkToUtf8(lstItems[iChosen]) + ",请稍后……";
            const CWorkbookOutcome outcome = RunWorkbookWork(
                szCaption.c_str(),
                [&request](CProgressState& progress) { return ImportConfigColumn(request, progress); });
            // Called for every outcome of the import; it offers saving only after Done and
            // otherwise just reports.
            EndWorkbookImport(kImportValuesItem, outcome, book, szWorkbook);
        }
    }
    m_frontEnd.SetBusy(false);
}

void CMainWindow::AddLanguageFileNoteRows(const char* szItemUtf8,
                                          const std::vector<CLanguageFileNote>& lstNotes) {
    // Rows keep the order of the notes. Only a file that could not be written is an error; the
    // notes about single lines are warnings.
    for (const CLanguageFileNote& note : lstNotes)
        AddRow(MakeResultRow(
            note.eKind == CLanguageFileNote::NotWritten ? kImageError : kImageWarning, GbkText(szItemUtf8),
            note.eKind == CLanguageFileNote::NotWritten ? "失败" : "警告", NoteRemark(note)));
}

void CMainWindow::OnExcelExportAll() {
    const std::string szWorkbook =
        AskWorkbookFile("请选择需要导出的EXCEL文件!", "WB", "*.xls", false, kWorkbookFilterXlsFirst);
    if (szWorkbook.empty()) return;
    const std::string szFolder =
        m_frontEnd.ChooseFolder(GbkText("请选择保存所有导出的配置文件的文件夹"), "--out");
    // Cancelling the workbook question leaves the list alone, but cancelling the folder question
    // clears it and leaves one row saying so.
    if (szFolder.empty()) {
        ClearRows();
        return AddRow(MakeResultRow(kImageError, GbkText(kExportAllItem), "取消"));
    }

    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    CLanguageFilesRequest request;
    request.szWorkbookPath = szWorkbook;
    request.szFolder = szFolder;
    request.iSheetIndex = m_settings.ReadInt(ESetting::DefaultSheetIndex);
    // Kept outside the work because RunWorkbookWork hands back only the CWorkbookOutcome; the
    // notes reach this method through the captured reference. They may be read once
    // RunWorkbookWork has returned, since the work has ended by then.
    CLanguageFilesOutcome result;
    const CWorkbookOutcome outcome = RunWorkbookWork("正在导出翻译，请稍后……", [&](CProgressState& progress) {
        result = ExportLanguageFiles(request, progress);
        return result.outcome;
    });
    AddTransferRow(kExportAllItem, outcome, Utf8ToGbk(szFolder));
    // Listed whatever the status, so notes gathered before a cancel or a failure are shown too.
    AddLanguageFileNoteRows(kExportAllItem, result.lstNotes);
    // The folder is opened with the path as chosen; only the text in the row is converted to GBK.
    if (outcome.status == EWorkbookStatus::Done && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
        m_frontEnd.OpenFolder(szFolder);
    m_frontEnd.SetBusy(false);
}
