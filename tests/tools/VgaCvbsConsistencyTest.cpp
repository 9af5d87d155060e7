/*
 * Compares a main file with its partner for the other resolution and checks the rows that the main
 * window then shows. The tests write or copy files into a temporary folder, set through SysCfg.ini
 * whether the partner is found or asked for, and run the command in a new window. The front end
 * lives for a whole test, so its recorded dialog requests add up over several runs.
 */
#include "tools/VgaCvbsConsistency.h"

#include "PartnerFilesFixture.h"

namespace {

using VgaCvbsConsistencyTest = PartnerFilesTest;

TEST_F(VgaCvbsConsistencyTest, ExamplesDifferInOneChineseCaptionSeenFromEitherSide) {
    // Both copies lie in one folder, which the second half of the test needs to find the partner
    // without a dialog.
    const std::string szVga = CopyExample("1024x768.cfg"), szCvbs = CopyExample("720x576.cfg");
    m_frontEnd.m_lstFileAnswers = {{szCvbs}};
    EXPECT_EQ(RunTool(szVga, &CMainWindow::OnVgaCvbsConsistency),
              (std::vector<std::string>{
                  "错误 行号:247\n窗口名:[mainmenu]\n中文value值不一致\n控件名称:main_btn_record\n"
                  "1024x768.cfg文件中Value:录像设置\n720x576.cfg文件中Value:录像配置"}));
    // Guards the index below, and gives the count that must stay the same once the partner is
    // found automatically.
    ASSERT_EQ(m_frontEnd.m_lstFileRequests.size(), 1u);
    const CFileDialogRequest& request = m_frontEnd.m_lstFileRequests[0];
    EXPECT_EQ(GbkToUtf8(request.szTitle), "请选择720x576.cfg文件!");
    EXPECT_EQ(request.szInitialName, "720x576.cfg");
    EXPECT_EQ(request.szOption, "--partner");

    // With "autoVGA2CVBS" the partner beside the file is taken without asking.
    Settings().WriteInt(ESetting::AutoVga2Cvbs, 1);
    // Now the other file is the current one: its name and value come first in the row and the
    // partner's second.
    EXPECT_EQ(RunTool(szCvbs, &CMainWindow::OnVgaCvbsConsistency),
              (std::vector<std::string>{
                  "错误 行号:247\n窗口名:[mainmenu]\n中文value值不一致\n控件名称:main_btn_record\n"
                  "720x576.cfg文件中Value:录像配置\n1024x768.cfg文件中Value:录像设置"}));
    EXPECT_EQ(m_frontEnd.m_lstFileRequests.size(), 1u);
}

TEST_F(VgaCvbsConsistencyTest, RefusalsShowTheirNotice) {
    const std::string szVga = CopyExample("1024x768.cfg");
    CopyExample("1024x768.cfg", "gui.cfg");
    CopyExample("1024x768.cfg", "main.cfg");
    m_folder.Write("sub/1024x768.cfg", "no window sections\r\n");
    // Kept in a subfolder, because a 720x576.cfg beside the main file would be found and spoil the
    // case that expects no partner.
    const std::string szBroken = m_folder.Write("sub/720x576.cfg", "no window sections\r\n");
    // A full copy of the proper partner whose name differs by a capital X, so the refusal rests on
    // the name and not on the content.
    const std::string szWrongCase = CopyExample("720x576.cfg", "sub2/720X576.cfg");
    struct CCase {
        std::string szFile;
        bool bAuto;
        // One inner list for each file dialog, holding the chosen paths. An empty outer list
        // stands for a dialog closed without a choice.
        std::vector<std::vector<std::string>> answers;
        std::string szRow;
    };
    const CCase cases[] = {
        {"gui.cfg", true, {}, "不明 文件名错误,文件名:gui.cfg 新版本的配置文件，故未检查此项"},
        {"main.cfg", false, {}, "不明 文件名错误,文件名:main.cfg 文件名错误，故未检查此项"},
        {"1024x768.cfg", true, {}, "不明 文件名错误,文件名:1024x768.cfg 未找到匹配的配置文件，故未检查此项"},
        {"1024x768.cfg", false, {}, "不明 文件名错误,文件名:1024x768.cfg 没有选择文件，故未检查此项"},
        {"1024x768.cfg",
         false,
         {{szWrongCase}},
         "不明 文件名错误,文件名:1024x768.cfg 主辅口文件不对应，故未检查此项"},
        {"1024x768.cfg",
         false,
         {{szBroken}},
         "不明 文件名错误,文件名:1024x768.cfg 配置文件初始化出错，故未检查此项"},
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.szRow);
        // Written in both directions for each case, since the value stays in SysCfg.ini and would
        // carry over from the case before.
        Settings().WriteInt(ESetting::AutoVga2Cvbs, test.bAuto ? 1 : 0);
        // Replaces the whole list, so an answer left over from an earlier case cannot reach this
        // one.
        m_frontEnd.m_lstFileAnswers.assign(test.answers.begin(), test.answers.end());
        EXPECT_EQ(RunTool(m_folder.PathOf(test.szFile), &CMainWindow::OnVgaCvbsConsistency),
                  std::vector<std::string>{test.szRow});
    }
    // No file chosen at all.
    CMainWindow window(m_frontEnd, Settings());
    window.OnVgaCvbsConsistency();
    EXPECT_EQ(RowTexts(window.GetRows()), std::vector<std::string>{"不明 配置文件未初始化或初始化出错"});
}

TEST_F(VgaCvbsConsistencyTest, WindowsAndControlsAreMatchedByPosition) {
    const CFixtureControl ok{"ok"}, cancel{"cancel", "button", "Cancel", "取消"};
    const std::string szVga =
        m_folder.Write("1024x768.cfg", MainFileText(WindowText("preview", {ok, cancel}) +
                                                    WindowText("menu", {ok}, {"bg=/home/app/a.png"}) +
                                                    WindowText("tail", {ok})));
    CFixtureControl okUpper = ok;
    okUpper.szEnglish = "Ok";  // letter case counts
    const std::string szCvbs = m_folder.Write(
        "720x576.cfg",
        MainFileText(WindowText("preview", {okUpper}) + WindowText("other", {ok}, {"bg=/home/app/a.png"})));
    Settings().WriteInt(ESetting::AutoVga2Cvbs, 1);
    // [menu] meets the partner's [other] at the same position: names are not compared.
    EXPECT_EQ(
        RunTool(szVga, &CMainWindow::OnVgaCvbsConsistency),
        (std::vector<std::string>{
            "错误 行号:-1\n窗口名:\n窗口数量不一致", "错误 行号:4\n窗口名:[preview]\n实际的控件数量不一致",
            "错误 行号:8\n窗口名:[preview]\n定义的控件数量不一致",
            // The current file's second control has no counterpart: an empty partner value.
            "错误 行号:18\n窗口名:[preview]\n中文value值不一致\n控件名称:cancel\n1024x768.cfg文件中Value:取消\n"
            "720x576.cfg文件中Value:",
            "错误 行号:9\n窗口名:[preview]\n英文value值不一致\n控件名称:ok\n1024x768.cfg文件中Value:OK\n"
            "720x576.cfg文件中Value:Ok",
            "错误 行号:17\n窗口名:[preview]\n英文value值不一致\n控件名称:cancel\n1024x768.cfg文件中Value:Cancel\n"
            "720x576.cfg文件中Value:"}));

    // Identical files: one row.
    m_folder.Write("720x576.cfg", m_folder.Read("1024x768.cfg"));
    // The remark of a correct result is empty, and RowTexts still puts a blank after the status.
    EXPECT_EQ(RunTool(szVga, &CMainWindow::OnVgaCvbsConsistency), std::vector<std::string>{"正确 "});
}

}  // namespace
