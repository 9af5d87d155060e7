/*
 * Looks settings up in two constant tables, one for integers and one for strings. Going from an
 * enumerator to its key is a plain array index, so the order of the rows is part of the contract;
 * going from section and key back to an enumerator is a linear search. The returned references
 * point into the tables and stay valid for the whole run.
 */
#include "app/SettingKeys.h"

// A new setting needs its row at the enumerator's own position, and the size 24 raised here and in
// the header. MaxWin, for example, is enumerator 7 and so has to be the eighth row.
const CSettingEntry kIntegerSettings[24] = {
    {ESetting::CheckAll, {"check", "check_all", 0}},
    {ESetting::CheckFormat, {"check", "check_format", 1}},
    {ESetting::CheckMiss, {"check", "check_miss", 1}},
    {ESetting::CheckMaxinfo, {"check", "check_maxinfo", 1}},
    {ESetting::CheckType, {"check", "check_type", 0}},
    {ESetting::CheckNum, {"check", "check_num", 1}},
    {ESetting::CheckSamk, {"check", "check_samk", 1}},
    {ESetting::MaxWin, {"sysinfo", "max_win", 256}},
    {ESetting::MaxCtrl, {"sysinfo", "max_ctrl", 65536}},
    {ESetting::MaxBmps, {"sysinfo", "max_bmps", 1024}},
    {ESetting::MaxSectionName, {"sysinfo", "max_sectionname", 1024}},
    {ESetting::MaxFilenameCfg, {"sysinfo", "max_filename_cfg", 128}},
    {ESetting::AutoVga2Cvbs, {"set", "autoVGA2CVBS", 0}},
    {ESetting::AutoBmpFolder, {"set", "autobmpfolder", 0}},
    {ESetting::SameMainCfg, {"set", "samemaincfg", 1}},
    {ESetting::MonintorChange, {"set", "monintorchange", 1}},
    {ESetting::AutoOpenFolder, {"set", "autoopenfolder", 1}},
    {ESetting::DefaultSheetIndex, {"excel", "defaultsheetindex", 1}},
    {ESetting::EnglishColumn, {"excel", "englishcolumn", 3}},
    {ESetting::AutoSaved, {"excel", "autosaved", 1}},
    {ESetting::AllowModify, {"excel", "allowmodify", 1}},
    {ESetting::ReleaseColor, {"excel", "releasecolor", 0xFFFFFF}},
    {ESetting::LossColor, {"excel", "losscolor", 0x00FFFF}},
    {ESetting::ConflictColor, {"excel", "conflictcolor", 0x0000FF}},
};

namespace {
// Rows follow EStringSetting: CfgFilePath has the value 1 and picks the second row.
const CSettingKey kStringSettings[] = {
    {"set", "skinPath", 0},
    {"path", "cfg_file_path", 0},
    {"path", "main_file_path", 0},
};
}  // namespace

const CSettingKey& SettingKeyOf(ESetting setting) {
    // The table is in the enumeration's order.
    return kIntegerSettings[static_cast<int>(setting)].key;
}

// Both names must match exactly, letter case included; an unknown pair gives no value.
std::optional<ESetting> FindSetting(std::string_view szSection, std::string_view szKey) {
    for (const CSettingEntry& entry : kIntegerSettings)
        if (entry.key.szSection == szSection && entry.key.szKey == szKey) return entry.setting;
    return std::nullopt;
}

const CSettingKey& SettingKeyOf(EStringSetting setting) {
    return kStringSettings[static_cast<int>(setting)];
}
