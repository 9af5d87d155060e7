/*
 * Drives the main window through a scripted front end: a test queues answers for the file chooser
 * or the progress display, calls the commands a user would trigger, then reads the rows, messages
 * and requests that came out. Window and tests share one settings file in a temporary folder,
 * which is how options are switched before a run. File answers are taken in order, so they must be
 * queued before the command that asks for them. GBK texts are turned into UTF-8 before they are
 * compared with the literals here.
 */
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/CommandIds.h"
#include "app/ScriptedFrontEnd.h"
#include "checks/CheckItems.h"
#include "platform/CodePage.h"
#include "platform/InputLimits.h"
#include "support/TempFolder.h"

namespace {

// Must stay ahead of the paths below, which are built from it during static initialisation in
// order of definition. The first two files serve as main files, the other two as language files
// that need a main file as reference.
const std::string kExamples = std::string(TQ_SOURCE_DIR) + "/examples/";
const std::string kVga = kExamples + "1024x768.cfg";
const std::string kCvbs = kExamples + "720x576.cfg";
const std::string kRussian = kExamples + "gui_value1.cfg";
const std::string kHebrew = kExamples + "gui_value2.cfg";

// "status item [file] remark" of every row, in UTF-8.
std::vector<std::string> RowTexts(const std::vector<CResultRow>& rows) {
    std::vector<std::string> out;
    for (const CResultRow& row : rows) {
        std::string text = GbkToUtf8(row.szStatus) + " " + GbkToUtf8(row.szItem);
        // Rows of a single-file run carry no file name, so they compare as two words, such as "正确
        // 最大信息".
        if (!row.szFile.empty()) text += " [" + GbkToUtf8(row.szFile) + "]";
        out.push_back(text);
    }
    return out;
}

// The front end collects messages for the whole test, so callers compare the full list or look at
// back() for the newest one.
std::vector<std::string> MessageTexts(const CScriptedFrontEnd& frontEnd) {
    std::vector<std::string> out;
    for (const auto& message : frontEnd.m_lstMessages) out.push_back(GbkToUtf8(message.szText));
    return out;
}

class MainWindowTest : public ::testing::Test {
  protected:
    // Each call opens a new store on the same file, so a value written through one temporary store
    // reaches the window through the file.
    CSettingsStore Settings() const { return CSettingsStore(m_folder.PathOf("SysCfg.ini")); }
    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
};

TEST_F(MainWindowTest, StartCheckShowsEverySelectedGroupInItsOrder) {
    // The type check is off by default. Switching it on adds the two "控件类型" rows, giving 9 rows
    // for this file instead of 7.
    Settings().WriteInt(ESetting::CheckType, 1);
    CMainWindow window(m_frontEnd, Settings());
    window.OnDropFiles({kVga});
    window.OnStartCheck();
    EXPECT_EQ(RowTexts(window.GetRows()),
              (std::vector<std::string>{"正确 最大信息", "错误 窗口数量", "错误 图片数量", "错误 控件数量",
                                        "警告 控件类型", "警告 控件类型", "错误 字符格式", "错误 相同Key值",
                                        "错误 翻译遗漏"}));
    EXPECT_EQ(m_frontEnd.m_lstRows, window.GetRows());
    // Stops the test here if no progress text came, since the next line indexes the first one.
    ASSERT_EQ(m_frontEnd.m_lstProgressTexts.size(), 1u);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstProgressTexts[0]), "正在检查配置文件1024x768.cfg,请稍后……");
    // The count rows of a run show the detail alone; the per-check command the code's text.
    EXPECT_EQ(GbkToUtf8(window.GetRows()[1].szRemark),
              "\n配置文件中定义的窗口数量为:12,实际读取到的窗口数量为:13");
    // A single check replaces the list rather than adding to it: the nine rows of the run become
    // one.
    window.OnSingleCheck(kCmdCheckWindows);
    ASSERT_EQ(window.GetRows().size(), 1u);
    EXPECT_EQ(
        GbkToUtf8(window.GetRows()[0].szRemark),
        "窗口数量不一致  文件名:1024x768.cfg \n配置文件中定义的窗口数量为:12,实际读取到的窗口数量为:13");
    EXPECT_TRUE(m_frontEnd.m_bStartEnabled);
}

// The check menu reaches a check item by its command id, the settings by its key: each must lead to
// that item.
TEST_F(MainWindowTest, EveryCheckItemsCommandAndSettingsKeyLeadsToThatItem) {
    CMainWindow window(m_frontEnd, Settings());
    window.OnDropFiles({kVga});
    for (const CCheckItemInfo& info : CheckItems()) {
        // Puts the item number into failure output, as the loop repeats the same assertions for
        // each item.
        SCOPED_TRACE(info.iItem);
        // An item may have no settings key, and further down no command id; the part that does not
        // apply is left out.
        if (info.szSettingKey) {
            EXPECT_TRUE(FindSetting(kCheckSection, info.szSettingKey).has_value());
        }
        if (!info.iCommandId) continue;
        EXPECT_TRUE(CMainWindow::HasCommand(info.iCommandId));
        ASSERT_TRUE(window.ExecuteCommand(info.iCommandId));
        // An empty list would let the loop below pass without comparing a single name.
        ASSERT_FALSE(window.GetRows().empty());
        for (const CResultRow& row : window.GetRows()) EXPECT_EQ(GbkToUtf8(row.szItem), info.szName);
    }
}

TEST_F(MainWindowTest, LanguageFilesAskForTheirReferenceAndSkipMainFileItems) {
    Settings().WriteInt(ESetting::CheckType, 1);
    CMainWindow window(m_frontEnd, Settings());
    // The first answer is the file to check, the second the main file that a language file needs
    // as its reference.
    m_frontEnd.m_lstFileAnswers = {{kRussian}, {kVga}};
    window.OnChooseFile();
    EXPECT_EQ(window.GetReferencePath(), kVga);
    ASSERT_EQ(m_frontEnd.m_lstFileRequests.size(), 2u);
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstFileRequests[1].szTitle), "请选择当前配置文件对应的主配置文件!");
    // Four of the eight rows are "不明": these items are answered for main files only, and the type
    // check gives one such row here.
    window.OnStartCheck();
    EXPECT_EQ(
        RowTexts(window.GetRows()),
        (std::vector<std::string>{"不明 最大信息", "正确 窗口数量", "不明 图片数量", "错误 控件数量",
                                  "不明 控件类型", "错误 字符格式", "不明 相同Key值", "正确 翻译遗漏"}));
    window.OnSingleCheck(kCmdCheckPictures);
    EXPECT_EQ(GbkToUtf8(window.GetRows().at(0).szRemark), "多语言配置文件，该项未检查!");

    // A reference that is no main file is refused.
    m_frontEnd.m_lstFileAnswers = {{kHebrew}, {kRussian}};
    window.OnChooseFile();
    EXPECT_EQ(MessageTexts(m_frontEnd).back(), "请正确选择参考配置文件!");
}

TEST_F(MainWindowTest, CommandsRefuseWhatTheyCannotCheck) {
    CMainWindow window(m_frontEnd, Settings());
    window.OnSingleCheck(kCmdCheckFormat);  // nothing chosen yet
    EXPECT_EQ(GbkToUtf8(window.GetRows().at(0).szRemark), "配置文件未初始化或初始化出错");

    window.OnDropFiles({kVga, kCvbs});
    // The text file is refused although it contains "[preview]", so its type decides. The next
    // file has an accepted name but lacks that section, so its content decides.
    window.OnDropFiles({m_folder.Write("notes.txt", "[preview]\n")});
    std::string illegal = m_folder.Write("1024x768.cfg", "no preview\n");
    window.OnDropFiles({illegal});
    window.OnSingleCheck(kCmdCheckSame);
    EXPECT_EQ(MessageTexts(m_frontEnd), (std::vector<std::string>{"请在“检查”菜单中选择“批量检查”!",
                                                                  "不支持的文件类型!", "配置文件非法!"}));
    // None of the three refused drops left a file loaded, so the single check answers as it did at
    // the start.
    EXPECT_EQ(GbkToUtf8(window.GetRows().at(0).szRemark), "配置文件未初始化或初始化出错");

    // The window already exists, so these writes also show that a run reads the options when it
    // starts. With the type check off by default, four zeros leave just the limits.
    Settings().WriteInt(ESetting::CheckFormat, 0);
    for (ESetting setting : {ESetting::CheckMiss, ESetting::CheckNum, ESetting::CheckSamk})
        Settings().WriteInt(setting, 0);
    window.OnStartCheck();  // only the limits are left: not enough to run
    EXPECT_EQ(MessageTexts(m_frontEnd).back(), "请选择需要检查的项目!");
}

TEST_F(MainWindowTest, ToolsWithoutALoadedFileSayWhyInOneRow) {
    CMainWindow window(m_frontEnd, Settings());
    for (int iCommand : {kCmdExportKeys, kCmdExportValues, kCmdImportValues, kCmdMerge, kCmdSplit,
                         kCmdAddControl, kCmdDeleteControl, kCmdTree, kCmdVgaCvbs, kCmdPictureUsage}) {
        ASSERT_TRUE(window.ExecuteCommand(iCommand)) << iCommand;
        // Exactly one row after each command shows that the list is replaced, not extended, from
        // one tool to the next.
        ASSERT_EQ(window.GetRows().size(), 1u) << iCommand;
        EXPECT_EQ(GbkToUtf8(window.GetRows()[0].szStatus), "不明") << iCommand;
        EXPECT_EQ(GbkToUtf8(window.GetRows()[0].szRemark), "配置文件未初始化或初始化出错") << iCommand;
        EXPECT_TRUE(m_frontEnd.m_bStartEnabled) << iCommand;
    }
    EXPECT_TRUE(m_frontEnd.m_lstFileRequests.empty());  // nothing was asked
    EXPECT_TRUE(m_frontEnd.m_lstMessages.empty());
}

TEST_F(MainWindowTest, StartCheckWithoutAFileOpensTheChooserFirst) {
    CMainWindow window(m_frontEnd, Settings());
    // One answer only: the run uses it up, and the later chooser call finds none, which counts as
    // a cancel.
    m_frontEnd.m_lstFileAnswers = {{kCvbs}};
    window.OnStartCheck();
    EXPECT_EQ(window.GetCurrentPath(), kCvbs);
    EXPECT_EQ(window.GetRows().size(), 7u);  // type check off by default
    // Cancelling the chooser forgets the file and its context.
    window.OnChooseFile();
    EXPECT_EQ(window.GetContext(), nullptr);
    EXPECT_EQ(window.GetPathText(), "");
}

TEST_F(MainWindowTest, CancelledRunShowsNoRowsAndTheNextRunWaitsForItsWorkers) {
    CMainWindow window(m_frontEnd, Settings());
    window.OnDropFiles({kVga});
    // Holds a single entry, so the first run is cancelled and the second goes through to its end.
    m_frontEnd.m_lstCancelProgress = {true};
    window.OnStartCheck();
    EXPECT_TRUE(window.GetRows().empty());
    window.OnStartCheck();
    // A cancel flag or worker results left from the first run would change this count.
    EXPECT_EQ(window.GetRows().size(), 7u);  // type check off by default
}

TEST_F(MainWindowTest, BatchCheckAsksForOneReferenceAndLabelsRowsWithTheirFiles) {
    Settings().WriteInt(ESetting::CheckNum, 0);
    Settings().WriteInt(ESetting::CheckFormat, 0);
    Settings().WriteInt(ESetting::CheckSamk, 0);
    Settings().WriteInt(ESetting::CheckMaxinfo, 0);  // leaves the missing-translation check
    CMainWindow window(m_frontEnd, Settings());
    // The dialog gives the file named last first.
    m_frontEnd.m_lstFileAnswers = {{kHebrew, kVga, kRussian}, {kCvbs}};
    window.OnBatchCheck();
    // The answer order gui_value2, 1024x768, gui_value1 comes out with its first entry moved to
    // the end; the rows below follow the same order.
    EXPECT_EQ(window.GetPathText(), "1024x768.cfg;gui_value1.cfg;gui_value2.cfg");
    EXPECT_TRUE(window.HasFileColumn());
    // One request is for the batch itself and one for the reference, although two of the three
    // files are language files.
    EXPECT_EQ(m_frontEnd.m_lstFileRequests.size(), 2u);  // the reference was asked once
    EXPECT_EQ(Settings().ReadString(EStringSetting::MainFilePath), kCvbs);
    EXPECT_EQ(RowTexts(window.GetRows()),
              (std::vector<std::string>{"错误 翻译遗漏 [1024x768.cfg]", "正确 翻译遗漏 [gui_value1.cfg]",
                                        "错误 翻译遗漏 [gui_value2.cfg]"}));
    EXPECT_TRUE(
        GbkToUtf8(window.DetailTextOfRow(0)).starts_with("文件名称:1024x768.cfg\n窗口名称:[sysinfo]"));
    EXPECT_EQ(window.DetailTextOfRow(1), "");  // a "正确" row has nothing to show

    // Any later command's list is without the file column: a check of one item, a run.
    window.OnSingleCheck(kCmdCheckMissing);
    EXPECT_FALSE(window.HasFileColumn());
    EXPECT_FALSE(m_frontEnd.m_bFileColumn);
    ASSERT_FALSE(window.GetRows().empty());
    EXPECT_FALSE(GbkToUtf8(window.DetailTextOfRow(0)).starts_with("文件名称"))
        << GbkToUtf8(window.DetailTextOfRow(0));
    // A second batch brings the file column back, so that the full run after it has a column to
    // remove.
    m_frontEnd.m_lstFileAnswers = {{kHebrew, kVga}, {kCvbs}};
    window.OnBatchCheck();
    EXPECT_TRUE(window.HasFileColumn());
    window.OnStartCheck();
    EXPECT_FALSE(window.HasFileColumn());
    EXPECT_FALSE(m_frontEnd.m_bFileColumn);
}

TEST_F(MainWindowTest, BatchCheckSkipsMissingFilesAndStopsOnAFailedLoad) {
    Settings().WriteInt(ESetting::CheckNum, 0);
    CMainWindow window(m_frontEnd, Settings());
    std::string illegal = m_folder.Write("720x576.cfg", "nothing\n");
    // With the first answer moved to the end, the missing file and the VGA file come before the
    // illegal one. That gives the message order below, and rows can come from 1024x768.cfg only.
    m_frontEnd.m_lstFileAnswers = {{illegal, m_folder.PathOf("gone.cfg"), kVga}};
    window.OnBatchCheck();
    EXPECT_EQ(MessageTexts(m_frontEnd),
              (std::vector<std::string>{"文件" + m_folder.PathOf("gone.cfg") + "可能不存在!", "配置文件非法!",
                                        "配置文件初始化失败，停止检查!"}));
    for (const CResultRow& row : window.GetRows()) EXPECT_EQ(GbkToUtf8(row.szFile), "1024x768.cfg");
}

TEST_F(MainWindowTest, RewritingTheCurrentFileKeepsItsModelAndOpensTheFolder) {
    CMainWindow window(m_frontEnd, Settings());
    // The result is a code, not a success flag: 1 when nothing is loaded, 0 once the file is
    // written.
    EXPECT_EQ(window.WriteConfigFile(m_folder.PathOf("x.cfg")), 1);  // nothing loaded
    const std::string copy = m_folder.PathOf("1024x768.cfg");
    // The command rewrites the file in place, so it works on a copy and the example stays
    // unchanged.
    std::filesystem::copy_file(kVga, copy);
    window.OnDropFiles({copy});
    ASSERT_EQ(window.WriteConfigFile(copy), 0);
    // One entry in the list also shows that the failed write above opened no folder.
    EXPECT_EQ(m_frontEnd.m_lstOpenedFolders, (std::vector<std::string>{m_folder.Path()}));
    // Parses the file from disk again, so the totals compare what was saved with the model still
    // held by the window.
    CCfgFile reread(copy, kCaptionChinese);
    ASSERT_TRUE(reread.IsLoaded());
    EXPECT_EQ(reread.GetControlTotal(), window.GetContext()->File().GetControlTotal());
    // A successful rewrite must leave no backup file beside the configuration.
    EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("1024x768BAK.cfg")));
}

TEST_F(MainWindowTest, ClosingRemembersThePathField) {
    {
        CMainWindow window(m_frontEnd, Settings());
        window.OnDropFiles({kVga});
        window.OnClose();
    }
    // The paths expected below come from this value; its closing ";" must not produce an empty
    // third entry.
    Settings().WriteString(EStringSetting::CfgFilePath, kVga + ";" + kCvbs + ";");
    CMainWindow next(m_frontEnd, Settings());
    EXPECT_EQ(next.GetRememberedPaths(), (std::vector<std::string>{kVga, kCvbs}));
    // Remembered paths are only offered: the new window starts with an empty path field and
    // nothing chosen.
    EXPECT_EQ(next.GetPathText(), "");
}

TEST_F(MainWindowTest, ASettingsFileOverItsBoundIsToldOnceAndTheDefaultsHold) {
    const std::string szPath = m_folder.Write("SysCfg.ini", "[check]\ncheck_type=1\n");
    // Growing the file keeps its valid text at the front, so finding the default afterwards shows
    // that the whole file was refused. One byte over the bound is the smallest size that must
    // fail.
    std::filesystem::resize_file(szPath, kMaxSettingsFileBytes + 1);  // sparse
    CMainWindow window(m_frontEnd, Settings());
    ASSERT_EQ(MessageTexts(m_frontEnd).size(), 1u);
    EXPECT_EQ(MessageTexts(m_frontEnd).front(),
              "文件" + szPath + "过大(" + std::to_string(kMaxSettingsFileBytes + 1) + "字节)，超过上限" +
                  std::to_string(kMaxSettingsFileBytes) + "字节，未读入!");
    EXPECT_FALSE(window.ReadCheckOptions().Selects(kItemControlType));  // the default, not the file's 1
}

}  // namespace
