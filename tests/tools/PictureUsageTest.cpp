#include "tools/PictureUsage.h"

#include <filesystem>

#include "PartnerFilesFixture.h"

namespace {

// Comment lines that keep the window sections out of the 200 lines read from "[bitmapinfo]" on.
const std::string kPadding = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "#\n";
    return text;
}();

class PictureUsageTest : public PartnerFilesTest {
  protected:
    // A resource tree of empty picture files under root/.
    void MakeTree(const std::vector<std::string>& lstFiles) {
        for (const std::string& szFile : lstFiles) m_folder.Write("root/" + szFile, "");
    }
};

TEST_F(PictureUsageTest, ExamplesReportTheirPlantedFaultsFromEitherMainFile) {
    for (const char* szFile : {"1024x768.cfg", "720x576.cfg"}) {
        SCOPED_TRACE(szFile);
        const std::string szPartner =
            kExampleFolder + (std::string(szFile) == "720x576.cfg" ? "1024x768.cfg" : "720x576.cfg");
        m_frontEnd.m_lstFolderAnswers = {kExampleFolder};
        m_frontEnd.m_lstFileAnswers = {{szPartner}};
        EXPECT_EQ(RunTool(kExampleFolder + szFile, &CMainWindow::OnPictureUsage),
                  (std::vector<std::string>{"错误 未使用图片:\\icon\\logo_old.png",
                                            "错误 未使用图片:\\sysres\\bmp\\btn_help_old.png",
                                            "错误 未找到图片:\\menu\\ptz_dir_bg.png"}));
        EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstFolderTitles.back()), "请选择GUI资源图片文件夹");
    }
}

TEST_F(PictureUsageTest, ReferencesAndFoundPicturesCompareByteForByte) {
    MakeTree({"icon/Logo.png", "icon/status.png", "icon/.hidden.png", "icon/sub/deep.png", "sysres/bmp/a.png",
              "sysres/bmp/b.png", "sysres/bmp/c.PNG", "sysres/cursor/arrow.png", "menu/head.png",
              "menu/bg.png"});
    const std::string szHeader =
        "[cursorinfo]\ncursornumber=1\ncursor0=arrow.png\n[iconinfo]\niconnumber=1\nicon0=status.png\n"
        "[popupmenu]\nmenu_head_bmp=/home/app/menu/head.png\n[bitmapinfo]\npair=a.png,b.png\nupper=c.PNG\n"
        "bitmap=d.bmp\n#gone=gone.png\n\n" +
        kPadding;
    const std::string szWindows =
        WindowText("preview", {CFixtureControl{"ok"}},
                   {"logo=/home/app/icon/logo.png", "bg=/opt/menu/bg.png"}) +
        WindowText("second", {CFixtureControl{"ok"}}, {"logo=/home/app/icon/logo.png"});
    const std::string szVga = m_folder.Write("cfg/1024x768.cfg", MainFileText(szWindows, szHeader));
    // The partner adds a cursor and names the current file's icon again (not repeated).
    m_folder.Write("cfg/720x576.cfg",
                   MainFileText(szWindows,
                                "[cursorinfo]\ncursornumber=2\ncursor0=arrow.png\ncursor1=wait.png\n"
                                "[iconinfo]\niconnumber=1\nicon0=status.png\n[bitmapinfo]\n" +
                                    kPadding));
    Settings().WriteInt(ESetting::AutoBmpFolder, 0);
    Settings().WriteInt(ESetting::AutoVga2Cvbs, 1);
    m_frontEnd.m_lstFolderAnswers = {m_folder.PathOf("root")};
    EXPECT_EQ(
        RunTool(szVga, &CMainWindow::OnPictureUsage),
        (std::vector<std::string>{
            "错误 未使用图片:\\icon\\Logo.png",    // letter case counts: reported both ways
            "错误 未使用图片:\\icon\\status.png",  // "[iconinfo]" names pictures under sysres\\bmp
            "错误 未使用图片:\\icon\\sub",         // a subfolder is an entry, its content is not read
            "错误 未使用图片:\\menu\\bg.png",
            "错误 未使用图片:\\sysres\\bmp\\c.PNG",  // only ".png" lines of "[bitmapinfo]" name pictures
            "错误 未找到图片:\\sysres\\bmp\\status.png",
            "错误 未找到图片:\\icon\\logo.png",  // once per window that names it
            "错误 未找到图片:\\bg.png",          // the first 9 characters go, whatever they are
            "错误 未找到图片:\\icon\\logo.png", "错误 未找到图片:\\sysres\\cursor\\wait.png"}));

    // The root found by itself is the parent of the file's folder.
    std::filesystem::rename(m_folder.PathOf("root/icon"), m_folder.PathOf("icon"));
    Settings().WriteInt(ESetting::AutoBmpFolder, 1);
    EXPECT_EQ(RunTool(szVga, &CMainWindow::OnPictureUsage).front(), "错误 未使用图片:\\icon\\Logo.png");
}

TEST_F(PictureUsageTest, UncheckedOutcomesShowOneUnknownRow) {
    const std::string szVga = CopyExample("1024x768.cfg");
    const std::string szLanguage = CopyExample("gui_value1.cfg");
    // A cancelled folder choice stops the check with its own notice.
    EXPECT_EQ(RunTool(szVga, &CMainWindow::OnPictureUsage),
              std::vector<std::string>{"不明 没有选择图片资源文件夹，故未检查此项"});
    // A cancelled partner choice leaves the remark empty.
    m_frontEnd.m_lstFolderAnswers = {kExampleFolder};
    EXPECT_EQ(RunTool(szVga, &CMainWindow::OnPictureUsage), std::vector<std::string>{"不明 "});
    Settings().WriteInt(ESetting::AutoVga2Cvbs, 1);
    m_frontEnd.m_lstFolderAnswers = {kExampleFolder};
    EXPECT_EQ(RunTool(szVga, &CMainWindow::OnPictureUsage),
              std::vector<std::string>{"不明 未找到匹配的配置文件，故未检查此项"});
    m_frontEnd.m_lstFileAnswers = {{kExampleFolder + "1024x768.cfg"}};  // the language file's reference
    EXPECT_EQ(RunTool(szLanguage, &CMainWindow::OnPictureUsage),
              std::vector<std::string>{"不明 多语言配置文件，该项未检查!"});
}

}  // namespace
