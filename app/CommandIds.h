/*
 * Fixes the numbers by which a caller names a main window command. CMainWindow::ExecuteCommand
 * looks a number up in kCommands first and asks IsSingleCheckCommand only when no entry matches,
 * so the values must stay distinct: of two equal ones, the earlier table entry would run.
 */
#pragma once
// The identities of the main window's commands (buttons and menu items).

enum ECommandId {
    kCmdStartCheck = 1008,  // "开始检查"
    kCmdChooseFile = 1010,  // "..."
    kCmdAbout = 16,
    kCmdExit = 57665,
    kCmdOptions = 32774,
    kCmdHelp = 32775,
    kCmdPictureUsage = 32777,
    kCmdVgaCvbs = 32778,
    kCmdExportKeys = 32779,
    kCmdExportValues = 32780,
    kCmdImportValues = 32781,
    kCmdCheckFormat = 32782,
    kCmdCheckControls = 32783,
    kCmdCheckPictures = 32784,
    kCmdCheckWindows = 32785,
    kCmdCheckLimits = 32786,
    kCmdMerge = 32787,
    kCmdSplit = 32789,
    kCmdAddControl = 32790,
    kCmdDeleteControl = 32791,
    kCmdCheckMissing = 32792,
    kCmdCheckSame = 32793,
    kCmdReverse = 32794,
    kCmdTree = 32795,
    kCmdBatchCheck = 32796,
    kCmdCheckType = 32797,
    // This and kCmdExcelExportAll still have entries in kCommands, so a caller that passes the
    // number to ExecuteCommand reaches them.
    kCmdExcelImportValues = 32802,  // no menu item
    kCmdExcelExportAll = 32803,     // no menu item
    kCmdExcelFilter = 32804,
    kCmdExcelCompare = 32805,
    kCmdExcelConflicts = 32806,
    kCmdExcelMissing = 32807,
    kCmdExcelGenerate = 32809,
    kCmdExcelNormalize = 32810,
    kCmdExcelExportKeys = 32811,
    kCmdExcelMerge = 32812,
    kCmdExcelSettings = 32813,
    kCmdExcelUpdate = 32814,
    kCmdAdvice = 32815,
    kCmdExcelImportKeys = 32816,
    kCmdSkin = 32817,
    kCmdExcelExport = 32819,
    kCmdExcelSplit = 32825,
    kCmdExcelCheck = 32826,
};
