/*
 * Holds the table that ties each check item to the function that runs it and to its names, and
 * gives access to it whole or by item number. A caller gets a row from CheckItems or FindCheckItem
 * and calls its run pointer with a context and the limits. The table is constant and lives as long
 * as the program, so the spans and pointers handed out stay valid.
 */
#include "checks/CheckItems.h"

#include "checks/ControlTypeCheck.h"
#include "checks/CountChecks.h"
#include "checks/SameKeyCheck.h"
#include "checks/ValueChecks.h"

namespace {

// Wraps a check that needs nothing but the context.
template <int (*Check)(CCheckContext&)>
int RunIgnoringLimits(CCheckContext& context, const CLimits&) {
    // The check is a template argument, so each instantiation is a plain function of the
    // CheckRunner type and its address fits the table. CheckLimits is entered directly because it
    // takes the limits itself.
    return Check(context);
}

// Designated initialisers must follow the field order of CCheckItemInfo, and a field left out
// takes its default there: the picture count row names no remark style and so gets WindowAndLine
// for both. Rows stand in display order, not by number, so item 6 comes first. The three count
// rows share "num" and "check_num" and are therefore selected together. The last three rows have
// no run function, so code walking the table must test run before calling it.
const CCheckItemInfo kCheckItems[] = {
    {.iItem = kItemLimits,
     .szName = "最大信息",
     .bAppliesToLanguageFiles = false,
     .run = CheckLimits,
     .bRunsAfterWorkers = true,
     .runRemark = ERemarkStyle::DetailOnly,
     .commandRemark = ERemarkStyle::DetailOnly,
     .iCommandId = 32786,
     .szCommand = "check-limits",
     .szCommandSummary = "check the device's limits (main files)",
     .szItemsWord = "maxinfo",
     .szSettingKey = "check_maxinfo"},
    {.iItem = kItemWindowCount,
     .szName = "窗口数量",
     .bAppliesToLanguageFiles = true,
     .run = RunIgnoringLimits<CheckWindowCount>,
     .runRemark = ERemarkStyle::DetailOnly,
     .commandRemark = ERemarkStyle::ErrorText,
     .iCommandId = 32785,
     .szCommand = "check-windows",
     .szCommandSummary = "check the window count",
     .szItemsWord = "num",
     .szSettingKey = "check_num"},
    {.iItem = kItemPictureCount,
     .szName = "图片数量",
     .bAppliesToLanguageFiles = false,
     .run = RunIgnoringLimits<CheckPictureCount>,
     .iCommandId = 32784,
     .szCommand = "check-pictures",
     .szCommandSummary = "check the picture counts (main files)",
     .szItemsWord = "num",
     .szSettingKey = "check_num"},
    {.iItem = kItemControlCount,
     .szName = "控件数量",
     .bAppliesToLanguageFiles = true,
     .run = RunIgnoringLimits<CheckControlCount>,
     .iCommandId = 32783,
     .szCommand = "check-controls",
     .szCommandSummary = "check the control counts",
     .szItemsWord = "num",
     .szSettingKey = "check_num"},
    {.iItem = kItemControlType,
     .szName = "控件类型",
     .bAppliesToLanguageFiles = false,
     .run = RunIgnoringLimits<CheckControlType>,
     .bShowsWarnings = true,
     .iCommandId = 32797,
     .szCommand = "check-type",
     .szCommandSummary = "check control types against their position lines (main files)",
     .szItemsWord = "type",
     .szSettingKey = "check_type"},
    {.iItem = kItemStringFormat,
     .szName = "字符格式",
     .bAppliesToLanguageFiles = true,
     .run = RunIgnoringLimits<CheckStringFormat>,
     .iCommandId = 32782,
     .szCommand = "check-format",
     .szCommandSummary = "check the %-format specifiers against the reference",
     .szItemsWord = "format",
     .szSettingKey = "check_format"},
    {.iItem = kItemSameKey,
     .szName = "相同Key值",
     .bAppliesToLanguageFiles = false,
     .run = RunIgnoringLimits<CheckSameKey>,
     .iCommandId = 32793,
     .szCommand = "check-same",
     .szCommandSummary = "check for duplicate control names in a window (main files)",
     .szItemsWord = "samk",
     .szSettingKey = "check_samk"},
    {.iItem = kItemMissingTranslation,
     .szName = "翻译遗漏",
     .bAppliesToLanguageFiles = true,
     .run = RunIgnoringLimits<CheckMissingTranslation>,
     .iCommandId = 32792,
     .szCommand = "check-missing",
     .szCommandSummary = "check for missing translations",
     .szItemsWord = "miss",
     .szSettingKey = "check_miss"},
    {.iItem = kItemPictureUsage, .szName = "图片使用", .bAppliesToLanguageFiles = false},
    {.iItem = kItemVgaCvbs, .szName = "主辅口", .bAppliesToLanguageFiles = false},
    {.iItem = kItemMergeNotice, .szName = "", .bAppliesToLanguageFiles = false},
};

}  // namespace

std::span<const CCheckItemInfo> CheckItems() {
    return kCheckItems;
}

const CCheckItemInfo* FindCheckItem(int iItem) {
    // Searched rather than indexed, because the numbers are neither in row order nor without gaps:
    // 7 is no item and gives nullptr.
    for (const CCheckItemInfo& info : kCheckItems)
        if (info.iItem == iItem) return &info;
    return nullptr;
}
