// "导出翻译" and "分解翻译": one language of a workbook, or every one, as the device's language
// files, or as workbooks for translators holding only the strings still to translate.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "app/WorkbookQuestions.h"
#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "workbook/LanguageFilesExport.h"
#include "workbook/LanguageTables.h"
#include "workbook/SheetLayout.h"
#include "workbook/SplitTranslations.h"
#include "workbook/WorkbookOutcome.h"

namespace {

constexpr const char* kExportItem = "导出翻译";
constexpr const char* kSplitItem = "分解翻译";
// This entry follows the languages in the choice, so an index equal to the number of languages
// means all. With 5 languages, 0 to 4 pick one, 5 picks all, and a negative index means nothing
// was chosen.
constexpr const char* kChooseAll = "选择全部";

// The names of language columns, the items of the language choice.
std::vector<std::string> NamesOf(const std::vector<CLanguageColumn>& lstColumns) {
    // The order is kept, so an index into the names is also an index into the columns; both
    // commands rely on that.
    std::vector<std::string> lstNames;
    for (const CLanguageColumn& column : lstColumns) lstNames.push_back(column.szName);
    return lstNames;
}

}  // namespace

// The book belongs to the caller and stays open after this call. Done means that it is open and
// has the default worksheet; a file that does not open ends as Failed, a missing worksheet as
// Stopped.
CWorkbookOutcome CMainWindow::OpenWorkbookBehindProgress(const std::string& szPath, CWorkbook& book) {
    return RunWorkbookWork("正在打开EXCEL文件，请稍后……", [&](CProgressState&) {
        CWorkbookOutcome outcome;
        if (CExcelResult opened = book.Open(szPath); !opened)
            return outcome.End(EWorkbookStatus::Failed,
                               GbkText("无法打开EXCEL文件:") + Utf8ToGbk(opened.szMessage));
        // Noted before the worksheet test, so the warnings are in the outcome even when that test
        // stops the work.
        outcome.NoteWarnings(book, szPath);
        // The commands later dereference the worksheet of this same setting without a null test,
        // so this test must stay ahead of them.
        if (!book.GetWorksheet(m_settings.ReadInt(ESetting::DefaultSheetIndex)))
            outcome.End(EWorkbookStatus::Stopped, GbkText("EXCEL文件中没有设置的默认工作表"));
        return outcome;
    });
}

// The frame shared by both commands. The work is called only with an opened book, and since it is
// a function, its early returns still reach the end of the busy state. The book lives in this
// frame, so the work must not keep a pointer to it after returning.
void CMainWindow::RunOnChosenWorkbook(
    const char* szItemUtf8, const std::function<void(CWorkbook& book, const std::string& szPath)>& work) {
    const std::string szWorkbook =
        AskWorkbookFile("请选择需要导出的EXCEL文件!", "WB", "*.xls", false, kWorkbookFilterXlsFirst);
    // Cancelling here leaves the earlier rows in the list, because they are cleared only further
    // down.
    if (szWorkbook.empty()) return;
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    CWorkbook book;
    if (const CWorkbookOutcome opened = OpenWorkbookBehindProgress(szWorkbook, book);
        opened.status != EWorkbookStatus::Done) {
        AddTransferRow(szItemUtf8, opened, {});
    } else {
        // Warnings from opening come first in the list, ahead of the rows the work adds.
        AddWorkbookWarningRows(szItemUtf8, opened.lstWarnings);
        work(book, szWorkbook);
    }
    m_frontEnd.SetBusy(false);
}

void CMainWindow::OnExcelExport() {
    RunOnChosenWorkbook(kExportItem, [this](CWorkbook& book, const std::string&) {
        const std::vector<CLanguageColumn> lstColumns =
            LanguageColumnsOf(*book.GetWorksheet(m_settings.ReadInt(ESetting::DefaultSheetIndex)));
        const std::vector<std::string> lstLanguages = NamesOf(lstColumns);
        CLanguageFilesRequest request;
        request.pBook = &book;
        request.iSheetIndex = m_settings.ReadInt(ESetting::DefaultSheetIndex);
        std::string szCaption = "正在导出翻译，请稍后……";
        const int iChosen = AskLanguage(LanguageChoiceItems(lstLanguages, false, kChooseAll), kExportItem);
        // For all languages only the folder is filled in. The column is set only for a single
        // language, and further down that decides between the file path and the folder.
        if (iChosen == static_cast<int>(lstLanguages.size())) {
            request.szFolder =
                m_frontEnd.ChooseFolder(GbkText("请选择保存所有导出的配置文件的文件夹"), "--out");
        } else if (iChosen >= 0) {
            CFileDialogRequest save;
            save.szFilter = GbkText("配置文件(*.cfg)|*.cfg||");
            // The third language, index 2, is proposed as "gui_value2.cfg". The file is a new one,
            // so it need not exist.
            save.szInitialName = "gui_value" + std::to_string(iChosen) + ".cfg";
            save.bMustExist = false;
            save.bSave = true;
            save.szOption = "--out";
            const std::vector<std::string> chosen = m_frontEnd.ChooseFiles(save);
            if (!chosen.empty()) {
                request.szFilePath = chosen.front();
                // A name such as "gui_value2" becomes "gui_value2.cfg", while one ending in ".txt"
                // is kept.
                if (!request.szFilePath.ends_with(".txt") && !request.szFilePath.ends_with(".cfg"))
                    request.szFilePath += ".cfg";
                request.iColumn = lstColumns[iChosen].iColumn;
                szCaption = "正在导出" + GbkToUtf8(lstLanguages[iChosen]) + "翻译,请稍后……";
            }
        }
        // Closing the language choice ends without a row; choosing a language but no destination
        // gives a "取消" row.
        if (iChosen < 0) return;
        if (request.szFolder.empty() && request.szFilePath.empty())
            return AddRow(MakeResultRow(kImageCorrect, GbkText(kExportItem), "取消"));
        // Kept outside the work because its notes are needed afterwards, while RunWorkbookWork
        // hands back only the outcome.
        CLanguageFilesOutcome result;
        const CWorkbookOutcome outcome = RunWorkbookWork(szCaption.c_str(), [&](CProgressState& progress) {
            result = ExportLanguageFiles(request, progress);
            return result.outcome;
        });
        const std::string& szWritten = request.iColumn ? request.szFilePath : request.szFolder;
        AddTransferRow(kExportItem, outcome, Utf8ToGbk(szWritten));
        AddLanguageFileNoteRows(kExportItem, result.lstNotes);
        // One language opens the folder that holds its file; all languages open the chosen folder
        // itself.
        if (outcome.status == EWorkbookStatus::Done && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
            m_frontEnd.OpenFolder(request.iColumn ? FolderOf(szWritten) : szWritten);
    });
}

void CMainWindow::OnExcelSplit() {
    RunOnChosenWorkbook(kSplitItem, [this](CWorkbook& book, const std::string&) {
        CSplitTranslationsRequest request;
        request.pSource = &book;
        request.iSheetIndex = m_settings.ReadInt(ESetting::DefaultSheetIndex);
        request.iReleaseColour = RgbOfSettingColour(m_settings.ReadInt(ESetting::ReleaseColor));
        const std::vector<std::string> lstHeader = ReadHeaderRow(*book.GetWorksheet(request.iSheetIndex));
        // Both columns are filled through references, and a negative value means not found. Either
        // one missing ends the command with a failed row before any language is asked for.
        FindSplitColumns(lstHeader, request.iEnglishColumn, request.iChineseColumn);
        if (request.iEnglishColumn < 0 || request.iChineseColumn < 0)
            return AddRow(MakeResultRow(kImageError, GbkText(kSplitItem), "失败",
                                        GbkText("EXCEL表中未找到英文列,故无法导出!")));
        const std::vector<CLanguageColumn> lstColumns =
            LanguageColumnsOf(*book.GetWorksheet(request.iSheetIndex));
        const std::vector<std::string> lstLanguages = NamesOf(lstColumns);
        // A language without an English name is named by its Chinese name (all) or "Other" (one).
        auto englishName = [&](std::size_t k, const std::string& szFallback) {
            const std::string szName = EnglishLanguageName(lstLanguages[k]);
            return szName.empty() ? szFallback : szName;
        };
        const int iChosen = AskLanguage(LanguageChoiceItems(lstLanguages, false, kChooseAll), kSplitItem);
        if (iChosen < 0) return;
        const bool bAll = iChosen == static_cast<int>(lstLanguages.size());
        std::string szCaption = "正在分解EXCEL文件，请稍后……";
        if (bAll) {
            const std::string szFolder =
                m_frontEnd.ChooseFolder(GbkText("请选择保存所有生成的EXCEL的文件夹"), "--out");
            // With no folder chosen the loop does not run, so the list stays empty and the command
            // ends as cancelled below.
            for (std::size_t k = 0; !szFolder.empty() && k < lstColumns.size(); ++k) {
                const int c = lstColumns[k].iColumn;
                // The English and Chinese columns are the source texts of the split, so they get
                // no workbook of their own.
                if (c == request.iEnglishColumn || c == request.iChineseColumn) continue;
                // Column 5 with the English name "French" gives "3_French.xlsx". The fallback name
                // is converted to UTF-8 because the language names are GBK and the path is not.
                const std::string szName =
                    std::to_string(c - 2) + "_" + englishName(k, GbkToUtf8(lstLanguages[k])) + ".xlsx";
                request.lstWorkbooks.push_back({c, JoinPath(szFolder, szName)});
            }
        } else {
            // A single language is numbered by its index in the choice, so index 3 gives
            // "3_French", or "3_Other" without an English name.
            const std::string szProposed = std::to_string(iChosen) + "_" + englishName(iChosen, "Other");
            const std::string szPath =
                AskWorkbookFile("", "--out", szProposed.c_str(), true, kWorkbookFilterXlsFirst);
            if (!szPath.empty()) request.lstWorkbooks.push_back({lstColumns[iChosen].iColumn, szPath});
            szCaption = "正在导出" + GbkToUtf8(lstLanguages[iChosen]) + "的翻译EXCEL,请稍后……";
        }
        // An empty list stands for a cancelled folder or file dialog, and also for a workbook with
        // no language besides the two source columns.
        if (request.lstWorkbooks.empty())
            return AddRow(MakeResultRow(kImageCorrect, GbkText(kSplitItem), "取消"));
        const CWorkbookOutcome outcome = RunWorkbookWork(
            szCaption.c_str(),
            [&request](CProgressState& progress) { return SplitTranslations(request, progress); });
        // The list is not empty here, so back() is valid. With all languages every file lies in
        // the chosen folder, so the last path is enough to find it.
        const std::string szWritten = request.lstWorkbooks.back().szPath;
        AddTransferRow(kSplitItem, outcome, Utf8ToGbk(bAll ? FolderOf(szWritten) : szWritten));
        if (outcome.status == EWorkbookStatus::Done && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
            m_frontEnd.OpenFolder(FolderOf(szWritten));
    });
}
