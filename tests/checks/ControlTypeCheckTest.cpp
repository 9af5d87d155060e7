/*
 * Runs the control type check on small configuration files written to a temporary folder, and
 * compares both its return value and the findings it leaves in the context. The first test varies
 * one control declaration in an otherwise fixed file, the second fixes the order of findings
 * across two windows. The check has to run before the findings are fetched, because it is what
 * fills the context.
 */
#include "checks/ControlTypeCheck.h"

#include <gtest/gtest.h>

#include "CheckTestSupport.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "support/MessageRecorder.h"

namespace {

struct CControlTypeCase {
    const char* szName;
    const char* szControl;  // declaration at line 5 of "[preview]"
    std::vector<CFinding> findings;
};

// These are UTF-8, as FindingsOf converts the stored GBK texts before they are compared. The three
// position texts here come with error codes that are expected as warnings (last field 1), while an
// empty type is expected with 0.
const char* const kHintWithPosition = "hint类型控件，定义了位置信息";
const char* const kItemWithPosition = "Item类型控件，只需要w值即可";
const char* const kItemWithoutWidth = "Item类型控件，未定义w值";
const char* const kPositionIncomplete = "非hint类型控件，位置信息定义不全";

// An item needs a nonzero _w and may add _x, but all four lines are reported; hint_e passes with
// _x and _y but not with all four; button needs all four. The match is case-sensitive: "Item" with
// _w=50 is held to the button rule and reported as incomplete. An empty type is held to it too, so
// without a position it yields two findings, the type first.
TEST(ControlTypeCheckTest, TypeClassDecidesWhichPositionLinesAControlNeeds) {
    const CControlTypeCase cases[] = {
        {"button with all four", "c=button\nc_x=1\nc_y=2\nc_w=3\nc_h=4\n", {}},
        {"button without _h",
         "c=button\nc_x=1\nc_y=2\nc_w=3\n",
         {{kErrorIncompleteRect, 5, "[preview]", kPositionIncomplete, 1}}},
        {"empty type without position",
         "c=\n",
         {{kErrorEmptyType, 5, "[preview]", "控件类型为空", 0},
          {kErrorIncompleteRect, 5, "[preview]", kPositionIncomplete, 1}}},
        {"empty type with position",
         "c=\nc_x=1\nc_y=2\nc_w=3\nc_h=4\n",
         {{kErrorEmptyType, 5, "[preview]", "控件类型为空", 0}}},
        {"hint_e with all four",
         "c=hint_e\nc_x=1\nc_y=2\nc_w=3\nc_h=4\n",
         {{kErrorPosition, 5, "[preview]", kHintWithPosition, 1}}},
        {"hint_e with _x and _y", "c=hint_e\nc_x=1\nc_y=2\n", {}},
        {"item with a zero _w only",
         "c=item\nc_w=0\n",
         {{kErrorPosition, 5, "[preview]", kItemWithoutWidth, 1}}},
        {"item without any position", "c=item\n", {{kErrorPosition, 5, "[preview]", kItemWithoutWidth, 1}}},
        {"item with _x and _w", "c=item\nc_x=5\nc_w=50\n", {}},
        {"item with all four",
         "c=item\nc_x=1\nc_y=2\nc_w=3\nc_h=4\n",
         {{kErrorPosition, 5, "[preview]", kItemWithPosition, 1}}},
        {"Item is not the item class",
         "c=Item\nc_w=50\n",
         {{kErrorIncompleteRect, 5, "[preview]", kPositionIncomplete, 1}}},
    };
    CTempFolder folder;
    CMessageRecorder messages;
    for (const CControlTypeCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const std::string path =
            WriteCfg(folder, "main.cfg",
                     std::string("[systemfont]\n[menuinfo]\nwin_number=1\n[preview]\n") + c.szControl);
        CCheckContext context(path, path);
        ASSERT_TRUE(context.IsOk());
        // A warning alone is enough for -1: the button without _h has a single finding, a warning,
        // and still fails.
        EXPECT_EQ(CheckControlType(context), c.findings.empty() ? 0 : -1);
        EXPECT_EQ(FindingsOf(context, kItemControlType), c.findings);
    }
}

TEST(ControlTypeCheckTest, FindingsFollowWindowsAndControlsInFileOrder) {
    CTempFolder folder;
    const std::string path = WriteCfg(folder, "main.cfg",
                                      "[systemfont]\n"
                                      "[preview]\n"  // line 2
                                      "a=button\n"   // line 3
                                      "b=item\n"     // line 4
                                      "[设置]\n"     // line 5
                                      "c=hint\n"
                                      "c_x=1\nc_y=1\nc_w=1\nc_h=1\n"
                                      "d=static\n");  // line 11
    CCheckContext context(path, path);
    ASSERT_TRUE(context.IsOk());
    EXPECT_EQ(CheckControlType(context), -1);
    EXPECT_EQ(FindingsOf(context, kItemControlType),
              (std::vector<CFinding>{{kErrorIncompleteRect, 3, "[preview]", kPositionIncomplete, 1},
                                     {kErrorPosition, 4, "[preview]", kItemWithoutWidth, 1},
                                     {kErrorPosition, 6, "[设置]", kHintWithPosition, 1},
                                     {kErrorIncompleteRect, 11, "[设置]", kPositionIncomplete, 1}}));
}

}  // namespace
