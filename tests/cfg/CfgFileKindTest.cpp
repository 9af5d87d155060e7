/*
 * Checks how a main configuration file is recognised, by its name or by a line near its start, and
 * how a whole line is looked up by number. Both functions take a path, so the contents are first
 * written to a temporary folder.
 */
#include "cfg/CfgFileKind.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace {

TEST(CfgFileKindTest, MainFilesAreKnownByNameOrBySystemFontLine) {
    CTempFolder folder;
    const std::string body = "[preview]\nok=button\n";
    struct Case {
        const char* name;
        std::string content;
        bool bMain;
    };
    const Case cases[] = {
        {"1024x768.cfg", body, true},
        {"720x576.cfg", body, true},
        {"gui.cfg", body, true},
        {"gui_en.cfg", body, true},
        {"GUI.cfg", body, false},  // names compare with letter case
        {"gui_value1.cfg", body, false},
        {"other.cfg", "[font]\n  [systemfont]  \n" + body, true},
        {"late.cfg", std::string(400, '\n') + "[systemfont]\n" + body, false},  // line 401
        {"edge.cfg", std::string(399, '\n') + "[systemfont]\n" + body, true},   // line 400
    };
    for (const Case& c : cases) {
        std::string path = folder.Write(c.name, c.content);
        EXPECT_EQ(IsMainConfigFile(path), c.bMain) << c.name;
    }
    EXPECT_FALSE(IsMainConfigFile(folder.PathOf("missing.cfg")));
    // The folder 1024x768.cfg.d is not created, so POSIX cannot open this path; the name after the
    // last slash decides.
    EXPECT_TRUE(IsMainConfigFile(folder.PathOf("1024x768.cfg.d/../720x576.cfg")));
}

TEST(CfgFileKindTest, FindLineMatchesWholeLinesUpToTheContentEnd) {
    CTempFolder folder;
    std::string path = folder.Write(
        "a.cfg", "x\r\n[bitmapinfo] \r\n[bitmapinfo]\r\n" + std::string(101, '\n') + "[hidden]\n");
    EXPECT_EQ(FindLine(path, "[bitmapinfo]"), 3);
    EXPECT_EQ(FindLine(path, "[hidden]"), -1);
    EXPECT_EQ(FindLine(path, "nothing"), -1);
    EXPECT_EQ(FindLine(folder.PathOf("missing.cfg"), "x"), -1);
}

}  // namespace
