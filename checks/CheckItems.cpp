#include "checks/CheckItems.h"

namespace {

const CCheckItemInfo kCheckItems[] = {
    {kItemWindowCount, "窗口数量", true},
    {kItemControlCount, "控件数量", true},
    {kItemPictureCount, "图片数量", false},
    {kItemControlType, "控件类型", false},
    {kItemStringFormat, "字符格式", true},
    {kItemLimits, "最大信息", false},
    {kItemSameKey, "相同Key值", false},
    {kItemMissingTranslation, "翻译遗漏", true},
    {kItemPictureUsage, "图片使用", false},
    {kItemVgaCvbs, "主辅口", false},
    {kItemMergeNotice, "", false},
};

}  // namespace

const CCheckItemInfo* FindCheckItem(int iItem) {
    for (const CCheckItemInfo& info : kCheckItems)
        if (info.iItem == iItem) return &info;
    return nullptr;
}
