/*
 * Turns a configuration file into a tree of windows, controls and their lines, and checks it both
 * directly and through the main window. The direct tests build the tree from a file and its
 * reference, which supplies control names and English captions when the file is a language file.
 * The command tests read the trees and the code page that the scripted front end recorded, and
 * follow a chosen code page into a second window.
 */
#include "tools/StructureTree.h"

#include <gtest/gtest.h>

#include "EditToolsFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "cfg/CfgFile.h"
#include "platform/CodePage.h"
#include "tools/LanguageFileCodePage.h"

namespace {

TEST(StructureTreeTest, ShowsWindowsControlsAndTheirLines) {
    CTempFolder folder;
    const std::string szPath = WriteEditFixture(folder);
    // One main file is opened twice, once for each caption language, and so serves as its own
    // reference.
    const CCfgFile file(szPath, kCaptionChinese), reference(szPath, kCaptionEnglish);
    // A positioned control has seven lines (its x of 0 shows nothing), a hint three, an item
    // (width only, no area) three; a window without controls is a leaf.
    EXPECT_EQ(FormatTreeLabels(BuildStructureTree(file, reference), kCodePageGbk),
              "1024x768.cfg\n"
              "    1:[preview]\n"
              "      1:pv_title\n"
              "      pv_title=static\n      pv_title_cap0=Title\n      pv_title_cap1=标题\n"
              "      pv_title_x=\n      pv_title_y=8\n      pv_title_w=100\n      pv_title_h=20\n"
              "      2:pv_hint\n"
              "      pv_hint=hint\n      pv_hint_cap0=Press OK\n      pv_hint_cap1=按确定\n"
              "      3:pv_list\n"
              "      pv_list=item\n      pv_list_cap0=List\n      pv_list_cap1=\n"
              "    2:[empty]\n");
}

TEST(StructureTreeTest, ALanguageFileShowsItsValuesUnderItsReferencesNames) {
    CTempFolder folder;
    const std::string szMain = WriteEditFixture(folder);
    // Two values (one empty) for a window of three controls, in the language's code page.
    const std::string szLanguage =
        folder.Write("gui_value1.cfg",
                     Utf8ToCodePage(28595, "Русский\r\n[preview]\r\nЗаголовок\r\n\r\n[empty]\r\n").szBytes);
    // The language file holds bare values without control names, so the names in the tree have to
    // come from the reference, matched by order.
    const CCfgFile file(szLanguage, kCaptionChinese), reference(szMain, kCaptionEnglish);
    const CTreeNode root = BuildStructureTree(file, reference);
    EXPECT_EQ(root.szLabel, "gui_value1.cfg");
    ASSERT_EQ(root.lstChildren.size(), 2u);
    // Two values give two controls: the reference's third, pv_list, has no value here and gets no
    // node. The check also guards the indexes below.
    ASSERT_EQ(root.lstChildren[0].lstChildren.size(), 2u);
    const CTreeNode& title = root.lstChildren[0].lstChildren[0];
    // The lines of a control start with its type, then _cap0 and _cap1, so index 2 is the caption
    // taken from the language file.
    EXPECT_EQ(TreeNodeText(title.lstChildren.at(2), 28595), "pv_title_cap1=Заголовок");
    EXPECT_EQ(TreeNodeText(title.lstChildren.at(1), 28595),
              "pv_title_cap0=Title");  // the reference's, in GBK
    // An empty value still counts as a value, so pv_hint keeps its place and number.
    EXPECT_EQ(root.lstChildren[0].lstChildren[1].szLabel, "  2:pv_hint");
}

TEST(StructureTreeTest, TheCommandShowsTheTreeOfTheCurrentFileEachTime) {
    CTempFolder folder;
    CScriptedFrontEnd frontEnd;
    CMainWindow window(frontEnd, CSettingsStore(folder.PathOf("SysCfg.ini")));
    window.OnShowTree();  // no file: nothing to show but the row that says so
    EXPECT_TRUE(frontEnd.m_lstTrees.empty());
    // The notice goes to the result rows, while the front end receives no tree.
    EXPECT_EQ(window.GetRows().size(), 1u);
    window.OnDropFiles({std::string(TQ_SOURCE_DIR) + "/examples/720x576.cfg"});
    window.OnShowTree();
    window.OnShowTree();
    ASSERT_EQ(frontEnd.m_lstTrees.size(), 2u);
    // Equal trees show that a second command builds afresh and does not add to the first result.
    EXPECT_EQ(frontEnd.m_lstTrees[0], frontEnd.m_lstTrees[1]);
    EXPECT_EQ(frontEnd.m_lstTrees[0].lstChildren.size(), 13u);
    // The number is padded to three characters, so 13 has one blank before it.
    EXPECT_EQ(frontEnd.m_lstTrees[0].lstChildren[12].szLabel, " 13:[wizard]");
}

TEST(StructureTreeTest, ALanguageFileIsShownInTheCodePageItsFirstLineNamesOrTheOneChosenForIt) {
    const struct {
        const char* szFirstLineUtf8;
        int iCodePage;  // the line is written in it
        // Differs from iCodePage just in the last case: an unknown name falls back to GBK. In the
        // case before it the byte order mark decides, not a language name.
        int iGuessed;
    } cases[] = {
        {"Русский", 28595, 28595},
        {"עברית", 1255, 1255},
        {"תירבע", 1255, 1255},  // a reversed file
        {"Deutsch", 1252, 1252},
        {"Română", 65001, 65001},
        {"日本語", 932, 932},
        {"\xEF\xBB\xBFx", 65001, 65001},
        {"Klingon", 1252, kCodePageGbk},
    };
    for (const auto& test : cases)
        EXPECT_EQ(GuessCodePageFromFirstLine(Utf8ToCodePage(test.iCodePage, test.szFirstLineUtf8).szBytes),
                  test.iGuessed)
            << test.szFirstLineUtf8;

    CTempFolder folder;
    CScriptedFrontEnd frontEnd;
    CMainWindow window(frontEnd, CSettingsStore(folder.PathOf("SysCfg.ini")));
    const std::string szExamples = std::string(TQ_SOURCE_DIR) + "/examples/";
    // Has to be queued before the file is dropped and shown, since a language file needs its main
    // file and the front end answers from this list.
    frontEnd.m_lstFileAnswers = {{szExamples + "1024x768.cfg"}};  // the reference
    window.OnDropFiles({szExamples + "gui_value1.cfg"});
    window.OnShowTree();
    ASSERT_EQ(frontEnd.m_lstTrees.size(), 1u);
    // Taken from the first line of gui_value1.cfg, as nothing has been chosen for the file yet.
    EXPECT_EQ(frontEnd.m_iTreeCodePage, 28595);
    const std::string szText = FormatTreeLabels(frontEnd.m_lstTrees[0], frontEnd.m_iTreeCodePage);
    EXPECT_NE(szText.find("_cap1=Просмотр"), std::string::npos) << szText;
    // A choice is remembered for the file and shows the tree again.
    window.SetTreeCodePage(1252);
    // The second tree comes from SetTreeCodePage itself, without another OnShowTree.
    EXPECT_EQ(frontEnd.m_lstTrees.size(), 2u);
    EXPECT_EQ(frontEnd.m_iTreeCodePage, 1252);
    // The first window still exists here, so the choice must have reached SysCfg.ini when it was
    // made, not when the window closed. The first line alone would give 28595 again.
    CMainWindow later(frontEnd, CSettingsStore(folder.PathOf("SysCfg.ini")));
    frontEnd.m_lstFileAnswers = {{szExamples + "1024x768.cfg"}};
    later.OnDropFiles({szExamples + "gui_value1.cfg"});
    later.OnShowTree();
    EXPECT_EQ(frontEnd.m_iTreeCodePage, 1252);
}

}  // namespace
