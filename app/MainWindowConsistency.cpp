// The VGA/CVBS consistency command, and the partner choice the configuration tools share.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "checks/FindingCap.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "tools/VgaCvbsConsistency.h"

// Returns an empty string when the user cancels; otherwise the first chosen path.
std::string CMainWindow::AskForPartnerFile(const std::string& szTitle, const std::string& szProposedName) {
    CFileDialogRequest request;
    request.szTitle = szTitle;
    request.szFilter = "GUI Cfg Files(*.cfg)|*.cfg||";
    request.szInitialName = szProposedName;
    request.szInitialFolder = FolderOf(m_szCurrentPath);  // the partner lies beside it, as a rule
    request.szOption = "--partner";
    const std::vector<std::string> chosen = m_frontEnd.ChooseFiles(request);
    return chosen.empty() ? std::string() : chosen.front();
}

// Adds the row that explains a false result itself, so a caller only has to stop.
bool CMainWindow::HasUsableContext(const char* szItemUtf8) {
    CCheckContext* pContext = GetContext();
    if (pContext && pContext->IsOk()) return true;
    AddRow(
        MakeResultRow(kImageUnknown, GbkText(szItemUtf8), "不明", GbkText("配置文件未初始化或初始化出错")));
    return false;
}

void CMainWindow::OnVgaCvbsConsistency() {
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    m_frontEnd.SetBusy(true);
    // The result is dereferenced untested, so kItemVgaCvbs must stay in the table of check items.
    const char* szItem = FindCheckItem(kItemVgaCvbs)->szName;
    if (HasUsableContext(szItem)) {
        CCheckContext& context = *GetContext();
        // Reset first, so that the records read after the check belong to this run.
        context.ResetStore();
        // The check runs directly in this call, without a worker. It gets a callback through which
        // it can ask the user for the partner file, and a flag that is true only when the setting
        // is 1.
        const int iOutcome =
            CheckVgaCvbsConsistency(context, m_settings.ReadInt(ESetting::AutoVga2Cvbs) == 1,
                                    [this](const std::string& szTitle, const std::string& szName) {
                                        return AskForPartnerFile(szTitle, szName);
                                    });
        const std::vector<CCheckResult> records = context.GetResults(kItemVgaCvbs);
        // Consistent gives one row, inconsistent a row for each record, and any other outcome a
        // single "不明" row.
        if (iOutcome == kConsistent) {
            AddRow(MakeResultRow(kImageCorrect, GbkText(szItem), "正确"));
        } else if (iOutcome == kInconsistent) {
            // Every finding the store kept, then the count of those it left out.
            std::vector<CResultRow> rows;
            for (const CCheckResult& record : records)
                rows.push_back(MakeResultRow(kImageError, GbkText(szItem), "错误", FormatErrorText(record)));
            AppendLeftOutRow(GbkText(szItem), context.GetCap(kItemVgaCvbs), rows);
            AddRows(rows);
        } else {
            // There may be no record here, so front() is called only on a list that has one;
            // otherwise the row carries an empty text.
            AddRow(MakeResultRow(kImageUnknown, GbkText(szItem), "不明",
                                 records.empty() ? std::string() : FormatErrorText(records.front())));
        }
    }
    // Reached on every path, since nothing returns after the busy state is set.
    m_frontEnd.SetBusy(false);
}
