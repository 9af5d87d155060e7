#pragma once
// The compare dialog "差异对比" as the command sees it: what it shows of the two workbooks and
// of the settings, and the two questions the dialog asks on its own ("打开" a workbook, "选择" a
// path to save to), which the command answers, so that every front end behaves alike.

#include <array>
#include <functional>
#include <string>
#include <vector>

// A worksheet the dialog offers, with the range cells of its table ("A1", "F45").
struct CCompareSheetChoice {
    std::string szName;  // UTF-8, as the workbook names it
    std::string szFrom;
    std::string szTo;
};

// One group "待比较文件": the workbook, its worksheets, the chosen one and the range as typed.
struct CCompareDialogSide {
    std::string szPath;  // "" until a workbook is opened
    std::vector<CCompareSheetChoice> lstSheets;
    int iSheet = -1;  // index into lstSheets
    std::string szFrom;
    std::string szTo;
};

struct CCompareDialogAnswer {
    std::array<CCompareDialogSide, 2> sides;
    bool bByColumns = false;     // "按列比较"; "按行比较" at start
    bool bOpenAfter = false;     // "比较结束后打开文件"
    int iMarkColour = 0xFF0000;  // 0xRRGGBB, red at start
    std::string szSavePath;      // "保存路径"
};

struct CCompareDialogRequest {
    CCompareDialogAnswer answer;
    // How the last comparison ended (GBK), shown in the dialog; "" before the first.
    std::string szOutcome;
    // "打开" of group iSide (0 or 1): the workbook chosen and read, as the group then shows it;
    // an empty side when the choice was cancelled or the workbook could not be read.
    std::function<CCompareDialogSide(int iSide)> openWorkbook;
    // "选择" beside "保存路径": the chosen path; "" when cancelled.
    std::function<std::string()> chooseSavePath;
};
