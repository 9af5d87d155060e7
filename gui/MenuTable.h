#pragma once
// The menus of the main window in one table: the main menu bar and the right-click menu, each
// item with its text (accelerator included), command identity, the tip shown beside it while
// it is highlighted, and whether a separator comes before it.

#include <span>

enum class EMenu { File, Settings, Check, Cfg, Excel, Help, Context };

struct CMenuItem {
    EMenu menu;
    const char* szText;  // UTF-8
    int iCommandId;
    bool bSeparatorBefore;
    const char* szTip;  // UTF-8; nullptr when the command has no tip text
};

// The menu bar's menus in order, with their titles.
struct CMenuTitle {
    EMenu menu;
    const char* szTitle;
};

std::span<const CMenuItem> MenuItems();
std::span<const CMenuTitle> MenuBarTitles();

// The tip text of a command; nullptr when it has none.
const char* MenuTipOf(int iCommandId);

// The tip of a command that is present in the menus but not built yet.
inline constexpr const char* kTipNotAvailable = "该功能尚未实现";
