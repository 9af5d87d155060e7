#pragma once
// The check items, one row each: number, item name, whether it applies to language files, how it
// runs, how its rows read, and the names the menu, the command line and the settings choose it by.
// The check run, the result rows, the main window's check commands and the command line all read
// this table; adding a check is a row here plus its code.

#include <span>

#include "checks/LimitCheck.h"
#include "checks/ResultRows.h"

class CCheckContext;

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

// Runs one check on a loaded context: 0 passed, anything else failed.
using CheckRunner = int (*)(CCheckContext& context, const CLimits& limits);

struct CCheckItemInfo {
    int iItem;
    const char* szName;  // UTF-8; the "项目" column shows GbkText of it ("" for item 12)
    bool bAppliesToLanguageFiles;
    CheckRunner run = nullptr;  // nullptr: a tool of its own fills the item (picture usage, VGA/CVBS, merge)
    // Runs after the workers of a check run, and selected alone does not start one (the limits).
    bool bRunsAfterWorkers = false;
    ERemarkStyle runRemark = ERemarkStyle::WindowAndLine;      // its rows in a check run
    ERemarkStyle commandRemark = ERemarkStyle::WindowAndLine;  // its rows from its own command
    bool bShowsWarnings = false;             // a finding marked as a warning reads "警告", not "错误"
    int iCommandId = 0;                      // the main window's command of its check-menu entry; 0: none
    const char* szCommand = nullptr;         // its command on the command line, "check-format"
    const char* szCommandSummary = nullptr;  // that command's line in --help
    // The word of "--items" and the "[check]" key of the settings file that select it; the items
    // of one word form a group that runs on one worker. nullptr: never part of a check run.
    const char* szItemsWord = nullptr;
    const char* szSettingKey = nullptr;
};

// Every item, in the order a check run shows their rows.
std::span<const CCheckItemInfo> CheckItems();

// The row of an item; nullptr for a number that is no item.
const CCheckItemInfo* FindCheckItem(int iItem);
