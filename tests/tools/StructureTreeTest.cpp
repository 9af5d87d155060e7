#include "tools/StructureTree.h"

#include <gtest/gtest.h>

#include "EditToolsFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "cfg/CfgFile.h"

namespace {

TEST(StructureTreeTest, ShowsWindowsControlsAndTheirLines) {
    CTempFolder folder;
    const std::string szPath = WriteEditFixture(folder);
    const CCfgFile file(szPath, kCaptionChinese), reference(szPath, kCaptionEnglish);
    // A positioned control has seven lines (its x of 0 shows nothing), a hint three, an item
    // (width only, no area) three; a window without controls is a leaf.
    EXPECT_EQ(GbkToUtf8(FormatTreeLabels(BuildStructureTree(file, reference))),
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
    // Two values (one empty) for a window of three controls.
    const std::string szLanguage =
        folder.Write("gui_value1.cfg", "Name\r\n[preview]\r\nTitre\r\n\r\n[empty]\r\n");
    const CCfgFile file(szLanguage, kCaptionChinese), reference(szMain, kCaptionEnglish);
    const CTreeNode root = BuildStructureTree(file, reference);
    EXPECT_EQ(root.szLabel, "gui_value1.cfg");
    ASSERT_EQ(root.lstChildren.size(), 2u);
    ASSERT_EQ(root.lstChildren[0].lstChildren.size(), 2u);
    const CTreeNode& title = root.lstChildren[0].lstChildren[0];
    EXPECT_EQ(title.lstChildren.at(2).szLabel, "pv_title_cap1=Titre");
    EXPECT_EQ(title.lstChildren.at(1).szLabel, "pv_title_cap0=Title");
    EXPECT_EQ(root.lstChildren[0].lstChildren[1].szLabel, "  2:pv_hint");
}

TEST(StructureTreeTest, TheCommandShowsTheTreeOfTheCurrentFileEachTime) {
    CTempFolder folder;
    CScriptedFrontEnd frontEnd;
    CMainWindow window(frontEnd, CSettingsStore(folder.PathOf("SysCfg.ini")));
    window.OnShowTree();  // no file: nothing to show
    EXPECT_TRUE(frontEnd.m_lstTrees.empty());
    window.OnDropFiles({std::string(TQ_SOURCE_DIR) + "/examples/720x576.cfg"});
    window.OnShowTree();
    window.OnShowTree();
    ASSERT_EQ(frontEnd.m_lstTrees.size(), 2u);
    EXPECT_EQ(frontEnd.m_lstTrees[0], frontEnd.m_lstTrees[1]);
    EXPECT_EQ(frontEnd.m_lstTrees[0].lstChildren.size(), 13u);
    EXPECT_EQ(frontEnd.m_lstTrees[0].lstChildren[12].szLabel, " 13:[wizard]");
}

}  // namespace
