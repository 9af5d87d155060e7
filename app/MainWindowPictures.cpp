// The resource picture usage command.

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "checks/CheckItems.h"
#include "platform/ProgramText.h"
#include "tools/PictureUsage.h"

// Runs the check on a main file and turns its outcome into rows, collected in a vector and added
// together at the end. For another kind of file no check runs: AppendItemRows alone supplies the
// rows. Without a usable context the method adds nothing itself.
void CMainWindow::OnPictureUsage() {
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    const char* szItem = FindCheckItem(kItemPictureUsage)->szName;
    if (HasUsableContext(szItem)) {
        CCheckContext& context = *GetContext();
        std::vector<CResultRow> rows;
        if (!context.IsMainFile()) {
            AppendItemRows(&context, kItemPictureUsage, false, ERemarkStyle::DetailOnly, rows);
        } else {
            context.ResetStore();
            CPictureUsageOptions options;
            options.bAutoResourceFolder = m_settings.ReadInt(ESetting::AutoBmpFolder) == 1;
            options.bAutoPartner = m_settings.ReadInt(ESetting::AutoVga2Cvbs) == 1;
            // The check asks its questions through these two callbacks. They capture the window
            // and are used within CheckPictureUsage, while this method is still running.
            options.chooseFolder = [this](const std::string& szTitle) {
                return m_frontEnd.ChooseFolder(szTitle, "--resources");
            };
            options.choosePartner = [this](const std::string& szTitle, const std::string& szName) {
                return AskForPartnerFile(szTitle, szName);
            };
            // Busy covers the check alone, including the questions it asks; building the rows
            // comes after it.
            m_frontEnd.SetBusy(true);
            const int iOutcome = CheckPictureUsage(context, options);
            m_frontEnd.SetBusy(false);
            const std::vector<CCheckResult> records = context.GetResults(kItemPictureUsage);
            // Both outcomes mean the check ran to its end; the flag passed on is true only when
            // all pictures are used.
            if (iOutcome == kPicturesAllUsed || iOutcome == kPicturesFindings) {
                AppendItemRows(&context, kItemPictureUsage, iOutcome == kPicturesAllUsed,
                               ERemarkStyle::DetailOnly, rows);
            } else {
                // Not checked: the notice, or nothing after a cancelled partner choice.
                rows.push_back(MakeResultRow(kImageUnknown, GbkText(szItem), "不明",
                                             records.empty() ? std::string() : records.front().m_szDetail));
            }
        }
        AddRows(rows);
    }
}
