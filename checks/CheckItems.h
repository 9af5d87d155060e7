#pragma once
// The check items: number, item name, whether the item applies to language files. One table;
// the check run, the per-check commands and the rows all read it.

#include <optional>

enum ECheckItem {
    kItemWindowCount = 1,
    kItemControlCount = 2,
    kItemPictureCount = 3,
    kItemControlType = 4,
    kItemStringFormat = 5,
    kItemLimits = 6,
    kItemSameKey = 8,
    kItemMissingTranslation = 9,
    kItemPictureUsage = 10,
    kItemVgaCvbs = 11,
    kItemMergeNotice = 12,
};

struct CCheckItemInfo {
    int iItem;
    const char* szName;  // UTF-8; the "项目" column shows GbkText of it ("" for item 12)
    bool bAppliesToLanguageFiles;
};

// The row of an item; nullptr for a number that is no item.
const CCheckItemInfo* FindCheckItem(int iItem);
