/*
 * Tests adding and deleting a control, first on loaded files and then through the main window's
 * commands. The first fixture loads one configuration file twice, once for Chinese captions and
 * once for English, and passes both to the operations, which have to change the two alike or
 * refuse and change neither. The second fixture drops the same file on a window whose dialogs are
 * answered from queues filled by the test, then checks messages, result rows, the bytes on disk
 * and the context read again. In those queues an answer is used up by one dialog, and an empty
 * queue acts as a cancel.
 */
#include "tools/ControlEditing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "EditToolsFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "cfg/CfgFile.h"

namespace {

// The fixture after "pv_new" (a button at 1,2,3,4) was added after "pv_title": the writer's
// normalised layout, both counts set to the new actual count.
const char* const kFixtureWithNewControl =
    "// header\n[systemfont]\nfont=16\n[preview]\n\n\ncontrolnumber=4\n\n"
    "pv_title=static\npv_title_cap0=Title\npv_title_cap1=标题\npv_title_x=0\npv_title_y=8\npv_title_w=100\n"
    "pv_title_h=20\n\n"
    "pv_new=button\npv_new_cap0=New\npv_new_cap1=新\npv_new_x=1\npv_new_y=2\npv_new_w=3\npv_new_h=4\n\n"
    "pv_hint=hint\npv_hint_cap0=Press OK\npv_hint_cap1=按确定\n\n"
    "pv_list=item\npv_list_cap0=List\npv_list_cap1=\npv_list_w=50\n\n"
    "bmpnumber=1\npv_bg_bmp=/home/app/menu/bg.png\n\n"
    "[empty]\n\ncontrolnumber=0\n\nbmpnumber=0\n\n";

// Gives the control names of one window in file order. GetControlCaption returns the name before
// the "=", such as "pv_title"; the text shown on the control comes from GetControlValue. The loop
// runs to the actual count m_iControlNum, not to the declared one, which is 5 for the fixture's
// three controls.
std::vector<std::string> NamesOf(const CCfgFile& file, int iWindow) {
    CSection section;
    file.CopySection(iWindow, section);
    std::vector<std::string> names;
    for (int j = 0; j < section.m_iControlNum; ++j) names.push_back(section.GetControlCaption(j));
    return names;
}

// Holds the two views of one file that AddControl and DeleteControl take. Nothing here goes
// through a dialog or writes the changed file, so results are read from the objects in memory.
class ControlEditingTest : public ::testing::Test {
  protected:
    // Builds a control that is accepted as it stands for a position in the first window, so a test
    // changes only the field it is about. iWindow keeps its default, which these tests use as
    // window 0. The Chinese caption is converted because the loaded files hold GBK, while the
    // source text is UTF-8.
    CNewControl NewControl(int iPosition, const char* szName = "pv_new") const {
        CNewControl control;
        control.iPosition = iPosition;
        control.iType = 8;  // "button"
        control.szName = szName;
        control.szEnglish = "New";
        control.szChinese = Utf8ToGbk("新");
        control.area = {1, 2, 3, 4};
        return control;
    }

    // The order of these members matters: they are initialised as declared, so the folder must
    // exist before the fixture is written into it, and the path must be set before the two files
    // load from it.
    CTempFolder m_folder;
    std::string m_szPath = WriteEditFixture(m_folder);
    CCfgFile m_file{m_szPath, kCaptionChinese};
    CCfgFile m_reference{m_szPath, kCaptionEnglish};
};

TEST_F(ControlEditingTest, TheNewControlFollowsItsPositionInBothFiles) {
    struct CCase {
        int iWindow, iPosition;
        std::vector<std::string> names;
    };
    // The position is the index of the control that the new one follows. With three controls, 2
    // appends at the end and 0 inserts between "pv_title" and "pv_hint"; -1 is accepted only
    // because window 1 is empty.
    for (const CCase& c : {CCase{0, 2, {"pv_title", "pv_hint", "pv_list", "pv_new"}},
                           CCase{0, 0, {"pv_title", "pv_new", "pv_hint", "pv_list"}},
                           CCase{1, -1, {"pv_new"}}}) {  // an empty window offers no position
        // Working on copies gives each case the untouched fixture; otherwise the second case would
        // already find "pv_new" in the window and be refused as a used name.
        CCfgFile file = m_file, reference = m_reference;
        CNewControl control = NewControl(c.iPosition);
        control.iWindow = c.iWindow;
        ASSERT_EQ(AddControl(file, reference, control), EControlEditResult::Done);
        EXPECT_EQ(NamesOf(file, c.iWindow), c.names);
        EXPECT_EQ(NamesOf(reference, c.iWindow), c.names);

        CSection fileWindow, referenceWindow;
        file.CopySection(c.iWindow, fileWindow);
        reference.CopySection(c.iWindow, referenceWindow);
        // The new control lands one behind the chosen position, so 0 gives slot 1, and -1 for the
        // empty window gives slot 0.
        const int iNew = c.iPosition + 1;
        EXPECT_EQ(GbkToUtf8(fileWindow.GetControlValue(iNew)), "新");
        EXPECT_EQ(referenceWindow.GetControlValue(iNew), "New");
        // The area is given as x, y, width and height, but the slot stores edges: {1, 2, 3, 4}
        // becomes right 1 + 3 = 4 and bottom 2 + 4 = 6.
        EXPECT_EQ(fileWindow.SlotAt(iNew).m_rcRect, (CRect{1, 2, 4, 6}));
        EXPECT_EQ(fileWindow.SlotAt(iNew).m_szSection, fileWindow.m_szSectionName);
        // The declared count (5 in [preview]) becomes the actual one.
        EXPECT_EQ(fileWindow.m_iControlNumDefine, static_cast<int>(c.names.size()));
        EXPECT_EQ(referenceWindow.m_iControlNum, static_cast<int>(c.names.size()));
    }
}

// Spoils one field at a time and checks that both files keep their control names. The refusal has
// to come before either file is changed, or the two views would no longer match.
TEST_F(ControlEditingTest, RefusedAddsChangeNothing) {
    struct CCase {
        const char* szWhat;
        CNewControl control;
        EControlEditResult result;
    };
    // Starts from a control that would be accepted at position 0 and applies one change, so the
    // expected result can only come from that change.
    auto with = [&](auto change) {
        CNewControl control = NewControl(0);
        change(control);
        return control;
    };
    // The limits follow from the fixture: its three controls allow positions 0 to 2, so 3 is past
    // the end, and its two windows make index 2 invalid. A "=", a leading "//" or a line break
    // would be read back as something else once written as a key/value line.
    const CCase cases[] = {
        {"empty name", with([](CNewControl& c) { c.szName.clear(); }), EControlEditResult::EmptyName},
        {"no position", with([](CNewControl& c) { c.iPosition = -1; }), EControlEditResult::NotSelected},
        {"position past the end", with([](CNewControl& c) { c.iPosition = 3; }),
         EControlEditResult::NotSelected},
        {"no type", with([](CNewControl& c) { c.iType = -1; }), EControlEditResult::NotSelected},
        {"no window", with([](CNewControl& c) { c.iWindow = 2; }), EControlEditResult::NotSelected},
        {"name used", with([](CNewControl& c) { c.szName = "pv_hint"; }), EControlEditResult::NameUsed},
        {"name with =", with([](CNewControl& c) { c.szName = "a=b"; }), EControlEditResult::InvalidText},
        {"name as comment", with([](CNewControl& c) { c.szName = "//x"; }), EControlEditResult::InvalidText},
        {"caption with a line break", with([](CNewControl& c) { c.szEnglish = "a\nb"; }),
         EControlEditResult::InvalidText},
    };
    for (const CCase& c : cases) {
        CCfgFile file = m_file, reference = m_reference;
        EXPECT_EQ(AddControl(file, reference, c.control), c.result) << c.szWhat;
        EXPECT_EQ(NamesOf(file, 0), NamesOf(m_file, 0)) << c.szWhat;
        EXPECT_EQ(NamesOf(reference, 0), NamesOf(m_reference, 0)) << c.szWhat;
        // All of these refusals can be put right by the user, so the dialog is expected to come
        // back instead of closing.
        EXPECT_TRUE(KeepsDialogOpen(c.result));
    }
    // Letter case makes another name.
    EXPECT_EQ(AddControl(m_file, m_reference, NewControl(0, "PV_HINT")), EControlEditResult::Done);
}

// Fills a window to exactly kMaxControlsPerSection, then checks that an add is refused at the
// limit and accepted again one below it.
TEST_F(ControlEditingTest, AFullWindowTakesNoFurtherControl) {
    std::string szText = "[systemfont]\n[preview]\n";
    for (int j = 0; j < kMaxControlsPerSection; ++j) szText += "c" + std::to_string(j) + "=hint\n";
    const std::string szPath = m_folder.Write("full.cfg", WithCrLf(szText));
    CCfgFile file(szPath, kCaptionChinese), reference(szPath, kCaptionEnglish);
    // The position is the last valid one, so the refusal can only come from the full window and
    // not from a bad selection.
    EXPECT_EQ(AddControl(file, reference, NewControl(kMaxControlsPerSection - 1)),
              EControlEditResult::WindowFull);
    EXPECT_EQ(NamesOf(file, 0).size(), static_cast<std::size_t>(kMaxControlsPerSection));

    // Deleting the last control leaves the limit minus one, so the last valid position drops to
    // kMaxControlsPerSection - 2. Adding there fills the window again, with the new control at the
    // end.
    CControlChoice last{0, kMaxControlsPerSection - 1};
    ASSERT_EQ(DeleteControl(file, reference, last), EControlEditResult::Done);
    EXPECT_EQ(AddControl(file, reference, NewControl(kMaxControlsPerSection - 2)), EControlEditResult::Done);
    EXPECT_EQ(NamesOf(reference, 0).back(), "pv_new");
}

TEST_F(ControlEditingTest, DeleteRemovesTheChosenControlOrRefuses) {
    EXPECT_EQ(DeleteControl(m_file, m_reference, {1, -1}),
              EControlEditResult::NoControl);  // the empty window
    // The same missing selection gives a different result here, because this window does have
    // controls. Index 3 is refused too, since the three controls are numbered 0 to 2.
    EXPECT_EQ(DeleteControl(m_file, m_reference, {0, -1}), EControlEditResult::NotSelected);
    EXPECT_EQ(DeleteControl(m_file, m_reference, {0, 3}), EControlEditResult::NotSelected);
    EXPECT_EQ(NamesOf(m_file, 0).size(), 3u);

    ASSERT_EQ(DeleteControl(m_file, m_reference, {0, 1}), EControlEditResult::Done);
    EXPECT_EQ(NamesOf(m_file, 0), (std::vector<std::string>{"pv_title", "pv_list"}));
    EXPECT_EQ(NamesOf(m_reference, 0), (std::vector<std::string>{"pv_title", "pv_list"}));
    // After "pv_hint" is gone, "pv_list" has to move from slot 2 to slot 1 with its value and its
    // stored index, and the declared count goes from 5 to the actual 2.
    CSection section;
    m_reference.CopySection(0, section);
    EXPECT_EQ(section.m_iControlNumDefine, 2);
    EXPECT_EQ(section.GetControlValue(1), "List");
    EXPECT_EQ(section.SlotAt(1).m_iIndex, 1);

    // A language file's windows follow its main file: neither operation touches one.
    const std::string szLanguage = m_folder.Write("gui_value1.cfg", "name\r\n[preview]\r\nx\r\n");
    // The selection {0, 0} and the new control would be valid in a main file, so the results below
    // show that the kind of file is what decides.
    CCfgFile language(szLanguage, kCaptionChinese);
    EXPECT_EQ(DeleteControl(language, m_reference, {0, 0}), EControlEditResult::LanguageFile);
    EXPECT_EQ(AddControl(language, m_reference, NewControl(0)), EControlEditResult::LanguageFile);
}

TEST_F(ControlEditingTest, TheDialogsOfferTheWindowsAndProposeTheChosenControlsArea) {
    // Only the two windows are offered; "[systemfont]" is a section of the file but not a window
    // to choose.
    const std::vector<CWindowChoice> windows = ListWindowChoices(m_file);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].szName, "[preview]");
    EXPECT_EQ(windows[0].lstControls, (std::vector<std::string>{"pv_title", "pv_hint", "pv_list"}));
    EXPECT_TRUE(windows[1].lstControls.empty());
    EXPECT_EQ(ProposeArea(windows[0], 0), (CControlArea{0, 8, 100, 20}));
    EXPECT_EQ(ProposeArea(windows[0], 1), CControlArea{});  // a hint has no area
    // Index 0 does not exist in the empty window, so the proposal has to fall back to an empty
    // area instead of reading past the list.
    EXPECT_EQ(ProposeArea(windows[1], 0), CControlArea{});
    for (int iType = 0; iType < kControlTypeCount; ++iType)
        EXPECT_EQ(AreaFieldsEnabled(iType), iType >= 4) << kControlTypes[iType];
}

// Runs the commands as a user would, on a window that has already loaded the fixture file. The
// settings file lies in the temporary folder, so a run neither reads nor changes other settings.
class ControlCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_szPath = WriteEditFixture(m_folder);
        m_window.OnDropFiles({m_szPath});
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& message : m_frontEnd.m_lstMessages) out.push_back(GbkToUtf8(message.szText));
        return out;
    }

    // The window is built from the front end and from a path in the folder, so both must be
    // declared before it. They also outlive it, as members are destroyed in reverse order.
    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
    CMainWindow m_window{m_frontEnd, CSettingsStore(m_folder.PathOf("SysCfg.ini"))};
    std::string m_szPath;
};

TEST_F(ControlCommandTest, AddAsksAgainAfterARefusalAndRewritesTheFile) {
    CNewControl answer;
    answer.iPosition = 0;
    answer.iType = 8;
    answer.szName = "pv_hint";
    answer.szEnglish = "New";
    answer.szChinese = Utf8ToGbk("新");
    answer.area = {1, 2, 3, 4};
    // Two answers are queued: the first uses the existing name "pv_hint" and is refused, the
    // second differs only in the name and is accepted. One command therefore shows the dialog
    // twice and gives two messages.
    m_frontEnd.m_lstNewControlAnswers = {answer};
    answer.szName = "pv_new";
    m_frontEnd.m_lstNewControlAnswers.push_back(answer);
    m_window.OnAddControl();

    EXPECT_EQ(Messages(), (std::vector<std::string>{"当前窗口下已存在名为pv_hint的控件,请重新填写控件名称!",
                                                    "增加成功!"}));
    ASSERT_EQ(m_window.GetRows().size(), 1u);  // the outcome replaces the list of the last command
    EXPECT_EQ(GbkToUtf8(m_window.GetRows()[0].szStatus), "完成");
    EXPECT_EQ(m_window.GetRows()[0].szRemark, m_szPath);
    ASSERT_EQ(m_frontEnd.m_lstNewControlRequests.size(), 2u);
    EXPECT_EQ(m_frontEnd.m_lstNewControlRequests[0].answer.iPosition, 0);       // first control preselected
    EXPECT_EQ(m_frontEnd.m_lstNewControlRequests[1].answer.szName, "pv_hint");  // shown again as given
    // Compares the whole file, so the writer's layout counts as well: the declared count 5 becomes
    // 4, and "pv_list" gains an empty "_cap1" line.
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), EditFixtureBytes(kFixtureWithNewControl));
    EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("1024x768BAK.cfg")));
    // The context was read again from the rewritten file.
    CSection section;
    m_window.GetContext()->Reference().CopySection(0, section);
    EXPECT_EQ(section.GetControlCaption(1), "pv_new");
    EXPECT_EQ(section.GetControlLine(1), 17);
}

TEST_F(ControlCommandTest, DeleteRewritesTheFileAndCancelChangesNothing) {
    const std::string szBefore = m_folder.Read("1024x768.cfg");
    m_window.OnAddControl();  // cancelled
    // Only one answer is queued. It is refused, the dialog asks again, finds the queue empty and
    // takes that as a cancel, which adds a row but no message.
    m_frontEnd.m_lstDeleteControlAnswers = {{1, -1}};
    m_window.OnDeleteControl();  // the empty window: refused, then cancelled
    EXPECT_EQ(Messages(), std::vector<std::string>{"当前窗口下没有控件，无法删除!"});
    ASSERT_EQ(m_window.GetRows().size(), 1u);
    EXPECT_EQ(GbkToUtf8(m_window.GetRows()[0].szStatus), "取消");
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), szBefore);
    EXPECT_EQ(NamesOf(m_window.GetContext()->File(), 0).size(), 3u);

    m_frontEnd.m_lstDeleteControlAnswers = {{0, 1}};
    m_window.OnDeleteControl();
    EXPECT_EQ(Messages().back(), "删除成功!");
    // The expected text is derived from the one with "pv_new": without that block and the
    // "pv_hint" block, it is the same normalised layout with two controls left.
    std::string szExpected = kFixtureWithNewControl;
    for (const char* szDropped :
         {"pv_new=button\npv_new_cap0=New\npv_new_cap1=新\npv_new_x=1\npv_new_y=2\npv_new_w=3\n"
          "pv_new_h=4\n\n",
          "pv_hint=hint\npv_hint_cap0=Press OK\npv_hint_cap1=按确定\n\n"})
        szExpected.erase(szExpected.find(szDropped), std::string_view(szDropped).size());
    // The 15 characters are the length of "controlnumber=4". The search finds the count of
    // "[preview]", as "[empty]" has 0 and comes later.
    szExpected.replace(szExpected.find("controlnumber=4"), 15, "controlnumber=2");
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), EditFixtureBytes(szExpected.c_str()));
}

}  // namespace
