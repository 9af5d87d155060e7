/*
 * Compares the current main file with its partner and records what differs in the check context.
 * CheckVgaCvbsConsistency first passes a row of gates (file kind, name, partner path, loading);
 * the first that fails records a notice and ends the check before anything is compared. It then
 * loads the partner once per caption language and hands both to CConsistencyCheck, whose Run goes
 * through the common windows three times: counts, Chinese values, English values. Each finding
 * sets m_bFound, which decides the outcome.
 */
#include "tools/VgaCvbsConsistency.h"

#include <algorithm>

#include "cfg/CfgFile.h"
#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"

namespace {

// A notice has its own result code, apart from findings, and names neither line nor window because
// it concerns the whole check.
void AddNotice(CCheckContext& context, const char* szTextUtf8) {
    CCheckResult result;
    result.m_iCode = kErrorFileName;
    result.m_iCheckItem = kItemVgaCvbs;
    result.m_szFile = context.GetFileName();
    result.m_szDetail = GbkText(szTextUtf8);
    context.AddResult(std::move(result));
}

// Keeps references to the context and both partner files, so these must outlive it. An object
// serves for one Run, since m_bFound is never reset.
class CConsistencyCheck {
  public:
    CConsistencyCheck(CCheckContext& context, const CCfgFile& chinese, const CCfgFile& english)
        : m_context(context),
          m_partnerChinese(chinese),
          m_partnerEnglish(english),
          m_szFileName(context.GetFileName()),
          m_szPartnerName(Utf8ToGbk(FileNameOf(chinese.GetPath()))) {}

    int Run() {
        const CCfgFile& file = m_context.File();
        // Line -1 and an empty window name mark a finding about the file as a whole.
        if (file.GetSectionCount() != m_partnerChinese.GetSectionCount())
            AddFinding(-1, "", GbkText("窗口数量不一致"));
        // Windows the partner lacks have no counterpart; the window-count finding covers them.
        const int iWindows = std::min(file.GetSectionCount(), m_partnerChinese.GetSectionCount());
        CSection mine, theirs;
        // Separate passes keep the findings grouped by kind: all count findings come before the
        // first value finding.
        for (int i = 0; i < iWindows; ++i) {
            file.CopySection(i, mine);
            m_partnerChinese.CopySection(i, theirs);
            CompareCounts(mine, theirs);
        }
        for (int i = 0; i < iWindows; ++i) {
            file.CopySection(i, mine);
            m_partnerChinese.CopySection(i, theirs);
            // The current file supplies both the positions and the Chinese values, so mine is
            // passed twice.
            CompareValues(mine, mine, theirs, "中文value值不一致", 2);
        }
        CSection english;
        for (int i = 0; i < iWindows; ++i) {
            file.CopySection(i, mine);
            m_context.Reference().CopySection(i, english);
            m_partnerEnglish.CopySection(i, theirs);
            // The English values of the current file come from the context's reference, while line
            // numbers and names are still taken from mine.
            CompareValues(mine, english, theirs, "英文value值不一致", 1);
        }
        return m_bFound ? kInconsistent : kConsistent;
    }

  private:
    // The one way a finding is recorded; going round it would leave m_bFound unset and the outcome
    // kConsistent.
    void AddFinding(int iLine, const std::string& szWindow, std::string szDetail) {
        CCheckResult result;
        result.m_iCode = kErrorConsistency;
        result.m_iCheckItem = kItemVgaCvbs;
        result.m_iLine = iLine;
        result.m_szWindow = szWindow;
        result.m_szFile = m_szFileName;
        result.m_szDetail = std::move(szDetail);
        m_context.AddResult(std::move(result));
        m_bFound = true;
    }

    void CompareCounts(const CSection& mine, const CSection& theirs) {
        struct CCount {
            int CSection::*pCount;
            const char* szText;
            int iLineOffset;
        };
        static const CCount kCounts[] = {
            {&CSection::m_iControlNum, "实际的控件数量不一致", 0},
            {&CSection::m_iControlNumDefine, "定义的控件数量不一致", 4},
            {&CSection::m_iPictureNum, "实际的图片数量不一致", 0},
            {&CSection::m_iPictureNumDefine, "定义的图片数量不一致", 0},
        };
        for (const CCount& count : kCounts)
            if (mine.*count.pCount != theirs.*count.pCount)
                AddFinding(mine.m_iLineNum + count.iLineOffset, mine.m_szSectionName, GbkText(count.szText));
    }

    // Control j of values against the partner's control j; lines point at the current file's
    // caption line (declaration + iLineOffset).
    void CompareValues(const CSection& mine, const CSection& values, const CSection& theirs,
                       const char* szWhat, int iLineOffset) {
        // Controls the partner has beyond this count are not visited; CompareCounts has already
        // reported the differing number.
        for (int j = 0; j < mine.m_iControlNum; ++j) {
            const std::string& szMine = values.GetControlValue(j);
            const std::string& szTheirs = theirs.GetControlValue(j);
            if (szMine == szTheirs) continue;
            // The detail has four lines: what differs, the control's name, then each file's name
            // with its value.
            AddFinding(mine.GetControlLine(j) + iLineOffset, mine.m_szSectionName,
                       GbkText(szWhat) + "\n" + GbkText("控件名称") + ":" + mine.GetControlCaption(j) + "\n" +
                           m_szFileName + GbkText("文件中Value") + ":" + szMine + "\n" + m_szPartnerName +
                           GbkText("文件中Value") + ":" + szTheirs);
        }
    }

    CCheckContext& m_context;
    const CCfgFile& m_partnerChinese;
    const CCfgFile& m_partnerEnglish;
    std::string m_szFileName;
    std::string m_szPartnerName;
    bool m_bFound = false;
};

}  // namespace

int CheckVgaCvbsConsistency(CCheckContext& context, bool bAutoPartner, const PartnerChooser& choose) {
    const std::string& szPath = context.GetPath();
    if (IsMergedConfigFile(szPath)) {
        AddNotice(context, "新版本的配置文件，故未检查此项");
        return kNotChecked;
    }
    const std::string szPartnerName = PartnerNameOf(FileNameOf(szPath));
    if (szPartnerName.empty()) {
        AddNotice(context, "文件名错误，故未检查此项");
        return kNotChecked;
    }
    std::string szPartnerPath;
    if (bAutoPartner) {
        szPartnerPath = PartnerPathBeside(szPath);
        if (!FileExists(szPartnerPath)) {
            AddNotice(context, "未找到匹配的配置文件，故未检查此项");
            return kNotChecked;
        }
    } else {
        // An empty chooser counts as a user who chose nothing. This case has its own outcome, so
        // callers can tell it from a check that could not run.
        szPartnerPath = choose ? choose(PartnerChoiceTitle(szPartnerName), szPartnerName) : std::string();
        if (szPartnerPath.empty()) {
            AddNotice(context, "没有选择文件，故未检查此项");
            return kNoPartnerChosen;
        }
    }
    // Tests the end of the whole path in exact letter case; it mainly guards the chosen path,
    // which can be any file.
    if (!szPartnerPath.ends_with(szPartnerName)) {
        AddNotice(context, "主辅口文件不对应，故未检查此项");
        return kNotChecked;
    }
    // The same partner file is loaded twice because the caption mode given at loading selects
    // which language the control values hold.
    const CCfgFile chinese(szPartnerPath, kCaptionChinese);
    if (!chinese.IsLoaded()) {
        AddNotice(context, "配置文件初始化出错，故未检查此项");
        return kNotChecked;
    }
    const CCfgFile english(szPartnerPath, kCaptionEnglish);
    if (!english.IsLoaded()) {
        AddNotice(context, "配置文件初始化出错，故未检查此项");
        return kNotChecked;
    }
    return CConsistencyCheck(context, chinese, english).Run();
}
