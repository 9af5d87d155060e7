#pragma once
// Every setting of the settings file "SysCfg.ini": section, key and default, in one table.

#include <optional>
#include <string_view>

enum class ESetting {
    // "check": which checks a check run performs
    CheckAll,
    CheckFormat,
    CheckMiss,
    CheckMaxinfo,
    CheckType,
    CheckNum,
    CheckSamk,
    // "sysinfo": the device's limits
    MaxWin,
    MaxCtrl,
    MaxBmps,
    MaxSectionName,
    MaxFilenameCfg,
    // "set": system settings
    AutoVga2Cvbs,
    AutoBmpFolder,
    SameMainCfg,
    MonintorChange,
    AutoOpenFolder,
    // "excel": workbook settings
    DefaultSheetIndex,
    EnglishColumn,
    AutoSaved,
    AllowModify,
    ReleaseColor,
    LossColor,
    ConflictColor,
};

// String settings: read as the empty string when absent.
enum class EStringSetting { SkinPath, CfgFilePath, MainFilePath };

struct CSettingKey {
    std::string_view szSection;
    std::string_view szKey;
    int iDefault;
};

// The section whose keys select the check items of a check run.
constexpr std::string_view kCheckSection = "check";

const CSettingKey& SettingKeyOf(ESetting setting);
// The integer setting of a section and key, for tables that name settings by key.
std::optional<ESetting> FindSetting(std::string_view szSection, std::string_view szKey);
const CSettingKey& SettingKeyOf(EStringSetting setting);  // iDefault unused

// The table itself, for dialogs and the command line that list every setting.
struct CSettingEntry {
    ESetting setting;
    CSettingKey key;
};
extern const CSettingEntry kIntegerSettings[24];
