/*
 * Runs the command-line program as a child process on copies of two example configuration files
 * and checks exit status, printed text and the files left behind. The fixture gives each test a
 * fresh folder, so merging, splitting and deleting there leaves the examples untouched. Exit 0
 * stands for a finished job, 1 for findings, warnings or an input of the wrong kind, and 2 for a
 * command that lacks an option. The merge test is one long sequence in which later steps use files
 * that earlier steps wrote.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

const std::string kExamples = std::string(TQ_SOURCE_DIR) + "/examples/";

class CompareMergeCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* szName : {"1024x768.cfg", "720x576.cfg"})
            std::filesystem::copy_file(kExamples + szName, m_folder.PathOf(szName));
    }
    // Runs tolvaquist with a settings file of this test; stderr joins stdout when asked.
    CCommandOutput Run(const std::string& args, bool bWithErrors = false) {
        // The arguments go to a shell as they stand, so callers must quote paths themselves. With
        // stderr dropped, the exact comparisons of the tsv rows see stdout alone.
        return RunCommand(std::string(TQ_CLI_PATH) + " --settings " +
                          ShellQuote(m_folder.PathOf("SysCfg.ini")) + " " + args +
                          (bWithErrors ? " 2>&1" : " 2>/dev/null"));
    }
    std::string File(const std::string& szName) const { return ShellQuote(m_folder.PathOf(szName)); }
    CTempFolder m_folder;
};

TEST_F(CompareMergeCommandsTest, ChecksPrintTheirFindings) {
    CCommandOutput consistency =
        Run("vga-cvbs " + File("720x576.cfg") + " --partner " + File("1024x768.cfg") + " --format tsv");
    EXPECT_EQ(consistency.iExitCode, 1);
    // In the expected row "\\n" is a backslash and an n, not a line break: a message of several
    // lines is escaped so that a finding stays one tsv row.
    EXPECT_EQ(
        consistency.szOut,
        "1\t主辅口\t错误\t\t行号:247\\n窗口名:[mainmenu]\\n中文value值不一致\\n控件名称:main_btn_record\\n"
        "720x576.cfg文件中Value:录像配置\\n1024x768.cfg文件中Value:录像设置\n");

    CCommandOutput pictures = Run("picture-usage " + File("1024x768.cfg") + " --partner " +
                                  File("720x576.cfg") + " --resources " + kExamples + " --format tsv");
    EXPECT_EQ(pictures.iExitCode, 1);
    // Backslashes are escaped in tsv.
    EXPECT_EQ(pictures.szOut,
              "1\t图片使用\t错误\t\t未使用图片:\\\\icon\\\\logo_old.png\n"
              "1\t图片使用\t错误\t\t未使用图片:\\\\sysres\\\\bmp\\\\btn_help_old.png\n"
              "1\t图片使用\t错误\t\t未找到图片:\\\\menu\\\\ptz_dir_bg.png\n");
}

TEST_F(CompareMergeCommandsTest, UnansweredQuestionsNameTheirOption) {
    // The table is local to the test because its arguments are built with File(), which needs the
    // fixture's folder.
    const struct {
        std::string szArgs;
        std::string szOption;
    } cases[] = {
        {"vga-cvbs " + File("1024x768.cfg"), "--partner"},
        {"picture-usage " + File("1024x768.cfg") + " --partner " + File("720x576.cfg"), "--resources"},
        {"merge " + File("1024x768.cfg"), "--partner"},
    };
    for (const auto& test : cases) {
        CCommandOutput output = Run(test.szArgs, true);
        // The second case already gives --partner, so the question moves on to --resources.
        EXPECT_EQ(output.iExitCode, 2) << test.szArgs;
        EXPECT_NE(output.szOut.find("this needs " + test.szOption), std::string::npos) << output.szOut;
    }
}

TEST_F(CompareMergeCommandsTest, MergeThenSplitGivesTheFilesBack) {
    CCommandOutput merged =
        Run("merge " + File("1024x768.cfg") + " --partner " + File("720x576.cfg") + " --format tsv");
    EXPECT_EQ(merged.iExitCode, 0);
    EXPECT_EQ(merged.szOut, "0\t合并配置文件\t完成\t\t" + m_folder.PathOf("gui.cfg") + "\n");
    // The input is now the merged file itself, which merge turns down with exit 1, not 2: the
    // command line is complete but the file is already in the new format.
    CCommandOutput again = Run("merge " + File("gui.cfg"), true);
    EXPECT_EQ(again.iExitCode, 1);
    EXPECT_NE(again.szOut.find("新版本配置文件，无需合并"), std::string::npos) << again.szOut;

    std::filesystem::create_directories(m_folder.PathOf("out"));
    // This split needs 720x576.cfg still beside gui.cfg, since its header is taken from there. The
    // two files it writes to "out" serve the steps below as header source and as an unmerged
    // input.
    CCommandOutput split = Run("split " + File("gui.cfg") + " --out " + File("out") + " --format tsv");
    EXPECT_EQ(split.iExitCode, 0);
    EXPECT_EQ(split.szOut, "0\t拆分配置文件\t完成\t\t" + m_folder.PathOf("out/720x576.cfg") + "（文件头取自" +
                               m_folder.PathOf("720x576.cfg") + "）\n0\t拆分配置文件\t完成\t\t" +
                               m_folder.PathOf("out/1024x768.cfg") + "\n");
    // Beside the merged file the main files are there: replacing them needs --force.
    const std::string szVgaBefore = m_folder.Read("1024x768.cfg");
    CCommandOutput unforced = Run("split " + File("gui.cfg"), true);
    EXPECT_EQ(unforced.iExitCode, 2);
    EXPECT_NE(unforced.szOut.find("this needs --force"), std::string::npos) << unforced.szOut;
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), szVgaBefore);
    // Without a CVBS file beside it, --cvbs-header names where the header comes from.
    std::filesystem::remove(m_folder.PathOf("720x576.cfg"));
    // Here --force replaces 1024x768.cfg, whose earlier bytes must then be found in
    // 1024x768BAK.cfg. The CVBS file must equal the one in "out", as both come from the same
    // merged file and the same header.
    EXPECT_EQ(Run("split " + File("gui.cfg") + " --force --cvbs-header " + File("out/720x576.cfg")).iExitCode,
              0);
    EXPECT_EQ(m_folder.Read("720x576.cfg"), m_folder.Read("out/720x576.cfg"));
    EXPECT_EQ(m_folder.Read("1024x768BAK.cfg"), szVgaBefore);
    // With none at all the CVBS file gets the screen values, and a warning says what is missing.
    std::filesystem::remove(m_folder.PathOf("720x576.cfg"));
    // A missing header does not stop the split: the file is written, but the warning row, numbered
    // 3, turns the exit status into 1.
    CCommandOutput headless = Run("split " + File("gui.cfg") + " --force --format tsv");
    EXPECT_EQ(headless.iExitCode, 1);
    EXPECT_NE(headless.szOut.find("3\t拆分配置文件\t警告\t\t720x576.cfg的文件头无从恢复"), std::string::npos)
        << headless.szOut;
    EXPECT_NE(m_folder.Read("720x576.cfg").find("output=CVBS\r\n"), std::string::npos);

    // A file that came out of a split is not a merged one, so it cannot be split again.
    CCommandOutput refused = Run("split " + File("out/1024x768.cfg"), true);
    EXPECT_EQ(refused.iExitCode, 1);
    EXPECT_NE(refused.szOut.find("非新版本配置文件，无法拆分"), std::string::npos) << refused.szOut;
}

}  // namespace
