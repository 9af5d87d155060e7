/*
 * Keeps the menus as constant tables and hands them out as read-only views. A row ties a text in
 * one menu to a command identity, and a command may have several rows, such as one in the menu bar
 * and a shorter one in the right-click menu. MenuTipOf joins these again by identity, so a tip
 * written on one row serves the command wherever it appears.
 */
#include "gui/MenuTable.h"

#include "app/CommandIds.h"

namespace {

// The order is that of the menu bar. EMenu::Context has no entry because the right-click menu has
// no title there. In these texts "&" marks the next letter as the accelerator.
const CMenuTitle kMenuTitles[] = {
    {EMenu::File, "文件(&F)"}, {EMenu::Settings, "设置(&S)"}, {EMenu::Check, "检查(&C)"},
    {EMenu::Cfg, "CFG(&F)"},   {EMenu::Excel, "EXCEL(&E)"},   {EMenu::Help, "帮助(&H)"},
};

// Names for the separator column, so that a row does not show a bare true or false between its
// identity and its tip.
constexpr bool kSep = true;
constexpr bool kNoSep = false;

// Rows of one menu stand together in display order. The first row of each menu has kNoSep, as
// nothing above it needs dividing off. The "%s%d" in some texts is literal wording, so these
// strings must not be used as a printf format. The right-click rows carry no tips of their own;
// merging, splitting, adding and deleting have rows in that menu alone and so have no tip at all.
const CMenuItem kMenuItems[] = {
    {EMenu::File, "退出(&X)", kCmdExit, kNoSep, "退出应用程序"},

    {EMenu::Settings, "选项(&P)", kCmdOptions, kNoSep, "设置检查的参数，如检查类型、路径、限制"},
    {EMenu::Settings, "EXCEL(&E)", kCmdExcelSettings, kNoSep,
     "设置操作EXCEL时的参数，如默认工作表，单元格颜色"},
    {EMenu::Settings, "换肤(&S)", kCmdSkin, kSep, nullptr},

    {EMenu::Check, "批量检查(&B)", kCmdBatchCheck, kNoSep,
     "同时检查多个配置文件，用于多语言配置文件的检查(主配置文件相同)"},
    {EMenu::Check, "检查%s%d(&F)", kCmdCheckFormat, kSep,
     "检查配置文件中Value值的%s%d的数量和顺序是否和英文中的一致"},
    {EMenu::Check, "检查控件数量(&C)", kCmdCheckControls, kNoSep,
     "检查配置文件中的实际控件数量与定义的控件数量是否一致"},
    {EMenu::Check, "检查图片数量(&P)", kCmdCheckPictures, kNoSep,
     "检查配置文件中的实际图片数量与定义的图片数量是否一致"},
    {EMenu::Check, "检查窗口数量(&W)", kCmdCheckWindows, kNoSep,
     "检查配置文件中的实际窗口数量与定义的窗口数量是否一致"},
    {EMenu::Check, "检查最大信息(&M)", kCmdCheckLimits, kNoSep,
     "检查配置文件中的控件、窗口、图片等是否超过程序中定义的各种最大限制值"},
    {EMenu::Check, "检查翻译遗漏(&L)", kCmdCheckMissing, kNoSep, "检查多语言配置文件中是否有未翻译的Value值"},
    {EMenu::Check, "检查相同控件(&S)", kCmdCheckSame, kNoSep, "检查同一个窗口下是否有名称相同的控件"},
    {EMenu::Check, "检查控件类型(&T)", kCmdCheckType, kNoSep,
     "检查控件的类型与其所必须的属性是否一致，如hint型不需要xywh等"},
    {EMenu::Check, "资源图片使用情况(&R)", kCmdPictureUsage, kSep,
     "检查配置文件中定义的图片等是否与实际的图片信息一致"},
    {EMenu::Check, "VGA与CVBS一致性(&V)", kCmdVgaCvbs, kNoSep,
     "检查主辅口配置文件中的窗口、控件、图片数量以及对应的Value值是否一致"},

    {EMenu::Cfg, "导出KEY值(&K)", kCmdExportKeys, kNoSep, "将配置文件中的KEY值导出到指定的文件中"},
    {EMenu::Cfg, "导出Value值(&O)", kCmdExportValues, kNoSep,
     "将配置文件中的指定语言的Value值导出到指定的文件中"},
    {EMenu::Cfg, "导入Value值(&I)", kCmdImportValues, kNoSep,
     "将指定的符合格式的文件作为配置文件的Value值导入到配置文件中"},
    {EMenu::Cfg, "反转配置文件(&R)", kCmdReverse, kSep,
     "将希伯来语等的配置文件中的字符串逆转，英文同希伯来语"},
    {EMenu::Cfg, "显示树状结构(&T)", kCmdTree, kNoSep, "以树的形式显示配置文件的结构"},

    {EMenu::Excel, "生成EXCEL(&V)", kCmdExcelGenerate, kNoSep,
     "CFG+EXCEL->EXCEL:根据新版本的配置文件和基础的EXCEL生成与新版本配置文件匹配的EXCEL"},
    {EMenu::Excel, "分解翻译(&D)", kCmdExcelSplit, kNoSep,
     "EXCEL->nEXCEL:将EXCEL按不同的语言分解为只包含中英文和指定语言的独立EXCEL（只包含需要翻译的字符串）"},
    {EMenu::Excel, "更新EXCEL(&U)", kCmdExcelUpdate, kNoSep,
     "nEXCEL->EXCEL:将EXCEL中的指定语言的翻译更新为指定EXCEL中的翻译"},
    {EMenu::Excel, "检查EXCEL(&C)", kCmdExcelCheck, kNoSep,
     "检查翻译中%s%d的格式、是否包含回车换行和其他语言的字符、是否有未翻译字符串"},
    {EMenu::Excel, "导出翻译(&O)", kCmdExcelExport, kNoSep,
     "EXCEL->CFG:将EXCEL中指定语言或全部导出为配置文件（希伯来语自动逆转）"},
    {EMenu::Excel, "比较差异(&B)", kCmdExcelCompare, kSep, "按行或按列比较两个EXCEL文件的差异"},
    {EMenu::Excel, "合并EXCEL(&M)", kCmdExcelMerge, kNoSep, "将两个EXCEL文件按英文合并，并删除重复行"},
    {EMenu::Excel, "导出KEY值(&K)", kCmdExcelExportKeys, kNoSep, "将EXCEL中的KEY值导出到指定的文件中"},
    {EMenu::Excel, "导入KEY值(&P)", kCmdExcelImportKeys, kNoSep, "将配置文件中的KEY值导入到EXCEL中"},
    {EMenu::Excel, "规范化EXCEL(&R)", kCmdExcelNormalize, kNoSep,
     "将EXCEL按照一定的格式规范化，段名背景填充淡蓝色，其他白色"},
    {EMenu::Excel, "过滤重复(&F)", kCmdExcelFilter, kSep, nullptr},
    {EMenu::Excel, "检查冲突(&C)", kCmdExcelConflicts, kNoSep, nullptr},
    {EMenu::Excel, "检查遗漏(&L)", kCmdExcelMissing, kNoSep, nullptr},

    {EMenu::Help, "查看帮助(&H)", kCmdHelp, kNoSep, nullptr},
    {EMenu::Help, "咨询与建议(&Q)", kCmdAdvice, kNoSep, nullptr},
    {EMenu::Help, "关于Tolvaquist(&A)", kCmdAbout, kSep, nullptr},

    // The right-click menu: the same commands, shorter texts.
    {EMenu::Context, "资源图片使用情况", kCmdPictureUsage, kNoSep, nullptr},
    {EMenu::Context, "VGA与CVBS一致性", kCmdVgaCvbs, kNoSep, nullptr},
    {EMenu::Context, "导出KEY值", kCmdExportKeys, kSep, nullptr},
    {EMenu::Context, "导出Value值", kCmdExportValues, kNoSep, nullptr},
    {EMenu::Context, "导入Value值", kCmdImportValues, kNoSep, nullptr},
    {EMenu::Context, "检查%s%d", kCmdCheckFormat, kSep, nullptr},
    {EMenu::Context, "检查控件数量", kCmdCheckControls, kNoSep, nullptr},
    {EMenu::Context, "检查图片数量", kCmdCheckPictures, kNoSep, nullptr},
    {EMenu::Context, "检查窗口数量", kCmdCheckWindows, kNoSep, nullptr},
    {EMenu::Context, "检查最大信息", kCmdCheckLimits, kNoSep, nullptr},
    {EMenu::Context, "检查翻译遗漏", kCmdCheckMissing, kNoSep, nullptr},
    {EMenu::Context, "检查相同控件", kCmdCheckSame, kNoSep, nullptr},
    {EMenu::Context, "检查控件类型", kCmdCheckType, kNoSep, nullptr},
    {EMenu::Context, "合并配置文件", kCmdMerge, kSep, nullptr},
    {EMenu::Context, "拆分配置文件", kCmdSplit, kNoSep, nullptr},
    {EMenu::Context, "增加控件", kCmdAddControl, kSep, nullptr},
    {EMenu::Context, "删除控件", kCmdDeleteControl, kNoSep, nullptr},
    {EMenu::Context, "逆转配置文件", kCmdReverse, kSep, nullptr},
    {EMenu::Context, "显示树状结构", kCmdTree, kNoSep, nullptr},
    {EMenu::Context, "批量检查", kCmdBatchCheck, kSep, nullptr},
};

}  // namespace

// The view covers a static array, so it and the pointers in its rows stay valid for the whole run
// and nobody has to free them.
std::span<const CMenuItem> MenuItems() {
    return kMenuItems;
}

std::span<const CMenuTitle> MenuBarTitles() {
    return kMenuTitles;
}

// Searches by identity and passes over rows without a tip, so a right-click item finds the text on
// its menu bar row. For kCmdTree the row under EMenu::Cfg supplies the tip, though the one under
// EMenu::Context holds nullptr. For kCmdMerge the loop runs to the end and the result is nullptr,
// which CMenuTip::TextFor turns into an empty text, so no tip shows. If several rows of a command
// had tips, the first would win.
const char* MenuTipOf(int iCommandId) {
    for (const CMenuItem& item : kMenuItems)
        if (item.iCommandId == iCommandId && item.szTip) return item.szTip;
    return nullptr;
}
