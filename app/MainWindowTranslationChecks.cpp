// "检查EXCEL", "检查冲突" and "检查遗漏": checks of a translation workbook's translations, one row
// per finding. With "allowmodify" the cells found are marked; the marked workbook is saved in
// place when "autosaved" says so, else after asking.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "app/WorkbookQuestions.h"
#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "workbook/ConflictCheck.h"
#include "workbook/MissingCheck.h"
#include "workbook/SheetLayout.h"
#include "workbook/StringChecks.h"
#include "workbook/UpdateTranslations.h"

// Holds what differs between the three checks, so that RunTranslationCheck and
// AddTranslationCheckRows serve them all without asking which one is running. The tables below
// fill it by position: a field added or moved here must be added or moved in each of them. Texts
// are UTF-8 and converted when shown; those noted as nullptr must be tested first.
struct CTranslationCheckCommand {
    const char* szItem;          // the command's own rows
    const char* szFindingItem;   // the rows of its findings
    const char* szNoFileRemark;  // the row of a cancelled file choice; nullptr: none
    const char* szAllItem;       // the language list's last item, for every language; nullptr: none
    const char* szProgressText;
    // Names the setting, not the colour: the value is read when the command runs, so a changed
    // setting counts at the next run.
    ESetting markColour;
    bool bEnglishFromHeader;  // the English column is found in the header, not taken from "englishcolumn"
    // Said on the "完成" row when the file was not saved but the rows have findings.
    const char* szUnsavedNote;
    // Called only once the workbook is open, its sheet was found and a language was chosen. It
    // fills the result, and its return value replaces the outcome of opening.
    CWorkbookOutcome (*run)(const CTranslationCheckRequest&, CTranslationCheckResult&, CProgressState&);
};

namespace {

// The one check that offers all languages at once and that needs an English column in the header.
const CTranslationCheckCommand kStringCheck = {
    "检查EXCEL", "检查EXCEL",         nullptr, "全部", "正在检查EXCEL，请稍后……", ESetting::LossColor, true,
    nullptr,     CheckWorkbookStrings};
// The one check with a row for a cancelled file choice and with a note for an unsaved file. Its
// own rows and its findings also carry different item names.
const CTranslationCheckCommand kConflictCheck = {"检查冲突",
                                                 "翻译冲突",
                                                 "未选择需要检查的文件",
                                                 nullptr,
                                                 "正在检查翻译不一致的问题，请稍后……",
                                                 ESetting::ConflictColor,
                                                 false,
                                                 "行号为按C列排序后的行号",
                                                 CheckConflicts};
// Marks with the same colour setting as the string check, but does not require an English header.
const CTranslationCheckCommand kMissingCheck = {"未翻译",
                                                "未翻译",
                                                nullptr,
                                                nullptr,
                                                "正在检查遗漏的翻译，请稍后……",
                                                ESetting::LossColor,
                                                false,
                                                nullptr,
                                                CheckMissingTranslations};

// Why the opened workbook cannot be checked; nullptr when it can.
const char* WhyNotCheckable(const CWorksheet* pSheet, const CTranslationCheckCommand& command) {
    // Has to come first, since the header search below dereferences the sheet. The texts returned
    // are literals in UTF-8, so the caller can keep the pointer and convert it later.
    if (!pSheet) return "EXCEL文件中没有设置的默认工作表";
    if (command.bEnglishFromHeader && FindStringCheckEnglishColumn(*pSheet) < 0)
        return "EXCEL表中未找到英文列,故无法检查!";
    return nullptr;
}

}  // namespace

void CMainWindow::OnExcelCheck() {
    RunTranslationCheck(kStringCheck);
}
void CMainWindow::OnExcelConflicts() {
    RunTranslationCheck(kConflictCheck);
}
void CMainWindow::OnExcelMissing() {
    RunTranslationCheck(kMissingCheck);
}

// Works in two steps with a question between them: the workbook is opened, then the language is
// asked for from the columns of its sheet, then the check runs on the same open book. Each step
// goes on only while the outcome is Done, and AddTranslationCheckRows turns the last outcome into
// rows.
void CMainWindow::RunTranslationCheck(const CTranslationCheckCommand& command) {
    ClearRows();
    const std::string szPath =
        AskWorkbookFile("请选择需要检查的EXCEL文件!", "WB", "*.xls", false, kWorkbookFilterXlsFirst);
    // Returns before the guard and the busy state are set, so there is nothing to undo. Only a
    // command with szNoFileRemark leaves a row.
    if (szPath.empty()) {
        if (command.szNoFileRemark)
            AddRow(
                MakeResultRow(kImageError, GbkText(command.szItem), "失败", GbkText(command.szNoFileRemark)));
        return;
    }
    const CStartButtonGuard startButton(m_frontEnd);
    m_frontEnd.SetBusy(true);
    CWorkbook book;
    CTranslationCheckRequest request;
    // The request points to the local book, which is opened only later, by the work below; the
    // check must therefore not run before that succeeded.
    request.pBook = &book;
    request.iSheetIndex = m_settings.ReadInt(ESetting::DefaultSheetIndex);
    request.iEnglishColumn = m_settings.ReadInt(ESetting::EnglishColumn);
    request.bMark = m_settings.ReadInt(ESetting::AllowModify) == 1;
    request.iMarkColour = RgbOfSettingColour(m_settings.ReadInt(command.markColour));
    CTranslationCheckResult result;
    CWorkbookOutcome outcome = RunWorkbookWork("正在打开EXCEL文件，请稍后……", [&](CProgressState&) {
        CWorkbookOutcome opened;
        if (CExcelResult read = book.Open(szPath); !read) {
            opened.status = EWorkbookStatus::Failed;
            opened.szMessage = GbkText("无法打开EXCEL文件:") + Utf8ToGbk(read.szMessage);
        }
        opened.NoteWarnings(book, szPath);
        return opened;
    });
    // Added now because the check's outcome will overwrite this one, and the warnings of opening
    // would be lost with it.
    if (outcome.status == EWorkbookStatus::Done) AddWorkbookWarningRows(command.szItem, outcome.lstWarnings);
    bool bLanguageChosen = false;
    if (outcome.status == EWorkbookStatus::Done) {
        const CWorksheet* pSheet = book.GetWorksheet(request.iSheetIndex);
        if (const char* szWhyNot = WhyNotCheckable(pSheet, command)) {
            // Stopped carries the reason to AddTranslationCheckRows, which shows it as a message
            // and as a row, just as for a failure.
            outcome.status = EWorkbookStatus::Stopped;
            outcome.szMessage = GbkText(szWhyNot);
        } else {
            std::vector<std::string> lstNames;
            for (const CLanguageColumn& language : LanguageColumnsOf(*pSheet))
                lstNames.push_back(language.szName);
            const int iChosen =
                AskLanguage(LanguageChoiceItems(lstNames, false, command.szAllItem), command.szItem);
            bLanguageChosen = iChosen >= 0;
            // The item after the last language stands for all of them: with 3 languages, 0 to 2
            // choose one and 3 gives kAllLanguages. A negative answer is copied too but never
            // used, as the check is then not run.
            request.iLanguage = iChosen == static_cast<int>(lstNames.size()) ? kAllLanguages : iChosen;
            if (bLanguageChosen)
                outcome = RunWorkbookWork(command.szProgressText, [&](CProgressState& progress) {
                    return command.run(request, result, progress);
                });
        }
    }
    // A language not chosen has had its message and row.
    if (outcome.status != EWorkbookStatus::Done || bLanguageChosen)
        AddTranslationCheckRows(command, outcome, result, book, szPath);
    m_frontEnd.SetBusy(false);
}

// Adds the findings first, then saves the marked workbook, then adds the closing row, so a failed
// save still leaves the findings on view. The outcome is taken by value because the save may
// change it. For a cancelled or failed check neither findings nor a save follow, and marks already
// set stay in memory.
void CMainWindow::AddTranslationCheckRows(const CTranslationCheckCommand& command, CWorkbookOutcome outcome,
                                          CTranslationCheckResult& result, CWorkbook& book,
                                          const std::string& szPath) {
    const std::string& szItem = GbkText(command.szItem);
    bool bSaved = false;
    if (outcome.status == EWorkbookStatus::Done) {
        // A check can find millions: it kept the first ones (each row is the one finding row with
        // its text moved in), and one last row counts the others.
        const CResultRow findingRow = MakeResultRow(kImageError, GbkText(command.szFindingItem), "失败");
        for (std::string& szFinding : result.lstFindings) {
            CResultRow row = findingRow;
            // Moving out the text empties the string but keeps the element, so lstFindings.empty()
            // below still tells whether there were findings.
            row.szRemark = std::move(szFinding);
            AddRow(std::move(row));
        }
        if (result.cap.LeftOut() > 0) AddRow(LeftOutRow(findingRow.szItem, result.cap));
        // Without a changed cell there is nothing to save and no question is asked.
        if (result.bChanged) {
            bSaved =
                SaveChangedWorkbook(book, m_settings.ReadInt(ESetting::AutoSaved) != 1, outcome.szMessage);
            // A message means the save failed and leads to the failure case below; no message
            // means the user declined, and the check still counts as done.
            if (!bSaved && !outcome.szMessage.empty()) outcome.status = EWorkbookStatus::Failed;
        }
    }
    switch (outcome.status) {
        case EWorkbookStatus::Done: {
            std::string szRemark = bSaved            ? Utf8ToGbk(szPath)
                                   : result.bChanged ? GbkText("未保存，文件未改变")
                                                     : "";
            // The note is joined with "，" only if the remark has text already. A conflict check
            // with findings whose marked workbook was not saved gives "未保存，文件未改变，行号为按C列排序后的行号";
            // with no cell changed it gives the part after the comma alone.
            if (!bSaved && command.szUnsavedNote && !result.lstFindings.empty())
                szRemark += (szRemark.empty() ? "" : GbkText("，")) + GbkText(command.szUnsavedNote);
            AddRow(MakeResultRow(kImageCorrect, szItem, "完成", szRemark));
            if (m_settings.ReadInt(ESetting::AutoOpenFolder) == 1) m_frontEnd.OpenFolder(FolderOf(szPath));
            break;
        }
        case EWorkbookStatus::Cancelled:
            AddRow(MakeResultRow(kImageError, szItem, "取消"));
            break;
        case EWorkbookStatus::Stopped:
        case EWorkbookStatus::Failed:
            // Shown unconverted, so each place that sets szMessage has to convert it first, as
            // RunTranslationCheck does with GbkText and Utf8ToGbk.
            m_frontEnd.ShowMessage(outcome.szMessage, "", EMessageIcon::Exclamation, EMessageButtons::Ok);
            AddRow(MakeResultRow(kImageError, szItem, "失败", outcome.szMessage));
            break;
    }
}
