/*
 * Checks how the user's folders are derived from the environment and from user-dirs.dirs, and how
 * a path is handed to the file browser program. The fixture saves the variables it may change, and
 * each test then sets them and calls the functions again within one process. The answers must
 * therefore follow the current environment and not an earlier call.
 */
#include "platform/Path.h"
#include "platform/UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

// Points HOME, XDG_CONFIG_HOME and PATH at a scratch folder for one test and puts them back.
class UserFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_root = std::filesystem::temp_directory_path() /
                 ("tq_folders_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "home");
        // Saved before anything is changed. PATH is not altered here, but it is in the list
        // because a test replaces it.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "PATH"}) {
            const char* value = std::getenv(name);
            // getenv gives null for an unset variable; nullopt keeps that apart from an empty
            // value, so that TearDown unsets the variable instead of leaving it set to "".
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", Home().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        std::filesystem::remove_all(m_root);
    }

    std::string Home() const { return (m_root / "home").string(); }

    std::filesystem::path m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(UserFoldersTest, FoldersComeFromUserDirsOrFallBackToTheHomeFolder) {
    EXPECT_EQ(HomeFolder(), Home());
    EXPECT_EQ(ConfigFolder(), Home() + "/.config");
    EXPECT_EQ(DocumentsFolder(), Home() + "/Documents");
    EXPECT_EQ(TemplatesFolder(), Home() + "/Templates");

    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    EXPECT_EQ(ConfigFolder(), Home() + "/.config");

    const std::string config = (m_root / "config").string();
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The folder does not exist yet at this point: an absolute path is enough for it to be
    // accepted.
    EXPECT_EQ(ConfigFolder(), config);
    ASSERT_TRUE(MakeFolders(config));
    // The commented line and the desktop entry must not be taken for the documents folder. $HOME
    // is expanded, the blank in the name is kept, and the \" in the file stands for a plain quote.
    ASSERT_TRUE(WriteFileAtomically(config + "/user-dirs.dirs",
                                    "# XDG_DOCUMENTS_DIR=\"$HOME/Commented\"\n"
                                    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                    "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n"
                                    "XDG_TEMPLATES_DIR=\"/srv/mod\\\"elle\"\n"));
    EXPECT_EQ(DocumentsFolder(), Home() + "/Mes documents");
    EXPECT_EQ(TemplatesFolder(), "/srv/mod\"elle");

    ::unsetenv("HOME");  // then the password database answers
    EXPECT_FALSE(HomeFolder().empty());
    EXPECT_NE(HomeFolder(), Home());
}

TEST_F(UserFoldersTest, OpenInFileBrowserPassesThePathUntouchedByAnyShell) {
    // A stand-in for xdg-open that records its arguments.
    const std::filesystem::path bin = m_root / "bin";
    const std::filesystem::path record = m_root / "record.txt";
    std::filesystem::create_directories(bin);
    // Each argument is followed by '|', so one argument gives exactly path + "|" and a path split
    // at its blanks would give more bars. The record is written under another name and then moved,
    // so the wait below never finds it half written. PATH keeps the system folders after bin
    // because the script needs mv.
    ASSERT_TRUE(WriteFileAtomically((bin / "xdg-open").string(),
                                    "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record.string() +
                                        ".part\"\n"
                                        "mv \"" +
                                        record.string() + ".part\" \"" + record.string() + "\"\n"));
    ASSERT_EQ(::chmod((bin / "xdg-open").c_str(), 0755), 0);
    ::setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);

    // Run through a shell, the ';' or the $(...) in this name would create the files pwned and
    // pwned2.
    const std::string path = (m_root / "a b; touch pwned $(touch pwned2) 'q'").string();
    ASSERT_TRUE(OpenInFileBrowser(path));
    // The started program may still be running when the call returns, so the record is awaited for
    // up to 1000 * 10 ms, about ten seconds.
    for (int i = 0; i < 1000 && !std::filesystem::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string recorded;
    ASSERT_TRUE(ReadWholeFile(record.string(), recorded));
    EXPECT_EQ(recorded, path + "|");
    // Relative names, because a shell started from here would create the files in this process's
    // working folder.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned2"));

    ::setenv("PATH", (m_root / "empty").c_str(), 1);
    // No program can be found through this PATH, and the failed start has to reach the caller as
    // false.
    EXPECT_FALSE(OpenInFileBrowser(m_root.string()));
}

}  // namespace
