// Merging the two main configuration files into "gui.cfg", and splitting a merged file back.
// Both run on a worker behind the progress dialog; each ends with one row saying what happened
// ("完成" with the file written, "失败" or "取消" with the reason).

#include <memory>

#include "app/MainWindow.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "tools/MergeConfig.h"
#include "tools/SplitConfig.h"

namespace {

constexpr const char* kMergeItem = "合并配置文件";
constexpr const char* kSplitItem = "拆分配置文件";

CResultRow MergeOutcomeRow(const CMergeOutcome& outcome) {
    const std::string szItem = GbkText(kMergeItem);
    switch (outcome.status) {
        case EMergeStatus::Done: {
            std::string szRemark = Utf8ToGbk(outcome.szMergedPath);
            if (outcome.iSkippedKeys > 0)
                szRemark += GbkText("（") + std::to_string(outcome.iSkippedKeys) + GbkText("个位置值无法写入，未合并）");
            return MakeResultRow(kImageCorrect, szItem, "完成", szRemark);
        }
        case EMergeStatus::Cancelled:
            return MakeResultRow(kImageUnknown, szItem, "取消", outcome.szNotice);
        case EMergeStatus::Failed:
            break;
    }
    return MakeResultRow(kImageError, szItem, "失败", outcome.szNotice);
}

}  // namespace

void CMainWindow::OnMerge() {
    m_frontEnd.SetStartEnabled(false);
    ClearRows();
    if (m_bFileColumn) SetFileColumn(false);
    if (HasUsableContext(kMergeItem)) {
        CCheckContext& context = *GetContext();
        context.ResetStore();
        auto outcome = std::make_shared<CMergeOutcome>();
        const std::string szPartner = ChooseMergePartner(
            context, m_settings.ReadInt(ESetting::AutoVga2Cvbs) == 1,
            [this](const std::string& szTitle, const std::string& szName) { return AskForPartnerFile(szTitle, szName); },
            *outcome);
        if (!szPartner.empty()) {
            Progress().Reset();
            Progress().SetWorkerCount(0);  // the merge counts once its partner is loaded
            m_pendingWork = std::async(std::launch::async, [&context, szPartner, outcome] {
                                *outcome = MergeWithPartner(context, szPartner, Progress());
                            }).share();
            m_frontEnd.WaitWithProgress(GbkText("正在合并配置文件，请稍后……"), EProgressMode::Merge, m_pendingWork);
            // A cancel is seen by the worker at its next window; its outcome says what it did.
            WaitForPendingWork();
        }
        AddRow(MergeOutcomeRow(*outcome));
        if (outcome->status == EMergeStatus::Done && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
            m_frontEnd.OpenFolder(FolderOf(outcome->szMergedPath));
    }
    m_frontEnd.SetBusy(false);
    m_frontEnd.SetStartEnabled(true);
}

void CMainWindow::OnSplit() {
    m_frontEnd.SetStartEnabled(false);
    ClearRows();
    if (m_bFileColumn) SetFileColumn(false);
    const std::string szItem = GbkText(kSplitItem);
    if (HasUsableContext(kSplitItem)) {
        const std::string szPath = GetContext()->GetPath();
        if (!IsMergedConfigFile(szPath)) {
            AddRow(MakeResultRow(kImageError, szItem, "失败", GbkText("非新版本配置文件，无法拆分")));
        } else if (std::string szFolder = m_frontEnd.ChooseFolder(GbkText("请选择拆分后配置文件的保存文件夹"), "--out");
                   szFolder.empty()) {
            AddRow(MakeResultRow(kImageUnknown, szItem, "取消", GbkText("没有选择保存文件夹，未拆分")));
        } else {
            auto result = std::make_shared<CSplitResult>();
            Progress().Reset();
            Progress().SetWorkerCount(1);
            m_pendingWork = std::async(std::launch::async, [szPath, szFolder, result] {
                                *result = SplitMergedFile(szPath, szFolder, Progress());
                            }).share();
            m_frontEnd.WaitWithProgress(GbkText("正在拆分配置文件，请稍后……"), EProgressMode::Merge, m_pendingWork);
            WaitForPendingWork();
            if (result->status == ESplitStatus::Done) {
                for (const std::string& szWritten : result->szPaths)
                    AddRow(MakeResultRow(kImageCorrect, szItem, "完成", Utf8ToGbk(szWritten)));
                for (const std::string& szWarning : result->lstWarnings)
                    AddRow(MakeResultRow(kImageWarning, szItem, "警告", szWarning));
                if (m_settings.ReadInt(ESetting::AutoOpenFolder) == 1) m_frontEnd.OpenFolder(szFolder);
            } else if (result->status == ESplitStatus::Cancelled) {
                AddRow(MakeResultRow(kImageUnknown, szItem, "取消", result->szMessage));
            } else {
                AddRow(MakeResultRow(kImageError, szItem, "失败", result->szMessage));
            }
        }
    }
    m_frontEnd.SetStartEnabled(true);
}
