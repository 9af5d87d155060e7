/*
 * Reads and writes single settings in a profile file whose path is fixed at construction. Access
 * to a value finds its section and key, checks the size of the file and then calls the profile
 * functions. A write also creates the folder, but only after the size check, so a refused write
 * leaves no new folder behind. RestoreDefaults skips the size check and so can also remove an
 * oversized file.
 */
#include "app/SettingsStore.h"

#include <cstdlib>

#include "cfg/CfgFileRead.h"
#include "platform/InputLimits.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "platform/UserFolders.h"

std::string CSettingsStore::ResolvePath(std::string_view szCommandLinePath) {
    if (!szCommandLinePath.empty()) return std::string(szCommandLinePath);
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("TOLVAQUIST_SETTINGS"); env && *env) return env;
    const std::string szConfig = ConfigFolder();
    // Without a configuration folder the file is looked for in the working directory.
    if (szConfig.empty()) return "./SysCfg.ini";
    return JoinPath(JoinPath(szConfig, "tolvaquist"), "SysCfg.ini");
}

// A file whose size cannot be read counts as within the bound, so a first write can create a file
// that does not exist yet. A size of exactly kMaxSettingsFileBytes still passes.
bool CSettingsStore::IsWithinBound() const {
    std::uint64_t nSize = 0;
    return !FileSizeOf(m_szPath, nSize) || nSize <= kMaxSettingsFileBytes;
}

bool CSettingsStore::CheckSize(std::string& szWhy) const {
    std::uint64_t nSize = 0;
    szWhy.clear();
    // The size is read again because IsWithinBound does not hand it out; if that second read
    // fails, the check passes with szWhy empty.
    if (IsWithinBound() || !FileSizeOf(m_szPath, nSize)) return true;
    szWhy = FileTooLargeText(m_szPath, nSize, kMaxSettingsFileBytes);
    return false;
}

int CSettingsStore::ReadInt(ESetting setting) const {
    const CSettingKey& key = SettingKeyOf(setting);
    if (!IsWithinBound()) return key.iDefault;
    return ReadProfileInt(key.szSection, key.szKey, key.iDefault, m_szPath);
}

bool CSettingsStore::WriteInt(ESetting setting, int iValue) const {
    return WriteText(setting, std::to_string(iValue));
}

bool CSettingsStore::WriteText(ESetting setting, std::string_view szText) const {
    const CSettingKey& key = SettingKeyOf(setting);
    return IsWithinBound() && PrepareFolder() &&
           WriteProfileString(key.szSection, key.szKey, szText, m_szPath);
}

std::string CSettingsStore::ReadString(EStringSetting setting) const {
    const CSettingKey& key = SettingKeyOf(setting);
    if (!IsWithinBound()) return {};
    return ReadProfileString(key.szSection, key.szKey, "", m_szPath);
}

bool CSettingsStore::WriteString(EStringSetting setting, std::string_view szValue) const {
    const CSettingKey& key = SettingKeyOf(setting);
    return IsWithinBound() && PrepareFolder() &&
           WriteProfileString(key.szSection, key.szKey, szValue, m_szPath);
}

namespace {
constexpr std::string_view kCodePageSection = "codepage";
}  // namespace

int CSettingsStore::ReadFileCodePage(const std::string& szFilePath) const {
    // The path itself serves as the key, so it is tested together with an empty value; a rejected
    // path reads as 0.
    if (!IsWritableProfileEdit({std::string(kCodePageSection), szFilePath, ""}) || !IsWithinBound()) return 0;
    return ReadProfileInt(kCodePageSection, szFilePath, 0, m_szPath);
}

bool CSettingsStore::WriteFileCodePage(const std::string& szFilePath, int iCodePage) const {
    return IsWritableProfileEdit({std::string(kCodePageSection), szFilePath, ""}) && IsWithinBound() &&
           PrepareFolder() &&
           WriteProfileString(kCodePageSection, szFilePath, std::to_string(iCodePage), m_szPath);
}

std::vector<std::string> CSettingsStore::ReadRememberedPaths() const {
    return SplitPathList(ReadString(EStringSetting::CfgFilePath));
}

bool CSettingsStore::RestoreDefaults() const {
    // A file that is already gone counts as success.
    return !FileExists(m_szPath) || DeleteFile(m_szPath);
}

bool CSettingsStore::PrepareFolder() const {
    const std::string szFolder = FolderOf(m_szPath);
    // An empty folder means that the path is a bare file name, with nothing to create.
    return szFolder.empty() || FolderExists(szFolder) || MakeFolders(szFolder);
}

std::vector<std::string> SplitPathList(std::string_view szList) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t pos = szList.find(';', start);
        if (pos == std::string_view::npos) {
            // Only an empty last piece is dropped: "a;;b" gives "a", "" and "b", while an empty
            // list gives no pieces.
            if (start < szList.size()) pieces.emplace_back(szList.substr(start));
            return pieces;
        }
        pieces.emplace_back(szList.substr(start, pos - start));
        start = pos + 1;
    }
}
