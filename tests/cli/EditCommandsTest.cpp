/*
 * Drives the commands that show and edit one configuration file: the tree listing, value export
 * and import, adding and deleting a control, and right-to-left conversion. Each test works on
 * copies in its own folder and judges a command by its exit status, its messages and the file it
 * wrote. Edits are confirmed by running the tree command again, so those tests also rely on the
 * tree's exact layout. Refused commands are expected to exit with 2 and to name the option or the
 * reason.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/CodePage.h"
#include "platform/Path.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"
#include "tools/ReverseRtl.h"

namespace {

const std::string kExamples = std::string(TQ_SOURCE_DIR) + "/examples/";

class EditToolCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* szName : {"1024x768.cfg", "gui_value2.cfg"})
            std::filesystem::copy_file(kExamples + szName, m_folder.PathOf(szName));
    }
    // Runs tolvaquist with a settings file of this test; stderr joins stdout when asked.
    CCommandOutput Run(const std::string& args, bool bWithErrors = false) const {
        return RunCommand(std::string(TQ_CLI_PATH) + " --settings " +
                          ShellQuote(m_folder.PathOf("SysCfg.ini")) + " " + args +
                          (bWithErrors ? " 2>&1" : " 2>/dev/null"));
    }
    std::string Main() const { return ShellQuote(m_folder.PathOf("1024x768.cfg")); }

    CTempFolder m_folder;
};

TEST_F(EditToolCommandTest, TreePrintsOneLabelPerLineIndentedByLevel) {
    const CCommandOutput tree = Run("tree " + Main());
    ASSERT_EQ(tree.iExitCode, 0);
    // Only the start is pinned, as the listing goes on. Item numbers are right-aligned: window 1
    // has four spaces before it and window 13 has three, so both colons stand in the same column.
    EXPECT_TRUE(tree.szOut.starts_with(
        "1024x768.cfg\n    1:[preview]\n      1:preview_wnd\n      preview_wnd=window\n"
        "      preview_wnd_cap0=Live View\n      preview_wnd_cap1=预览\n"
        "      preview_wnd_x=\n"))
        << tree.szOut.substr(0, 300);
    EXPECT_NE(tree.szOut.find("\n   13:[wizard]\n"), std::string::npos);

    // A language file cannot be listed by itself; the command asks for --reference instead.
    const CCommandOutput language = Run("tree " + ShellQuote(m_folder.PathOf("gui_value2.cfg")), true);
    EXPECT_EQ(language.iExitCode, 2);
    EXPECT_NE(language.szOut.find("--reference"), std::string::npos) << language.szOut;
}

TEST_F(EditToolCommandTest, ValuesGoOutAndComeBackInTheChosenLanguage) {
    const std::string szValues = ShellQuote(m_folder.PathOf("values.cfg"));
    const CCommandOutput unasked = Run("export-values " + Main() + " --out " + szValues, true);
    EXPECT_EQ(unasked.iExitCode, 2);
    EXPECT_NE(unasked.szOut.find("--english or --chinese"), std::string::npos) << unasked.szOut;

    // The English export takes the _cap0 texts: "Live View" is the value of preview_wnd_cap0 in
    // the tree test above. The section line is kept, and no control names are written.
    EXPECT_EQ(Run("export-values " + Main() + " --out " + szValues + " --english").iExitCode, 0);
    EXPECT_TRUE(m_folder.Read("values.cfg").starts_with("[preview]\r\nLive View\r\nChannel %d\r\n"));
    // This reads the file just exported, so the export has to come first.
    const CCommandOutput imported =
        Run("import-values " + Main() + " --from " + szValues + " --english --format tsv");
    EXPECT_EQ(imported.iExitCode, 0);
    EXPECT_EQ(imported.szOut, "0\t导入Value值\t成功\t\t\n");

    // A language is given here, so --from is the one answer still lacking.
    const CCommandOutput noFile = Run("import-values " + Main() + " --chinese", true);
    EXPECT_EQ(noFile.iExitCode, 2);
    EXPECT_NE(noFile.szOut.find("--from"), std::string::npos) << noFile.szOut;
}

TEST_F(EditToolCommandTest, ControlsAreAddedAndDeletedByName) {
    // Only --h is given for the area. The tree must then show h=30 from the command line, while
    // x=312, y=234 and w=400 are filled in by the program.
    const CCommandOutput added =
        Run("add-control " + Main() +
                " --window login --after 0 --name login_new --type button --english New"
                " --chinese 新 --h 30",
            true);
    EXPECT_EQ(added.iExitCode, 0) << added.szOut;
    EXPECT_NE(added.szOut.find("增加成功!"), std::string::npos);
    // The area not given is the one proposed for the control it follows.
    const std::string szTree = Run("tree " + Main()).szOut;
    EXPECT_NE(szTree.find("      login_new_cap1=新\n      login_new_x=312\n      login_new_y=234\n"
                          "      login_new_w=400\n      login_new_h=30\n"),
              std::string::npos);

    struct CCase {
        std::string szArgs;
        std::string szMessage;
    };
    // The elements are spelled CCase{...} because a loop over a braced list must deduce one
    // element type from them. The first case depends on the control added above: the same name in
    // the same window is refused. The others name an unknown window, leave out --name, give an
    // unknown type, or leave out --control.
    for (const CCase& c :
         {CCase{"add-control " + Main() + " --window login --after 0 --name login_new --type hint",
                "当前窗口下已存在名为login_new的控件"},
          CCase{"add-control " + Main() + " --window nowhere --name x --type hint", "--window nowhere"},
          CCase{"add-control " + Main() + " --window login --after 0 --type hint", "--name"},
          CCase{"add-control " + Main() + " --window login --after 0 --name x --type box", "--type box"},
          CCase{"delete-control " + Main() + " --window '[login]'", "--control"}}) {
        const CCommandOutput refused = Run(c.szArgs, true);
        EXPECT_EQ(refused.iExitCode, 2) << c.szArgs;
        EXPECT_NE(refused.szOut.find(c.szMessage), std::string::npos) << refused.szOut;
    }

    // Deletion comes after the refusals, since the duplicate-name case needs login_new to exist.
    // The window may be written with or without its brackets; with them it is quoted, because the
    // shell would read [login] as a file pattern.
    const CCommandOutput deleted =
        Run("delete-control " + Main() + " --window '[login]' --control login_new", true);
    EXPECT_EQ(deleted.iExitCode, 0) << deleted.szOut;
    // Searching for the bare name also catches leftover property lines such as login_new_x.
    EXPECT_EQ(Run("tree " + Main()).szOut.find("login_new"), std::string::npos);
}

TEST_F(EditToolCommandTest, ReverseWritesTheConvertedFile) {
    const std::string szOut = m_folder.PathOf("reversed.cfg");
    const CCommandOutput reversed =
        Run("reverse " + ShellQuote(m_folder.PathOf("gui_value2.cfg")) + " --out " + ShellQuote(szOut), true);
    EXPECT_EQ(reversed.iExitCode, 0);
    EXPECT_NE(reversed.szOut.find("转换结束!"), std::string::npos);
    // The expected bytes come from calling the conversion in this process on the same input. The
    // test therefore shows that the command passes the text through that function and writes the
    // result unchanged, not that the conversion itself is right.
    EXPECT_EQ(m_folder.Read("reversed.cfg"), ReverseRtlText(m_folder.Read("gui_value2.cfg")));

    const CCommandOutput noOutput = Run("reverse " + ShellQuote(m_folder.PathOf("gui_value2.cfg")), true);
    EXPECT_EQ(noOutput.iExitCode, 2);
    EXPECT_NE(noOutput.szOut.find("--out"), std::string::npos);
    // --out is given, so the refusal is about the input, which does not exist.
    const CCommandOutput noInput =
        Run("reverse " + ShellQuote(m_folder.PathOf("none.cfg")) + " --out x.cfg", true);
    EXPECT_EQ(noInput.iExitCode, 2);
    EXPECT_NE(noInput.szOut.find("无法读取文件"), std::string::npos);
}

}  // namespace
