// Merging the two main configuration files into "gui.cfg", and splitting a merged file back.
// Both run on a worker behind the progress dialog; each ends with one row saying what happened
// ("完成" with the file written, "失败" or "取消" with the reason).

#include <memory>

#include "app/MainWindow.h"
#include "app/StartButtonGuard.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "tools/MergeConfig.h"
#include "tools/SplitConfig.h"
#include "tools/SplitSources.h"

namespace {

// UTF-8 texts: HasUsableContext takes them as they are, and the result rows get them through
// GbkText.
constexpr const char* kMergeItem = "合并配置文件";
constexpr const char* kSplitItem = "拆分配置文件";

// Turns the outcome into the command's one row. Done shows the merged path and, if values were
// left out, their count: 3 skipped keys add "（3个位置值无法写入，未合并）". Cancelled and failed rows show
// szNotice unconverted, so it must already be in the encoding of the rows, unlike the path, which
// goes through Utf8ToGbk.
CResultRow MergeOutcomeRow(const CMergeOutcome& outcome) {
    const std::string szItem = GbkText(kMergeItem);
    switch (outcome.status) {
        case EMergeStatus::Done: {
            std::string szRemark = Utf8ToGbk(outcome.szMergedPath);
            if (outcome.iSkippedKeys > 0)
                szRemark += GbkText("（") + std::to_string(outcome.iSkippedKeys) +
                            GbkText("个位置值无法写入，未合并）");
            return MakeResultRow(kImageCorrect, szItem, "完成", szRemark);
        }
        case EMergeStatus::Cancelled:
            return MakeResultRow(kImageUnknown, szItem, "取消", outcome.szNotice);
        case EMergeStatus::Failed:
            // Leaves the switch for the failure row below, which thereby also covers a status
            // outside the three cases.
            break;
    }
    return MakeResultRow(kImageError, szItem, "失败", outcome.szNotice);
}

}  // namespace

// Finds the partner file on the calling thread, where questions can be asked, then merges on a
// worker. The row is built from the shared outcome, whether the worker filled it or
// ChooseMergePartner did.
void CMainWindow::OnMerge() {
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    if (HasUsableContext(kMergeItem)) {
        CCheckContext& context = *GetContext();
        context.ResetStore();
        // Shared with the worker, whose lambda holds its own copy of the pointer, so the object
        // lives as long as either side needs it. The context, in contrast, is captured by
        // reference and must outlive the task.
        auto outcome = std::make_shared<CMergeOutcome>();
        const std::string szPartner = ChooseMergePartner(
            context, m_settings.ReadInt(ESetting::AutoVga2Cvbs) == 1,
            [this](const std::string& szTitle, const std::string& szName) {
                return AskForPartnerFile(szTitle, szName);
            },
            *outcome);
        // An empty partner means no merge is started; the outcome then holds what
        // ChooseMergePartner left in it, and the row below reports that.
        if (!szPartner.empty()) {
            Progress().Reset();
            Progress().SetWorkerCount(0);  // the merge counts once its partner is loaded
            // The future is kept in a member because a temporary one from std::async would block
            // in its destructor, before the progress dialog could open. share() makes it copyable,
            // so that the dialog and WaitForPendingWork can wait for the same task.
            m_pendingWork = std::async(std::launch::async, [&context, szPartner, outcome] {
                                *outcome = MergeWithPartner(context, szPartner, Progress());
                            }).share();
            m_frontEnd.WaitWithProgress(GbkText("正在合并配置文件，请稍后……"), EProgressMode::Merge,
                                        m_pendingWork);
            // A cancel is seen by the worker at its next window; its outcome says what it did.
            WaitForPendingWork();
        }
        // Reading the outcome is sound only after WaitForPendingWork: until then the worker may
        // still be writing to it.
        AddRow(MergeOutcomeRow(*outcome));
        if (outcome->status == EMergeStatus::Done && m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
            m_frontEnd.OpenFolder(FolderOf(outcome->szMergedPath));
    }
    m_frontEnd.SetBusy(false);
}

// A chain of conditions asks for what the split needs, one thing at a time: a merged file, a
// folder, a header source, leave to replace files. The first that fails adds its row and ends the
// command, so no later question is asked and nothing is written.
void CMainWindow::OnSplit() {
    const CStartButtonGuard startButton(m_frontEnd);
    ClearRows();
    const std::string szItem = GbkText(kSplitItem);
    auto addRow = [&](int iImage, const char* szStatus, const std::string& szRemark) {
        AddRow(MakeResultRow(iImage, szItem, szStatus, szRemark));
    };
    if (HasUsableContext(kSplitItem)) {
        CSplitRequest request;
        request.szMergedPath = GetContext()->GetPath();
        if (!IsMergedConfigFile(request.szMergedPath)) {
            addRow(kImageError, "失败", GbkText("非新版本配置文件，无法拆分"));
        } else if (request.szOutFolder =
                       m_frontEnd.ChooseFolder(GbkText("请选择拆分后配置文件的保存文件夹"), "--out");
                   request.szOutFolder.empty()) {
            addRow(kImageUnknown, "取消", GbkText("没有选择保存文件夹，未拆分"));
        } else if (request.szSourcePath = ChooseSplitSource(request.szMergedPath);
                   !ConfirmSplitReplaces(request)) {
            addRow(kImageUnknown, "取消", GbkText("已有的配置文件没有被替换，未拆分"));
        } else {
            auto result = std::make_shared<CSplitResult>();
            Progress().Reset();
            Progress().SetWorkerCount(1);
            // The request is captured by value, so the worker has its own copy, while the result
            // is shared and read only after the wait below.
            m_pendingWork = std::async(std::launch::async, [request, result] {
                                *result = SplitMergedFile(request, Progress());
                            }).share();
            m_frontEnd.WaitWithProgress(GbkText("正在拆分配置文件，请稍后……"), EProgressMode::Merge,
                                        m_pendingWork);
            WaitForPendingWork();
            if (result->status == ESplitStatus::Done) {
                // One row for each of the two files written. The header note goes to the side
                // given by sourceSide and only if a source was used; the backup note goes to each
                // side that has a backup path.
                for (int side = 0; side < 2; ++side) {
                    std::string szRemark = Utf8ToGbk(result->szPaths[side]);
                    if (side == result->sourceSide && !request.szSourcePath.empty())
                        szRemark += GbkText("（文件头取自") + Utf8ToGbk(request.szSourcePath) + GbkText("）");
                    if (!result->szBackups[side].empty())
                        szRemark +=
                            GbkText("（原文件已备份为") + Utf8ToGbk(result->szBackups[side]) + GbkText("）");
                    addRow(kImageCorrect, "完成", szRemark);
                }
                // Warnings follow the rows of the written files and do not change the success: the
                // folder is still opened.
                for (const std::string& szWarning : result->lstWarnings)
                    addRow(kImageWarning, "警告", szWarning);
                if (m_settings.ReadInt(ESetting::AutoOpenFolder) == 1)
                    m_frontEnd.OpenFolder(request.szOutFolder);
            } else if (result->status == ESplitStatus::Cancelled) {
                addRow(kImageUnknown, "取消", result->szMessage);
            } else {
                addRow(kImageError, "失败", result->szMessage);
            }
        }
    }
}

// Finds the file from which the header missing in the merged file can be restored. A usable file
// of the expected name beside the merged file is taken without asking; otherwise the user may pick
// one. Empty is a valid answer and means splitting without a source.
std::string CMainWindow::ChooseSplitSource(const std::string& szMergedPath) {
    const EGeometrySide side = SideWithoutHeader(szMergedPath);
    // Looked for in the merged file's folder, not in the output folder chosen for the split.
    const std::string szBeside = SplitOutputPath(FolderOf(szMergedPath), side);
    if (IsUsableSplitSource(szBeside)) return szBeside;
    const std::string szName = FileNameOf(szBeside);
    CFileDialogRequest request;
    request.szTitle = GbkText("未找到") + szName +
                      GbkText("，请选择它拆分前的文件以恢复文件头（取消则只写入能确定的屏幕尺寸）");
    request.szFilter = "GUI Cfg Files(*.cfg)|*.cfg||";
    request.szInitialName = szName;
    request.szOption = side == kSideCvbs ? "--cvbs-header" : "--vga-header";
    // Marks the question as one that may go unanswered: the caller goes on with an empty path.
    request.bOptional = true;
    const std::vector<std::string> chosen = m_frontEnd.ChooseFiles(request);
    return chosen.empty() ? std::string() : chosen.front();
}

// True when the split may write: neither output file exists yet, or the user agreed. The paths
// come from SplitOutputPath, as in ChooseSplitSource; if just one of the two exists, the question
// lists that one alone.
bool CMainWindow::ConfirmSplitReplaces(const CSplitRequest& request) {
    std::string szExisting;
    for (EGeometrySide side : {kSideCvbs, kSideVga})
        if (const std::string szPath = SplitOutputPath(request.szOutFolder, side); FileExists(szPath))
            szExisting += Utf8ToGbk(szPath) + "\n";
    if (szExisting.empty()) return true;
    return m_frontEnd.Confirm(GbkText("以下文件已存在，拆分将替换它们（原文件会备份为同名加BAK的文件）：\n") +
                                  szExisting + GbkText("是否替换？"),
                              "--force");
}
