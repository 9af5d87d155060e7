/*
 * Turns the geometry of two configuration files into one list of profile edits and applies it to
 * the text of the current file. ChooseMergePartner settles the partner's path, or fills the
 * outcome when there is none; MergeWithPartner then takes that path, compares totals and walks the
 * windows in pairs. In each pair FindMismatch has to pass before AddWindowEdits joins the
 * rectangles. Refusals go through Notice, so the outcome and the check context carry the same
 * text. Writing comes last, so an earlier return leaves the disk untouched.
 */
#include "tools/MergeConfig.h"

#include "cfg/CfgFile.h"
#include "cfg/CfgFileRead.h"
#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "platform/WriteError.h"

namespace {

constexpr const char* kNoticeCancelled = "用户选择了取消";

// The cause is appended as it is because it is GBK already, while the text is converted from
// UTF-8. The outcome copies the detail before the result is moved into the context.
void Notice(CCheckContext& context, int iCode, const char* szTextUtf8, CMergeOutcome& outcome,
            EMergeStatus status = EMergeStatus::Failed, const std::string& szCauseGbk = {}) {
    CCheckResult result;
    result.m_iCode = iCode;
    result.m_iCheckItem = kItemMergeNotice;
    result.m_szFile = context.GetFileName();
    result.m_szDetail = GbkText(szTextUtf8) + szCauseGbk;
    outcome.status = status;
    outcome.szNotice = result.m_szDetail;
    context.AddResult(std::move(result));
}

// The current file and its partner agree in a window: names, and each control's name and English
// caption at the same index.
const char* FindMismatch(const CSection& mine, const CSection& theirs) {
    if (mine.m_szSectionName != theirs.m_szSectionName) return "窗口名称不一致";
    for (int j = 0; j < mine.m_iControlNum; ++j) {
        if (mine.GetControlValue(j) != theirs.GetControlValue(j) ||
            mine.GetControlCaption(j) != theirs.GetControlCaption(j))
            return "控件名称或英文Value值不一致";
    }
    return nullptr;
}

struct CGeometryKey {
    const char* szSuffix;
    int (*value)(const CRect& rect);
};

// Written in this order; an "item" carries only the width, the hint class nothing.
const CGeometryKey kGeometryKeys[] = {
    {"_w", [](const CRect& r) { return r.Width(); }},
    {"_x", [](const CRect& r) { return r.left; }},
    {"_y", [](const CRect& r) { return r.top; }},
    {"_h", [](const CRect& r) { return r.Height(); }},
};

void AddWindowEdits(const CSection& mine, const CSection& theirs, bool bCurrentIsCvbs,
                    std::vector<CProfileEdit>& edits) {
    const std::string& szName = mine.m_szSectionName;
    // Drops the first and last character, the brackets: "[main]" gives "main". A name shorter than
    // two characters gives an empty section.
    const std::string szSection = szName.size() >= 2 ? szName.substr(1, szName.size() - 2) : std::string();
    const CControl kNone;
    for (int j = 0; j < mine.m_iControlNum; ++j) {
        const CControl& control = mine.SlotAt(j);
        if (control.m_szType.starts_with("hint")) continue;
        // Past the partner's last control a default-constructed one supplies the rectangle.
        const CControl& other = j < theirs.m_iControlNum ? theirs.SlotAt(j) : kNone;
        // The pair is CVBS first whichever file is current: with 1024x768.cfg current at left 100
        // and its partner at left 60, the "_x" value is "60,100".
        const CRect& cvbs = bCurrentIsCvbs ? control.m_rcRect : other.m_rcRect;
        const CRect& vga = bCurrentIsCvbs ? other.m_rcRect : control.m_rcRect;
        // An "item" takes only the first table entry, so "_w" must stay at the head of
        // kGeometryKeys.
        const int iKeys = control.m_szType == "item" ? 1 : 4;
        for (int k = 0; k < iKeys; ++k) {
            const CGeometryKey& key = kGeometryKeys[k];
            edits.push_back({szSection, control.m_szCaption + key.szSuffix,
                             std::to_string(key.value(cvbs)) + "," + std::to_string(key.value(vga))});
        }
    }
}

}  // namespace

std::string ChooseMergePartner(CCheckContext& context, bool bAutoPartner, const PartnerChooser& choose,
                               CMergeOutcome& outcome) {
    const std::string& szPath = context.GetPath();
    // Runs before the name test because content counts too: a 1024x768.cfg that already holds
    // pairs is refused here.
    if (IsMergedConfigFile(szPath)) {
        Notice(context, kErrorMergeFileName, "新版本配置文件，无需合并", outcome);
        return {};
    }
    const std::string szPartnerName = PartnerNameOf(FileNameOf(szPath));
    if (szPartnerName.empty()) {
        Notice(context, kErrorMergeFileName, "文件名错误，请选择正确的文件(1024x768.cfg或720x576.cfg)!",
               outcome);
        return {};
    }
    const std::string szBeside = PartnerPathBeside(szPath);
    if (bAutoPartner && FileExists(szBeside)) return szBeside;
    const std::string szTitle = bAutoPartner
                                    ? GbkText("未找到文件") + szPartnerName + GbkText("，请手动选择文件!")
                                    : PartnerChoiceTitle(szPartnerName);
    // An absent chooser behaves like a user who chose nothing: the path is empty and the outcome
    // Cancelled.
    const std::string szChosen = choose ? choose(szTitle, szPartnerName) : std::string();
    if (szChosen.empty())
        Notice(context, kErrorMergeStopped, kNoticeCancelled, outcome, EMergeStatus::Cancelled);
    return szChosen;
}

CMergeOutcome MergeWithPartner(CCheckContext& context, const std::string& szPartnerPath,
                               CProgressState& progress) {
    CMergeOutcome outcome;
    struct CFinish {
        CProgressState& progress;
        ~CFinish() {  // the dialog closes however the merge ends
            progress.SetPercentage(100);
            progress.SetWorkerCount(1);
        }
    } finish{progress};

    // Loading adds its own shares to the shared counter, which would close the dialog at once:
    // the merge shows no progress until the partner is loaded.
    progress.SetWorkerCount(0);
    const CCfgFile partner(szPartnerPath, kCaptionEnglish);
    if (!partner.IsLoaded()) {
        // The flag decides whether an unloaded partner is reported as a cancel or as a failure.
        if (progress.IsCancelRequested())
            Notice(context, kErrorMergeStopped, kNoticeCancelled, outcome, EMergeStatus::Cancelled);
        else
            Notice(context, kErrorMergeInit, "初始化文件错误", outcome);
        return outcome;
    }
    progress.SetPercentage(20);
    progress.SetWorkerCount(1);
    const CCfgFile& current = context.Reference();
    // Equal totals do not prove equal windows: 3 + 5 and 4 + 4 controls both make 8. The walk
    // below therefore still compares window by window.
    if (current.GetSectionCount() != partner.GetSectionCount() ||
        current.GetControlTotal() != partner.GetControlTotal() ||
        current.GetPictureTotal() != partner.GetPictureTotal()) {
        Notice(context, kErrorMergeMismatch, "窗口数量、总控件数或总图片数不一致", outcome);
        return outcome;
    }
    std::string content;
    // The edits are applied to the file's text, not to the parsed copy, so the text is read here.
    if (!ReadConfigFileContent(context.GetPath(), content)) {
        Notice(context, kErrorMergeInit, "初始化文件错误", outcome);
        return outcome;
    }
    progress.SetPercentage(40);
    // Comparing and collecting the edits is one walk over the windows: nothing is written before
    // every window has passed.
    const bool bCurrentIsCvbs = FileNameOf(context.GetPath()) == kCvbsFileName;
    std::vector<CProfileEdit> edits;
    edits.reserve(static_cast<std::size_t>(current.GetControlTotal()) * 4);
    CSection mine, theirs;
    const int iWindows = current.GetSectionCount();
    for (int i = 0; i < iWindows; ++i) {
        // Integer steps from 40 upwards: three windows give 40, 60 and 80. The value stays below
        // 100 inside the loop, and with no windows the division is never reached.
        progress.SetPercentage(40 + i * 60 / iWindows);
        if (progress.IsCancelRequested()) {
            Notice(context, kErrorMergeStopped, kNoticeCancelled, outcome, EMergeStatus::Cancelled);
            return outcome;
        }
        current.CopySection(i, mine);
        partner.CopySection(i, theirs);
        if (const char* szMismatch = FindMismatch(mine, theirs)) {
            Notice(context, kErrorMergeMismatch, szMismatch, outcome);
            return outcome;
        }
        AddWindowEdits(mine, theirs, bCurrentIsCvbs, edits);
    }
    // Keys that cannot be written are dropped and counted without failing the merge; the rest keep
    // their order.
    std::erase_if(edits, [&outcome](const CProfileEdit& edit) {
        const bool bSkip = !IsWritableProfileEdit(edit);
        outcome.iSkippedKeys += bSkip ? 1 : 0;
        return bSkip;
    });
    const std::string szMergedPath = JoinPath(FolderOf(context.GetPath()), kMergedFileName);
    // The last cancel check lies before the final window, so from here the merge ends as Done or
    // Failed.
    if (!WriteFileAtomically(szMergedPath, ApplyProfileEdits(content, edits))) {
        Notice(context, kErrorMergeInit, "合并后的文件无法写入", outcome, EMergeStatus::Failed,
               LastWriteErrorRemark());
        return outcome;
    }
    outcome.status = EMergeStatus::Done;
    outcome.szMergedPath = szMergedPath;
    return outcome;
}
