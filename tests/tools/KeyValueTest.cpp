#include <gtest/gtest.h>

#include <filesystem>

#include "EditToolsFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "cfg/CfgFile.h"
#include "platform/Path.h"
#include "platform/Profile.h"
#include "tools/KeyValueExport.h"
#include "tools/ValueImport.h"

namespace {

const std::string kExamples = std::string(TQ_SOURCE_DIR) + "/examples/";

// "status item remark" of every row, UTF-8.
std::vector<std::string> RowTexts(const std::vector<CResultRow>& rows) {
    std::vector<std::string> out;
    for (const CResultRow& row : rows) {
        std::string text = GbkToUtf8(row.szStatus) + " " + GbkToUtf8(row.szItem);
        if (!row.szRemark.empty()) text += " " + GbkToUtf8(row.szRemark);
        out.push_back(text);
    }
    return out;
}

class KeyValueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_szMain = WriteEditFixture(m_folder);
        m_window.OnDropFiles({m_szMain});
        ASSERT_TRUE(m_window.GetContext() && m_window.GetContext()->IsOk());
    }

    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
    CMainWindow m_window{m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini"))};
    std::string m_szMain;
};

TEST_F(KeyValueTest, ExportsEveryWindowNameWithItsControlsNamesOrCaptions) {
    m_frontEnd.m_lstFileAnswers = {
        {m_folder.PathOf("keys.txt")}, {m_folder.PathOf("en.cfg")}, {m_folder.PathOf("zh.cfg")}};
    m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::Yes, EMessageAnswer::No};
    m_window.OnExportKeys();
    EXPECT_EQ(RowTexts(m_window.GetRows()), std::vector<std::string>{"成功 导出Key值"});
    m_window.OnExportValues();
    m_window.OnExportValues();
    EXPECT_EQ(RowTexts(m_window.GetRows()), std::vector<std::string>{"成功 导出Value值"});

    // A window without controls is its name alone; a control without the caption an empty line.
    EXPECT_EQ(m_folder.Read("keys.txt"), "[preview]\r\npv_title\r\npv_hint\r\npv_list\r\n[empty]\r\n");
    EXPECT_EQ(m_folder.Read("en.cfg"), "[preview]\r\nTitle\r\nPress OK\r\nList\r\n[empty]\r\n");
    EXPECT_EQ(m_folder.Read("zh.cfg"), Utf8ToGbk("[preview]\r\n标题\r\n按确定\r\n\r\n[empty]\r\n"));
    ASSERT_EQ(m_frontEnd.m_lstFileRequests.size(), 3u);
    EXPECT_EQ(m_frontEnd.m_lstFileRequests[0].szFilter, "Key Files(*.txt)|*.txt||");
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstFileRequests[1].szTitle), "请选择保存Value值的文件!");
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages[0].szText), "是否导出英文的Value值?\n按“是”选择英文");
    EXPECT_EQ(m_frontEnd.m_lstOpenedFolders.size(), 3u);  // "autoopenfolder" is on by default
}

TEST_F(KeyValueTest, EachOperationEndsWithOneRowWhateverHappened) {
    const std::string szNoFolder = m_folder.PathOf("no/such/folder/out.txt");
    struct CCase {
        void (CMainWindow::*command)();
        std::vector<std::string> answer;
        std::string szRow;
    };
    const CCase cases[] = {
        {&CMainWindow::OnExportKeys, {}, "取消 导出Key值"},
        {&CMainWindow::OnExportKeys, {szNoFolder}, "错误 导出Key值"},
        {&CMainWindow::OnExportValues, {}, "取消 导出Value值"},
        {&CMainWindow::OnExportValues, {szNoFolder}, "错误 导出Value值"},
        {&CMainWindow::OnImportValues, {}, "取消 导入Value值"},
        {&CMainWindow::OnImportValues,
         {m_folder.PathOf("missing.txt")},
         "出错 导入Value值 导入文件无法读取或不是合法的配置文件"},
    };
    for (const CCase& c : cases) {
        m_frontEnd.m_lstFileAnswers = {c.answer};
        (m_window.*c.command)();
        EXPECT_EQ(RowTexts(m_window.GetRows()), std::vector<std::string>{c.szRow});
    }
    EXPECT_TRUE(m_frontEnd.m_lstOpenedFolders.empty());

    // An import file without "[preview]" is refused by the loader first.
    m_frontEnd.m_lstFileAnswers = {{m_folder.Write("values.txt", "Title\r\n")}};
    m_window.OnImportValues();
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstMessages.back().szText), "配置文件非法!");
    EXPECT_EQ(RowTexts(m_window.GetRows()),
              std::vector<std::string>{"出错 导入Value值 导入文件无法读取或不是合法的配置文件"});
}

TEST_F(KeyValueTest, ImportWritesEachValueIntoItsControlsCaption) {
    // A comment line is skipped, an empty line is a value; a value keeps its "="; the window
    // that has no control for a value leaves it out.
    const std::string szImport = m_folder.Write(
        "cfg_import_file.txt", Utf8ToGbk("[preview]\r\n新标题\r\n# note\r\na=b\r\n\r\n[empty]\r\nextra\r\n"));
    m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::No};
    m_frontEnd.m_lstFileAnswers = {{szImport}};
    m_window.OnImportValues();
    EXPECT_EQ(RowTexts(m_window.GetRows()),
              std::vector<std::string>{"成功 导入Value值 有1个Value值没有对应的控件或无法写入，未导入"});

    // Only the "_cap1" values change; the item without one gets it at the end of its window.
    std::string szExpected = kEditFixtureText;
    for (auto [from, to] : {std::pair{"pv_title_cap1=标题", "pv_title_cap1=新标题"},
                            std::pair{"pv_hint_cap1=按确定", "pv_hint_cap1=a=b"},
                            std::pair{"bg.png\n", "bg.png\npv_list_cap1=\n"}})
        szExpected.replace(szExpected.find(from), std::string_view(from).size(), to);
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), EditFixtureBytes(szExpected.c_str()));
    // The context holds what the file now holds.
    CSection section;
    m_window.GetContext()->File().CopySection(0, section);
    EXPECT_EQ(GbkToUtf8(section.GetControlValue(0)), "新标题");

    // English: the same values go to the "_cap0" lines.
    m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::Yes};
    m_frontEnd.m_lstFileAnswers = {{szImport}};
    m_window.OnImportValues();
    EXPECT_NE(m_folder.Read("1024x768.cfg").find("pv_hint_cap0=a=b\r\n"), std::string::npos);
}

TEST(ValueImportTest, OnePassGivesExactlyTheKeyByKeyResult) {
    // The Hebrew language file written into a main file as its Chinese captions, with a window
    // that has a value more than the main file has controls.
    CTempFolder folder;
    const std::string szOnePass = folder.PathOf("1024x768.cfg"),
                      szKeyByKey = folder.PathOf("copy/1024x768.cfg");
    std::filesystem::copy_file(kExamples + "1024x768.cfg", szOnePass);
    std::filesystem::create_directories(folder.PathOf("copy"));
    std::filesystem::copy_file(kExamples + "1024x768.cfg", szKeyByKey);

    const CCfgFile main(szOnePass, kCaptionChinese);
    const CCfgFile values(kExamples + "gui_value2.cfg", kCaptionChinese);
    ASSERT_TRUE(main.IsLoaded() && values.IsLoaded());
    const CValueImportPlan plan = PlanValueImport(values, main, ECaptionLanguage::Chinese);
    EXPECT_EQ(plan.iSkipped, 1);  // the [login] window's surplus value
    ASSERT_TRUE(ApplyValueImport(plan, szOnePass));
    for (const CProfileEdit& edit : plan.lstEdits)
        ASSERT_TRUE(WriteProfileString(edit.szSection, edit.szKey, edit.szValue, szKeyByKey));
    EXPECT_EQ(folder.Read("1024x768.cfg"), folder.Read("copy/1024x768.cfg"));
}

TEST(ValueImportTest, RefusesLanguageFilesAndFilesThatAreNotLoaded) {
    CTempFolder folder;
    CScriptedFrontEnd frontEnd;
    CMainWindow window(frontEnd, CSettingsStore(folder.PathOf("SysCfg.ini")));
    window.OnImportValues();
    EXPECT_EQ(RowTexts(window.GetRows()),
              std::vector<std::string>{"不明 导入Value值 配置文件未初始化或初始化出错"});
    window.OnExportKeys();  // no file: nothing at all, the row stays
    EXPECT_EQ(window.GetRows().size(), 1u);
    EXPECT_TRUE(frontEnd.m_lstFileRequests.empty());

    frontEnd.m_lstFileAnswers = {{kExamples + "gui_value1.cfg"}, {kExamples + "1024x768.cfg"}};
    window.OnChooseFile();
    window.OnImportValues();
    EXPECT_EQ(RowTexts(window.GetRows()),
              std::vector<std::string>{
                  "出错 导入Value值 多语言配置文件没有控件名称，Value值只能导入到主配置文件!"});
}

}  // namespace
