#include "checks/SameKeyCheck.h"

#include <vector>

#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "checks/Finding.h"

int CheckSameKey(CCheckContext& context) {
    if (!context.IsOk()) return -1;
    // A language file has no control names; its rows say "not checked", never "correct".
    if (!context.File().IsMainFile()) return -1;
    const CCfgFile& file = context.File();
    bool bFound = false;
    CSection section;
    std::vector<char> lstReported;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        file.CopySection(i, section);
        const int n =
            section.m_iControlNum < kMaxControlsPerSection ? section.m_iControlNum : kMaxControlsPerSection;
        // Once control j has been paired with its namesakes it is marked, so no later control
        // reports the same pair again: each pair once, earlier line first. Names compare with case.
        lstReported.assign(static_cast<std::size_t>(n), 0);
        for (int j = 0; j < n; ++j) {
            const CControl& control = section.SlotAt(j);
            for (int p = 0; p < n; ++p) {
                if (p == j || lstReported[p]) continue;
                const CControl& other = section.SlotAt(p);
                if (control.m_szCaption != other.m_szCaption) continue;
                context.AddResult(MakeFinding(
                    context, kErrorSameKey, kItemSameKey, other.m_iCtrlLineNum, section.m_szSectionName,
                    FormatDetail("\n控件Caption:%s,\n所在的行号分别为:%d、%d", control.m_szCaption.c_str(),
                                 control.m_iCtrlLineNum, other.m_iCtrlLineNum)));
                lstReported[j] = 1;
                bFound = true;
            }
        }
    }
    return bFound ? -1 : 0;
}
