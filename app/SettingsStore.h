#pragma once
// The settings file. Nothing is cached: every read goes to the file, so a value written by a
// dialog takes effect at the next read; every write goes to the file at once, key by key.

#include <string>
#include <string_view>
#include <vector>

#include "app/SettingKeys.h"

class CSettingsStore {
  public:
    explicit CSettingsStore(std::string szPath) : m_szPath(std::move(szPath)) {}

    // The file to use: the command line's choice, else $TOLVAQUIST_SETTINGS, else
    // "SysCfg.ini" in the user's configuration folder ("tolvaquist" below it).
    static std::string ResolvePath(std::string_view szCommandLinePath = {});

    const std::string& GetPath() const { return m_szPath; }

    // The value, or the default when the key is absent (a value that is not a number reads 0).
    int ReadInt(ESetting setting) const;
    bool WriteInt(ESetting setting, int iValue) const;
    // Stores text as typed, unchecked (the limit fields of the dialogs).
    bool WriteText(ESetting setting, std::string_view szText) const;

    // The value, or "" when absent. GBK/byte text, at most 259 bytes.
    std::string ReadString(EStringSetting setting) const;
    bool WriteString(EStringSetting setting, std::string_view szValue) const;

    // The code page chosen to show a language file's texts in, by the file's path ("codepage"
    // section); 0 when none was chosen or the path cannot be a key.
    int ReadFileCodePage(const std::string& szFilePath) const;
    bool WriteFileCodePage(const std::string& szFilePath, int iCodePage) const;

    // "cfg_file_path" split at each ";", an empty last piece dropped.
    std::vector<std::string> ReadRememberedPaths() const;

    // A settings file over kMaxSettingsFileBytes is damaged: every key reads as its default and
    // nothing is written to it. False then, with the message (GBK) naming file, size and bound.
    bool CheckSize(std::string& szWhy) const;

    // Deletes the file: every key reads as its default again.
    bool RestoreDefaults() const;

  private:
    bool PrepareFolder() const;
    bool IsWithinBound() const;

    std::string m_szPath;
};

// Splits "a;b;" into {"a", "b"}: pieces at every ";", an empty last piece dropped.
std::vector<std::string> SplitPathList(std::string_view szList);
