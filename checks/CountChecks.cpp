#include "checks/CountChecks.h"

#include <algorithm>

#include "cfg/CfgFileKind.h"
#include "cfg/CfgText.h"
#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "checks/Finding.h"
#include "platform/Profile.h"

int CheckWindowCount(CCheckContext& context) {
    if (!context.IsOk()) return -1;
    const CCfgFile& file = context.File();

    // A main file states its window count in its header; a language file states nothing and
    // must have the windows of its reference.
    int iDefined = 0;
    if (IsMainConfigFile(context.GetPath()))
        iDefined = ReadNumber(ReadProfileString("menuinfo", "win_number", "", context.GetPath()));
    else
        iDefined = context.Reference().GetSectionCount();

    const int iActual = file.GetSectionCount();
    if (iActual == iDefined) return 0;
    context.AddResult(MakeFinding(
        context, kErrorWindowCount, kItemWindowCount, -1, "",
        FormatDetail("\n配置文件中定义的窗口数量为:%d,实际读取到的窗口数量为:%d", iDefined, iActual)));
    return -1;
}

namespace {

// Every window whose actual count differs from its declared one, as one finding each; true when
// there was one. The control and the picture count read their windows alike.
bool ReportDeclaredCounts(CCheckContext& context, int iCode, int iItem, int CSection::*pActual,
                          int CSection::*pDeclared, const char* szDetailFormat) {
    const CCfgFile& file = context.File();
    CSection section;
    bool bFound = false;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        file.CopySection(i, section);
        if (section.*pActual == section.*pDeclared) continue;
        context.AddResult(MakeFinding(context, iCode, iItem, section.m_iLineNum, section.m_szSectionName,
                                      FormatDetail(szDetailFormat, section.*pDeclared, section.*pActual)));
        bFound = true;
    }
    return bFound;
}

// A main file: each window against its own "controlnumber".
int CheckMainControlCount(CCheckContext& context) {
    const CCfgFile& file = context.File();
    // Only the totals decide; differences between windows that cancel out are not looked for.
    if (file.GetControlNumDefineTotal() == file.GetControlTotal()) return 0;
    ReportDeclaredCounts(context, kErrorControlCount, kItemControlCount, &CSection::m_iControlNum,
                         &CSection::m_iControlNumDefine, "\n配置文件中定义的控件数量为:%d,实际为:%d");
    return -1;
}

// A language file: each window's value count against the reference window's control count.
int CheckLanguageControlCount(CCheckContext& context) {
    const CCfgFile& file = context.File();
    const CCfgFile& reference = context.Reference();
    if (reference.GetControlTotal() == file.GetControlTotal()) return 0;
    CSection section;
    CSection referenceSection;
    const int iCommon = std::min(file.GetSectionCount(), reference.GetSectionCount());
    for (int i = 0; i < iCommon; ++i) {
        file.CopySection(i, section);
        reference.CopySection(i, referenceSection);
        if (section.m_iControlNum == referenceSection.m_iControlNum) continue;
        // The reference line points past the header into the window's first control, as the
        // translators look it up in the main file.
        context.AddResult(MakeFinding(
            context, kErrorControlCount, kItemControlCount, section.m_iLineNum, section.m_szSectionName,
            FormatDetail("\n在参考文件中行号为:%d,\n参考文件中的控件数量为:%d,实际为:%d",
                         referenceSection.m_iLineNum + 4, referenceSection.m_iControlNum,
                         section.m_iControlNum)));
    }
    // The totals differ, so the check fails even when only windows one file lacks made them differ.
    return -1;
}

}  // namespace

int CheckControlCount(CCheckContext& context) {
    if (!context.IsOk()) return -1;
    return context.File().IsMainFile() ? CheckMainControlCount(context) : CheckLanguageControlCount(context);
}

int CheckPictureCount(CCheckContext& context) {
    if (!context.IsOk()) return -1;
    const CCfgFile& file = context.File();
    if (file.GetPictureNumDefineTotal() == file.GetPictureTotal()) return 0;
    const bool bFound =
        ReportDeclaredCounts(context, kErrorPictureCount, kItemPictureCount, &CSection::m_iPictureNum,
                             &CSection::m_iPictureNumDefine, "\n配置文件中定义的图片数量为:%d,实际为:%d");
    return bFound ? -1 : 0;
}
