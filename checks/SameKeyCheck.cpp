#include "checks/SameKeyCheck.h"

#include <string_view>
#include <unordered_map>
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
    // The controls of one window by name (compared with case), each list in slot order: every
    // pair of namesakes once, earlier slot first, in order of the earlier then the later slot.
    // Grouping by a hash keeps a window of long equal names from costing a compare per pair.
    std::unordered_map<std::string_view, std::vector<int>> slotsByName;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        file.CopySection(i, section);
        const int n =
            section.m_iControlNum < kMaxControlsPerSection ? section.m_iControlNum : kMaxControlsPerSection;
        slotsByName.clear();
        for (int j = 0; j < n; ++j) slotsByName[section.SlotAt(j).m_szCaption].push_back(j);
        for (int j = 0; j < n; ++j) {
            const CControl& control = section.SlotAt(j);
            const std::vector<int>& namesakes = slotsByName[control.m_szCaption];
            for (int p : namesakes) {
                if (p <= j) continue;
                bFound = true;
                // Beyond the bound only counted: the text would quote the name once per pair.
                if (!context.IsKeeping(kItemSameKey)) {
                    context.CountLeftOut(kItemSameKey);
                    continue;
                }
                const CControl& other = section.SlotAt(p);
                context.AddResult(MakeFinding(
                    context, kErrorSameKey, kItemSameKey, other.m_iCtrlLineNum, section.m_szSectionName,
                    FormatDetail("\n控件Caption:%s,\n所在的行号分别为:%d、%d", control.m_szCaption.c_str(),
                                 control.m_iCtrlLineNum, other.m_iCtrlLineNum)));
            }
        }
    }
    return bFound ? -1 : 0;
}
