/*
 * Checks the text helpers for configuration lines: reading a number, splitting a line at "=",
 * trimming, and comparing without letter case in GBK text.
 */
#include "cfg/CfgText.h"

#include <gtest/gtest.h>

namespace {

TEST(CfgTextTest, ReadNumberReadsLikeAtoi) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading blanks and one sign are accepted, then digits up to the first other character. No
    // digits give 0, and values out of range stop at the nearest int limit.
    const Case cases[] = {
        {"42", 42},
        {"  \t-17abc", -17},
        {"+8", 8},
        {"", 0},
        {"abc", 0},
        {" 3 4", 3},
        {"12.9", 12},
        {"- 5", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << c.text;
}

TEST(CfgTextTest, KeyAndValueSplitAtTheFirstEqualsUntrimmed) {
    EXPECT_EQ(KeyOf(" ok_x = 10=2"), " ok_x ");
    EXPECT_EQ(ValueOf(" ok_x = 10=2"), " 10=2");
    EXPECT_EQ(KeyOf("no equals"), "");
    EXPECT_EQ(ValueOf("no equals"), "no equals");
    // Blanks inside the text stay.
    EXPECT_EQ(TrimView(" \t\r\v\fa b\n "), "a b");
}

TEST(CfgTextTest, CaseIsIgnoredForAsciiButNotInsideGbkCharacters) {
    EXPECT_TRUE(EqualsIgnoreCase("OK_Btn", "ok_btn"));
    EXPECT_TRUE(StartsWithIgnoreCase("Ok_cap1", "OK"));
    // 0xB0 0x41 and 0xB0 0x61 are different characters; their trail bytes only look like A/a.
    EXPECT_FALSE(EqualsIgnoreCase("\xB0\x41", "\xB0\x61"));
    EXPECT_TRUE(EqualsIgnoreCase("x\xB0\x41y", "X\xB0\x41Y"));
}

}  // namespace
