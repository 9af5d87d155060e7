// "更新EXCEL": the translations of one language, or of all, carried into a target workbook from
// a newer source workbook; the target is saved in place.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "app/WorkbookQuestions.h"
#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"
#include "workbook/SheetLayout.h"
#include "workbook/UpdateTranslations.h"
#include "workbook/WorkbookOutcome.h"

namespace {
constexpr const char* kUpdateItem = "更新EXCEL";
}  // namespace

void CMainWindow::OnExcelUpdate() {
    const std::string szTarget =
        AskWorkbookFile("请选择目标EXCEL文件!", "--target", "*.xls", false, kWorkbookFilterXlsFirst);
    if (szTarget.empty()) return;
    const std::string szSource =
        AskWorkbookFile("请选择源EXCEL文件!", "--source", "*.xls", false, kWorkbookFilterXlsFirst);
    if (szSource.empty()) return;
    if (szTarget == szSource) {
        Message("源文件和目标文件相同，请重新开始!", "", EMessageIcon::Exclamation);
        return;
    }
    // Both questions and the same-path check come before this point, so backing out of them leaves
    // the rows already listed untouched.
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    CWorkbook target;
    CUpdateRequest request;
    // The request only points at the workbook, so target has to outlive both pieces of work below;
    // it is opened by the first and updated by the second.
    request.pTarget = &target;
    request.szSourcePath = szSource;
    request.iSheetIndex = m_settings.ReadInt(ESetting::DefaultSheetIndex);
    const CWorkbookOutcome opened = RunWorkbookWork("正在打开EXCEL文件，请稍后……", [&](CProgressState&) {
        CWorkbookOutcome outcome;
        if (CExcelResult result = target.Open(szTarget); !result) {
            outcome.status = EWorkbookStatus::Failed;
            outcome.szMessage = GbkText("无法打开目标EXCEL文件:") + Utf8ToGbk(result.szMessage);
        }
        // Noted after a failed open as well as after a good one.
        outcome.NoteWarnings(target, szTarget);
        return outcome;
    });
    // Only for Done: after a failed open AddWorkbookOutcomeRows lists the same warnings itself,
    // and they would appear twice.
    if (opened.status == EWorkbookStatus::Done) AddWorkbookWarningRows(kUpdateItem, opened.lstWarnings);
    const CWorksheet* pSheet = target.GetWorksheet(request.iSheetIndex);
    // Without a sheet a default layout stands in. The open status is tested before the layout's
    // columns, so a failed open is reported as such and not as missing columns.
    const CSheetLayout layout = pSheet ? ReadSheetLayout(*pSheet) : CSheetLayout();
    if (opened.status != EWorkbookStatus::Done) {
        AddWorkbookOutcomeRows(kUpdateItem, opened, szTarget);
    } else if (layout.m_iChineseCol < 1 || layout.m_iEnglishCol < 1) {
        Message("目标文件中未找到中文或英文，请检查目标文件!", "", EMessageIcon::Exclamation);
        AddRow(
            MakeResultRow(kImageError, GbkText(kUpdateItem), "失败", GbkText("目标文件中未找到中文或英文")));
    } else if (const int iChosen =
                   AskLanguage(LanguageChoiceItems(layout.m_lstLanguage, true, "全部"), kUpdateItem);
               iChosen >= 0) {
        // The entry for all languages follows the last language, so its index equals the language
        // count: with three languages 0 to 2 name one language and 3 becomes kAllLanguages. A
        // refused choice never gets here, as AskLanguage returns -1 after adding its own row.
        request.iLanguage =
            iChosen == static_cast<int>(layout.m_lstLanguage.size()) ? kAllLanguages : iChosen;
        const CWorkbookOutcome outcome = RunWorkbookWork(
            "正在更新EXCEL文件，请稍后……",
            [&request](CProgressState& progress) { return UpdateTranslations(request, progress); });
        // A stopped update is shown in a message box in addition to its failure row; a failed one
        // gets the row alone.
        if (outcome.status == EWorkbookStatus::Stopped)
            m_frontEnd.ShowMessage(outcome.szMessage, "", EMessageIcon::Exclamation, EMessageButtons::Ok);
        AddWorkbookOutcomeRows(kUpdateItem, outcome, szTarget);
    }
    m_frontEnd.SetBusy(false);
}
