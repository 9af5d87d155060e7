/*
 * Checks a settings store backed by one INI file: its answers without a file, the exact bytes a
 * write produces, the choice of the file's path, and the refusal of a file that is too large. The
 * tests that touch the disk each make their own temporary folder and store, so no file passes
 * between them. Reads go through the store after writes made by the same store, and must see the
 * new values at once.
 */
#include "app/SettingsStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/CodePage.h"
#include "platform/InputLimits.h"
#include "support/TempFolder.h"

namespace {

TEST(SettingsStoreTest, WithoutAFileEverySettingHasItsDefault) {
    CTempFolder folder;
    CSettingsStore store(folder.PathOf("SysCfg.ini"));
    struct Case {
        ESetting setting;
        int value;
    };
    const Case cases[] = {
        {ESetting::MaxWin, 256},          {ESetting::MaxCtrl, 65536},         {ESetting::MaxBmps, 1024},
        {ESetting::MaxSectionName, 1024}, {ESetting::MaxFilenameCfg, 128},    {ESetting::CheckFormat, 1},
        {ESetting::CheckMiss, 1},         {ESetting::CheckMaxinfo, 1},        {ESetting::CheckNum, 1},
        {ESetting::CheckSamk, 1},         {ESetting::CheckType, 0},           {ESetting::CheckAll, 0},
        {ESetting::DefaultSheetIndex, 1}, {ESetting::EnglishColumn, 3},       {ESetting::SameMainCfg, 1},
        {ESetting::AutoVga2Cvbs, 0},      {ESetting::ReleaseColor, 0xFFFFFF}, {ESetting::LossColor, 0xFFFF},
        {ESetting::ConflictColor, 0xFF},
    };
    // The key is streamed so that a failing row names its setting instead of showing just two
    // numbers.
    for (const Case& c : cases) EXPECT_EQ(store.ReadInt(c.setting), c.value) << SettingKeyOf(c.setting).szKey;
    EXPECT_EQ(store.ReadString(EStringSetting::SkinPath), "");
    EXPECT_TRUE(store.ReadRememberedPaths().empty());
    // Every enumerator finds its own row of the table.
    for (const CSettingEntry& entry : kIntegerSettings) EXPECT_EQ(&SettingKeyOf(entry.setting), &entry.key);
}

TEST(SettingsStoreTest, WritesGoToTheFileKeyByKeyAndReadsSeeThem) {
    CTempFolder folder;
    CSettingsStore store(folder.PathOf("deeper/SysCfg.ini"));  // the folder is made on write
    ASSERT_TRUE(store.WriteInt(ESetting::CheckType, 1));
    ASSERT_TRUE(store.WriteInt(ESetting::CheckAll, 1));
    ASSERT_TRUE(store.WriteString(EStringSetting::CfgFilePath, "/a/1024x768.cfg;/b/gui_value1.cfg;"));
    // Keys of one section gather under a single header in the order they were written, and a new
    // section goes after it. The store ends its lines with CR LF.
    EXPECT_EQ(
        folder.Read("deeper/SysCfg.ini"),
        "[check]\r\ncheck_type=1\r\ncheck_all=1\r\n[path]\r\ncfg_file_path=/a/1024x768.cfg;/b/gui_value1.cfg;\r\n");
    EXPECT_EQ(store.ReadInt(ESetting::CheckType), 1);
    EXPECT_EQ(store.ReadRememberedPaths(),
              (std::vector<std::string>{"/a/1024x768.cfg", "/b/gui_value1.cfg"}));

    // Limits are stored as typed; text that is no number reads back as 0.
    ASSERT_TRUE(store.WriteText(ESetting::MaxWin, "lots"));
    // The default 256 stands in for an absent key, not for a value that cannot be read.
    EXPECT_EQ(store.ReadInt(ESetting::MaxWin), 0);

    // Restoring removes the stored values, so both the 1 and the text "lots" give way to the
    // defaults 0 and 256.
    ASSERT_TRUE(store.RestoreDefaults());
    EXPECT_EQ(store.ReadInt(ESetting::CheckType), 0);
    EXPECT_EQ(store.ReadInt(ESetting::MaxWin), 256);
    EXPECT_TRUE(store.RestoreDefaults());  // nothing to delete is fine
}

TEST(SettingsStoreTest, PathListsSplitAtSemicolonsDroppingAnEmptyLastPiece) {
    EXPECT_EQ(SplitPathList("a;b;"), (std::vector<std::string>{"a", "b"}));
    // An empty piece in the middle is kept, so three pieces come back here.
    EXPECT_EQ(SplitPathList("a;;b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(SplitPathList("").empty());
}

// The sources are tried from strongest to weakest: the argument wins even while the variable is
// set. The environment belongs to the whole process, so each variable is unset again before later
// tests can see it.
TEST(SettingsStoreTest, ThePathComesFromTheCommandLineTheEnvironmentOrTheConfigFolder) {
    ::setenv("TOLVAQUIST_SETTINGS", "/env/SysCfg.ini", 1);
    EXPECT_EQ(CSettingsStore::ResolvePath("/cli/my.ini"), "/cli/my.ini");
    EXPECT_EQ(CSettingsStore::ResolvePath(), "/env/SysCfg.ini");
    ::unsetenv("TOLVAQUIST_SETTINGS");
    ::setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(CSettingsStore::ResolvePath(), "/xdg/tolvaquist/SysCfg.ini");
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsStoreTest, ASettingsFileOverItsBoundReadsAsDefaultsAndIsNotWritten) {
    CTempFolder folder;
    CSettingsStore store(folder.PathOf("SysCfg.ini"));
    std::string szWhy;
    EXPECT_TRUE(store.CheckSize(szWhy));  // no file: nothing to refuse
    EXPECT_EQ(szWhy, "");
    // Its first lines are settings; the rest is a sparse tail that makes it too large.
    const std::string szPath =
        folder.Write("SysCfg.ini", "[check]\ncheck_type=1\n[excel]\nenglishcolumn=7\n");
    EXPECT_TRUE(store.CheckSize(szWhy));
    EXPECT_EQ(store.ReadInt(ESetting::CheckType), 1);
    // Growing the file leaves its first lines intact, so from here on size is the one thing that
    // has changed.
    std::filesystem::resize_file(szPath, kMaxSettingsFileBytes + 1);

    EXPECT_FALSE(store.CheckSize(szWhy));
    EXPECT_EQ(GbkToUtf8(szWhy), "文件" + szPath + "过大(" + std::to_string(kMaxSettingsFileBytes + 1) +
                                    "字节)，超过上限" + std::to_string(kMaxSettingsFileBytes) +
                                    "字节，未读入!");
    // The lines with 1 and 7 are still at the front, yet the defaults 0 and 3 come back: the bound
    // applies to the file as a whole.
    EXPECT_EQ(store.ReadInt(ESetting::CheckType), 0);
    EXPECT_EQ(store.ReadInt(ESetting::EnglishColumn), 3);
    EXPECT_FALSE(store.WriteInt(ESetting::CheckType, 1));
    EXPECT_FALSE(store.WriteFileCodePage("/a.cfg", 1255));
    EXPECT_EQ(std::filesystem::file_size(szPath), kMaxSettingsFileBytes + 1);
}

}  // namespace
