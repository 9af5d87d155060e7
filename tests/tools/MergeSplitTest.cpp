/*
 * Tests merging the 1024x768 (VGA) and 720x576 (CVBS) configuration files into one gui.cfg, and
 * splitting that file back into two. A merged position line holds a pair with the CVBS value
 * first, such as "x=8,12". Most tests run the window's merge or split command with scripted
 * answers, then compare result rows and file contents. Neither direction is fully lossless, so the
 * tests pin exactly which lines differ after a round trip. They also cover refusals, cancelling,
 * backups, and a split that has no CVBS file to take the header from.
 */
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "PartnerFilesFixture.h"
#include "cfg/CfgFile.h"
#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "platform/ProgressState.h"
#include "tools/MergeConfig.h"
#include "tools/SplitConfig.h"

namespace {

// Adds the two commands to the fixture for partner files. Both helpers queue the answer before
// they start the tool, because the question is asked while the command runs.
class MergeSplitTest : public PartnerFilesTest {
  protected:
    // Merges szCurrent with szPartner (answering the partner question) and gives the rows.
    std::vector<std::string> Merge(const std::string& szCurrent, const std::string& szPartner) {
        // An empty partner queues nothing and leaves the queue as it is, so the file question
        // counts as cancelled only if no earlier answer is left in it.
        if (!szPartner.empty()) m_frontEnd.m_lstFileAnswers = {{szPartner}};
        return RunTool(szCurrent, &CMainWindow::OnMerge);
    }
    std::vector<std::string> Split(const std::string& szMerged, const std::string& szOutFolder) {
        // An empty folder name likewise leaves the queue alone; a test that wants this question
        // cancelled has to clear m_lstFolderAnswers itself.
        if (!szOutFolder.empty()) m_frontEnd.m_lstFolderAnswers = {szOutFolder};
        return RunTool(szMerged, &CMainWindow::OnSplit);
    }
};

// The 1-based numbers of the lines that differ between two texts of the same line count.
std::vector<int> DifferingLines(const std::string& a, const std::string& b) {
    // Lines are cut at "\n" only, so the "\r" stays in the compared text and a changed line ending
    // counts as a difference. A missing "\n" at the very end goes unnoticed.
    std::istringstream left(a), right(b);
    std::vector<int> differing;
    std::string x, y;
    for (int i = 1; std::getline(left, x); ++i) {
        // The negative values cannot be mistaken for line numbers: -1 means the second text is
        // shorter, -2 that it is longer. Without them, a lost or added line would show up as a
        // long list of shifted lines.
        if (!std::getline(right, y)) return {-1};
        if (x != y) differing.push_back(i);
    }
    // The loop stops when the first text runs out, before it reads from the second, so a surplus
    // line is still there to be found.
    if (std::getline(right, y)) return {-2};
    return differing;
}

// Merges the examples, splits the result into another folder and merges again. The first merge may
// change a few lines, but the second has to reproduce the merged file byte for byte.
TEST_F(MergeSplitTest, ExamplesRoundTripThroughMergeSplitAndMergeAgain) {
    const std::string szVga = CopyExample("1024x768.cfg", "a/1024x768.cfg");
    const std::string szCvbs = CopyExample("720x576.cfg", "a/720x576.cfg");
    const std::string szMerged = m_folder.PathOf("a/gui.cfg");
    // The merged file is named gui.cfg and goes into the folder of the current file, which is also
    // the folder opened afterwards.
    EXPECT_EQ(Merge(szVga, szCvbs), std::vector<std::string>{"完成 " + szMerged});
    ASSERT_EQ(m_frontEnd.m_lstProgressTexts.size(), 1u);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstProgressTexts[0]), "正在合并配置文件，请稍后……");
    EXPECT_EQ(m_frontEnd.m_lstOpenedFolders, std::vector<std::string>{m_folder.PathOf("a")});
    const std::string szMergedText = m_folder.Read("a/gui.cfg");
    // The title has x 8 and y 6 on the CVBS screen, and x 12 and y 8 on the VGA screen; the CVBS
    // value comes first although the VGA file is the current one here.
    EXPECT_NE(szMergedText.find("\r\npreview_chn_title_x=8,12\r\npreview_chn_title_y=6,8\r\n"),
              std::string::npos);

    const std::string szOut = m_folder.PathOf("b");
    std::filesystem::create_directories(szOut);
    // The rows come in a fixed order, CVBS before VGA. Only the CVBS row names a source for its
    // header, the file found beside the merged one in "a", not in the output folder.
    EXPECT_EQ(Split(szMerged, szOut),
              (std::vector<std::string>{"完成 " + szOut + "/720x576.cfg（文件头取自" + szCvbs + "）",
                                        "完成 " + szOut + "/1024x768.cfg"}));
    // The CVBS file gets its header and its hint control's lines from the file beside the merged
    // one. What the merge itself changed stays changed: the first of the two "rec_btn_ok" carries
    // the second one's position, and the CVBS file has the VGA file's Chinese caption.
    EXPECT_EQ(DifferingLines(m_folder.Read("b/1024x768.cfg"), m_folder.Read("a/1024x768.cfg")),
              std::vector<int>{435});
    EXPECT_EQ(DifferingLines(m_folder.Read("b/720x576.cfg"), m_folder.Read("a/720x576.cfg")),
              (std::vector<int>{247, 435}));

    EXPECT_EQ(Merge(szOut + "/1024x768.cfg", szOut + "/720x576.cfg"),
              std::vector<std::string>{"完成 " + szOut + "/gui.cfg"});
    // Equal bytes show that the split kept all that a merge uses, and that the changes made by the
    // first merge do not grow with further rounds.
    EXPECT_EQ(m_folder.Read("b/gui.cfg"), szMergedText);
}

TEST_F(MergeSplitTest, SplitAsksBeforeReplacingAndKeepsBackups) {
    // Both texts are kept before anything runs, since the split later writes to the very files
    // they were read from.
    const std::string szVgaText = m_folder.Read(CopyExample("1024x768.cfg")),
                      szCvbsText = m_folder.Read(CopyExample("720x576.cfg"));
    Merge(m_folder.PathOf("1024x768.cfg"), m_folder.PathOf("720x576.cfg"));
    const std::string szMerged = m_folder.PathOf("gui.cfg");

    m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::No};
    EXPECT_EQ(Split(szMerged, m_folder.Path()),
              std::vector<std::string>{"取消 已有的配置文件没有被替换，未拆分"});
    ASSERT_FALSE(m_frontEnd.m_lstMessages.empty());
    // One question covers both outputs, so it has to name both paths. Answering no leaves both
    // files as they were, not just one of them.
    const std::string szQuestion = GbkToUtf8(m_frontEnd.m_lstMessages.back().szText);
    EXPECT_NE(szQuestion.find(m_folder.PathOf("720x576.cfg")), std::string::npos) << szQuestion;
    EXPECT_NE(szQuestion.find(m_folder.PathOf("1024x768.cfg")), std::string::npos) << szQuestion;
    EXPECT_EQ(m_folder.Read("720x576.cfg"), szCvbsText);
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), szVgaText);

    m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::Yes};
    // The old 720x576.cfg is the header source, the backed-up file and the output path all at
    // once. Its contents therefore have to be read before the new file takes its place.
    EXPECT_EQ(Split(szMerged, m_folder.Path()),
              (std::vector<std::string>{"完成 " + m_folder.PathOf("720x576.cfg") + "（文件头取自" +
                                            m_folder.PathOf("720x576.cfg") + "）（原文件已备份为" +
                                            m_folder.PathOf("720x576BAK.cfg") + "）",
                                        "完成 " + m_folder.PathOf("1024x768.cfg") + "（原文件已备份为" +
                                            m_folder.PathOf("1024x768BAK.cfg") + "）"}));
    EXPECT_EQ(m_folder.Read("720x576BAK.cfg"), szCvbsText);
    EXPECT_EQ(m_folder.Read("1024x768BAK.cfg"), szVgaText);
    // These are the same two lines as in the round trip through a separate folder, so replacing
    // the source in place loses nothing more.
    EXPECT_EQ(DifferingLines(m_folder.Read("720x576.cfg"), szCvbsText), (std::vector<int>{247, 435}));
}

TEST_F(MergeSplitTest, SplitWithoutASourceWritesTheScreenValuesAndSaysWhatIsLost) {
    Merge(CopyExample("1024x768.cfg", "a/1024x768.cfg"), CopyExample("720x576.cfg", "a/720x576.cfg"));
    // Copying the merged file alone into "c" separates it from the CVBS file it was made from, so
    // the split finds no usable header source beside it.
    const std::string szMerged = m_folder.Write("c/gui.cfg", m_folder.Read("a/gui.cfg"));
    const std::string szOut = m_folder.PathOf("c");
    m_folder.Write("c/720x576.cfg", "not a configuration file\r\n");  // beside it, but no source
    m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::Yes};           // replace it
    const std::vector<std::string> rows = Split(szMerged, szOut);     // the file question is cancelled
    ASSERT_FALSE(m_frontEnd.m_lstFileRequests.empty());
    // The file beside the merged one is no configuration file, so the user is asked for a header
    // source. The queue has no answer left, which cancels the question, and the split goes on
    // without one.
    EXPECT_EQ(m_frontEnd.m_lstFileRequests.back().szOption, "--cvbs-header");
    // Two rows report the written files and the third is the warning. The CVBS row mentions the
    // backup but no header source, because there was none.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "完成 " + szOut + "/720x576.cfg（原文件已备份为" + szOut + "/720x576BAK.cfg）");
    EXPECT_EQ(
        rows[2],
        "警告 720x576.cfg的文件头无从恢复：[screeninfo]的width、height、output已按该输出写入，其余文件头内容（字体大小、菜单尺寸、注释等）和提示控件的位置沿用1024x768.cfg的值，请核对");
    const std::string szCvbs = m_folder.Read("c/720x576.cfg");
    EXPECT_NE(szCvbs.find("[screeninfo]\r\nwidth=720\r\nheight=576\r\noutput=CVBS\r\n"), std::string::npos);
    // Only the screen values changed in the header; the windows follow as split.
    EXPECT_EQ(DifferingLines(szCvbs, m_folder.Read("a/720x576.cfg")),
              (std::vector<int>{1, 2, 7, 8, 43, 44, 247, 435, 764, 765, 766, 767}));
}

// Merges the same two files from both sides to show what depends on the current file and what does
// not. The order inside a pair is fixed, while the Chinese captions follow the current file.
TEST_F(MergeSplitTest, MergeSetsPairsWithTheProfileRules) {
    // The last four fields are x, y, width and height, and an empty one leaves that line out of
    // the file. A hint has none of them, so it comes through the merge without pairs.
    const CFixtureControl tip{"tip", "hint", "Tip", "提示", "", "", "", ""};
    auto file = [&](const std::vector<CFixtureControl>& controls) {
        return MainFileText(WindowText("preview", controls));
    };
    // This side has no "lbl_x" while the other has 3. The merge counts the missing value as 0 and
    // writes "0,3".
    const std::string szCvbs =
        m_folder.Write("720x576.cfg", file({{"ok", "button", "OK", "确定", "10", "2", "30", "40"},
                                            tip,
                                            {"row", "item", "Row", "行", "", "", "5", ""},
                                            {"lbl", "static", "Label", "标签", "", "6", "7", "8"}}));
    const std::string szVga =
        m_folder.Write("1024x768.cfg", file({{"ok", "button", "OK", "确认", "20", "4", "60", "80"},
                                             tip,
                                             {"row", "item", "Row", "行", "", "", "9", ""},
                                             {"lbl", "static", "Label", "标签", "3", "12", "14", "16"}}));
    m_folder.Write("gui.cfg", "an older merged file");
    EXPECT_EQ(Merge(szCvbs, szVga), std::vector<std::string>{"完成 " + m_folder.PathOf("gui.cfg")});
    // The current file's text with pairs "CVBS,VGA"; the missing "lbl_x" goes to the end of its section.
    std::string szExpected = file({{"ok", "button", "OK", "确定", "10,20", "2,4", "30,60", "40,80"},
                                   tip,
                                   {"row", "item", "Row", "行", "", "", "5,9", ""},
                                   {"lbl", "static", "Label", "标签", "", "6,12", "7,14", "8,16"}});
    // The 13 characters are "bmpnumber=0" with its CR LF, so the new line goes right behind the
    // last line of the section and not beside the other "lbl" lines.
    szExpected.insert(szExpected.find("bmpnumber=0\r\n") + 13, "lbl_x=0,3\r\n");
    EXPECT_EQ(m_folder.Read("gui.cfg"), szExpected);

    // From the other side the pairs keep their order; the Chinese captions are the current file's.
    EXPECT_EQ(Merge(szVga, szCvbs), std::vector<std::string>{"完成 " + m_folder.PathOf("gui.cfg")});
    // Now the VGA file is the current one, yet x is still "10,20" with the CVBS value first. A
    // reader of the merged file can rely on that order whichever file the merge began from.
    const std::string szFromVga = m_folder.Read("gui.cfg");
    EXPECT_NE(szFromVga.find("\r\nok_x=10,20\r\nok_y=2,4\r\nok_w=30,60\r\nok_h=40,80\r\n"),
              std::string::npos);
    EXPECT_NE(szFromVga.find(Utf8ToGbk("ok_cap1=确认")), std::string::npos);
}

// Each folder holds one situation in which a merge has to stop. The test checks the row shown to
// the user, the code recorded in the context, and that no gui.cfg appears.
TEST_F(MergeSplitTest, RefusedMergesWriteNothingAndSayWhy) {
    const CFixtureControl ok{"ok"};
    CFixtureControl okApply = ok;
    okApply.szEnglish = "Apply";
    const std::string szPreview = WindowText("preview", {ok});
    m_folder.Write("english/720x576.cfg", MainFileText(WindowText("preview", {okApply})));
    // Both files in this folder have two windows with one control each, so the counts agree and
    // only the names "main" and "menu" can cause the refusal.
    m_folder.Write("window/720x576.cfg", MainFileText(szPreview + WindowText("main", {ok})));
    m_folder.Write("count/720x576.cfg", MainFileText(WindowText("preview", {ok, ok})));
    m_folder.Write("broken/720x576.cfg", "no window sections\r\n");
    for (const char* szFolder : {"english", "count", "broken", "cancel"})
        m_folder.Write(std::string(szFolder) + "/1024x768.cfg", MainFileText(szPreview));
    m_folder.Write("window/1024x768.cfg", MainFileText(szPreview + WindowText("menu", {ok})));
    m_folder.Write("name/main.cfg", MainFileText(szPreview));
    m_folder.Write("merged/gui.cfg", MainFileText(szPreview));
    struct CCase {
        std::string szFile;
        std::string szPartner;
        std::string szRow;
        int iCode;
    };
    // The last two cases share one code but differ in the row text: a file name that is neither of
    // the two expected ones, and a file that is already merged. Both stop before a partner
    // matters, so none is given.
    const CCase cases[] = {
        {"english/1024x768.cfg", "english/720x576.cfg", "失败 控件名称或英文Value值不一致",
         kErrorMergeMismatch},
        {"window/1024x768.cfg", "window/720x576.cfg", "失败 窗口名称不一致", kErrorMergeMismatch},
        {"count/1024x768.cfg", "count/720x576.cfg", "失败 窗口数量、总控件数或总图片数不一致",
         kErrorMergeMismatch},
        {"broken/1024x768.cfg", "broken/720x576.cfg", "失败 初始化文件错误", kErrorMergeInit},
        {"cancel/1024x768.cfg", "", "取消 用户选择了取消", kErrorMergeStopped},
        {"name/main.cfg", "", "失败 文件名错误，请选择正确的文件(1024x768.cfg或720x576.cfg)!",
         kErrorMergeFileName},
        {"merged/gui.cfg", "", "失败 新版本配置文件，无需合并", kErrorMergeFileName},
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.szFile);
        // An answer left over from an earlier case would be taken as this case's partner and turn
        // the cancelled question into a merge.
        m_frontEnd.m_lstFileAnswers.clear();
        // A new window per case gives a new context, so the single notice expected below belongs
        // to this case alone.
        CMainWindow window(m_frontEnd, Settings());
        window.OnDropFiles({m_folder.PathOf(test.szFile)});
        if (!test.szPartner.empty()) m_frontEnd.m_lstFileAnswers = {{m_folder.PathOf(test.szPartner)}};
        window.OnMerge();
        EXPECT_EQ(RowTexts(window.GetRows()), std::vector<std::string>{test.szRow});
        const std::vector<CCheckResult> notices = window.GetContext()->GetResults(kItemMergeNotice);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].m_iCode, test.iCode);
        const std::string szFolder = std::filesystem::path(m_folder.PathOf(test.szFile)).parent_path();
        // In this one case gui.cfg is the input itself, so it exists although nothing was merged.
        if (test.szFile != "merged/gui.cfg") {
            EXPECT_FALSE(std::filesystem::exists(szFolder + "/gui.cfg"));
        }
    }
    EXPECT_TRUE(m_frontEnd.m_lstOpenedFolders.empty());

    // With "autoVGA2CVBS" a missing partner is asked for with its own title.
    Settings().WriteInt(ESetting::AutoVga2Cvbs, 1);
    m_frontEnd.m_lstFileRequests.clear();
    EXPECT_EQ(Merge(m_folder.PathOf("cancel/1024x768.cfg"), ""),
              std::vector<std::string>{"取消 用户选择了取消"});
    ASSERT_EQ(m_frontEnd.m_lstFileRequests.size(), 1u);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstFileRequests[0].szTitle), "未找到文件720x576.cfg，请手动选择文件!");
}

TEST_F(MergeSplitTest, CancelledMergeKeepsTheOldMergedFile) {
    const std::string szVga = CopyExample("1024x768.cfg"), szCvbs = CopyExample("720x576.cfg");
    m_folder.Write("gui.cfg", "an older merged file");
    // Calls the merge directly instead of through the window, so that the cancel request is set
    // before the work begins and the test does not depend on timing.
    CCheckContext context(szVga, szVga);
    ASSERT_TRUE(context.IsOk());
    CProgressState progress;
    progress.RequestCancel();
    const CMergeOutcome outcome = MergeWithPartner(context, szCvbs, progress);
    EXPECT_EQ(outcome.status, EMergeStatus::Cancelled);
    EXPECT_EQ(GbkToUtf8(outcome.szNotice), "用户选择了取消");
    EXPECT_EQ(progress.GetCounter(), 100);  // the progress dialog closes
    // The target already exists before the merge, so the old text shows that a cancelled run
    // neither empties nor partly overwrites it.
    EXPECT_EQ(m_folder.Read("gui.cfg"), "an older merged file");
}

// Follows position lines that one file lacks: the merge appends them at the end of the section,
// and the split has to put them back beside their control or drop them.
TEST_F(MergeSplitTest, SplitRestoresAppendedPositionLines) {
    // "lbl" lacks "_h" and "btn" lacks "_x" in the VGA file; the CVBS file has "lbl_h" only.
    auto file = [&](const std::vector<std::string>& lbl, const std::string& szBtnY) {
        return MainFileText(
            WindowText("preview", {{"top", "button", "Top", "顶", "1", "2", "3", "4"},
                                   {"lbl", "static", "Label", "标签", lbl[0], lbl[1], lbl[2], lbl[3]},
                                   {"btn", "button", "Go", "走", "", szBtnY, "10", "11"},
                                   {"end", "button", "End", "尾", "13", "14", "15", "16"}}));
    };
    // Here "lbl" has x 5, y 12 and width 7 but no height, and "btn" has y 9 but no x. The CVBS
    // file has 5 as the height of "lbl" and also lacks "btn_x".
    const std::string szVga = m_folder.Write("1024x768.cfg", file({"5", "12", "7", ""}, "9"));
    const std::string szCvbsText = file({"25", "26", "27", "5"}, "29");
    m_folder.Write("720x576.cfg", szCvbsText);
    EXPECT_EQ(Merge(szVga, m_folder.PathOf("720x576.cfg")),
              std::vector<std::string>{"完成 " + m_folder.PathOf("gui.cfg")});
    const std::string szMerged = m_folder.Read("gui.cfg");
    // The height missing from the VGA file comes out as -12, not 0, in a file where "lbl_y" is 12.
    // "btn_x" is missing on both sides and becomes "0,0".
    const std::size_t nAppended = szMerged.find("bmpnumber=0\r\nlbl_h=5,-12\r\nbtn_x=0,0\r\n");
    ASSERT_NE(nAppended, std::string::npos) << szMerged;
    // Counting the line breaks before "bmpnumber=0" gives the number of lines above it. That line
    // is one further and "lbl_h" two further, hence the 2 for a number that starts at 1.
    const int iLine = 2 + static_cast<int>(std::count(szMerged.begin(), szMerged.begin() + nAppended, '\n'));

    const std::string szOut = m_folder.PathOf("out");
    std::filesystem::create_directories(szOut);
    EXPECT_EQ(Split(m_folder.PathOf("gui.cfg"), szOut),
              (std::vector<std::string>{
                  "完成 " + szOut + "/720x576.cfg（文件头取自" + m_folder.PathOf("720x576.cfg") + "）",
                  "完成 " + szOut + "/1024x768.cfg",
                  "警告 第" + std::to_string(iLine) +
                      "行的lbl_h位于段[preview]末尾，不再属于控件lbl，已移到该控件的位置行之后；"
                      "再次合并时该行的位置会不同"}));
    // "btn_x" only repeated the missing line's 0 and is left out; "lbl_h" goes back to its control.
    EXPECT_EQ(m_folder.Read("out/720x576.cfg"), szCvbsText);
    // The VGA file does not come back unchanged: it gains the "lbl_h=-12" that the merge made up.
    // The 9 characters skip "lbl_w=7" and its CR LF, so the line is expected right after the
    // width.
    std::string szVgaExpected = m_folder.Read("1024x768.cfg");
    szVgaExpected.insert(szVgaExpected.find("lbl_w=7\r\n") + 9, "lbl_h=-12\r\n");
    EXPECT_EQ(m_folder.Read("out/1024x768.cfg"), szVgaExpected);
}

// Checks what counts as a merged file and that stopping at the folder question leaves the existing
// files alone.
TEST_F(MergeSplitTest, SplitTakesOnlyMergedFiles) {
    const std::string szVga = CopyExample("1024x768.cfg"), szCvbs = CopyExample("720x576.cfg");
    EXPECT_EQ(Split(szVga, m_folder.Path()), std::vector<std::string>{"失败 非新版本配置文件，无法拆分"});
    EXPECT_TRUE(m_frontEnd.m_lstFolderTitles.empty());  // refused before asking where to
    // A merged file is known by its pairs under any name; without a folder nothing is written.
    Merge(szVga, szCvbs);
    // Under the name merged.cfg the file can be recognised only by its contents, and the command
    // has to get as far as asking for a folder.
    std::filesystem::rename(m_folder.PathOf("gui.cfg"), m_folder.PathOf("merged.cfg"));
    // Split is called with an empty folder below and does not touch the queue, so clearing it here
    // makes sure that the question is cancelled.
    m_frontEnd.m_lstFolderAnswers.clear();
    const std::string szCvbsBefore = m_folder.Read("720x576.cfg");
    EXPECT_EQ(Split(m_folder.PathOf("merged.cfg"), ""),
              std::vector<std::string>{"取消 没有选择保存文件夹，未拆分"});
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstFolderTitles.back()), "请选择拆分后配置文件的保存文件夹");
    EXPECT_EQ(m_folder.Read("720x576.cfg"), szCvbsBefore);
}

}  // namespace
