#include <gtest/gtest.h>

#include "platform/AsciiCase.h"

// The byte forms fold only 'A'-'Z'; the GBK forms leave a trail byte that looks like a letter
// as it is.
TEST(AsciiCaseTest, FoldsAsciiLettersOnly) {
    struct CRow {
        std::string_view text, lowerBytes, lowerGbk;
    };
    const CRow rows[] = {
        {"OK_Btn@[Z]", "ok_btn@[z]", "ok_btn@[z]"},
        {"\xB0\x41X", "\xB0\x61x", "\xB0\x41x"},  // trail byte 'A'
        {"A\xC4\xE3\xD6\x5A", "a\xC4\xE3\xD6\x7A", "a\xC4\xE3\xD6\x5A"},
        {"\x80Q", "\x80q", "\x80q"},  // 0x80 leads no GBK character
        {"Z\x81", "z\x81", "z\x81"},  // a last lead byte stands alone
    };
    for (const CRow& row : rows) {
        EXPECT_EQ(LowerAscii(row.text), row.lowerBytes);
        EXPECT_EQ(LowerAsciiGbk(row.text), row.lowerGbk);
        EXPECT_TRUE(EqualsIgnoringAsciiCase(row.text, row.lowerBytes));
        EXPECT_TRUE(EqualsIgnoreCase(row.text, row.lowerGbk));
    }
    EXPECT_FALSE(EqualsIgnoreCase("\xB0\x41X", "\xB0\x61x"));
    EXPECT_TRUE(StartsWithIgnoreCase("Ok\xB0\x41", "OK\xB0"));
    EXPECT_FALSE(StartsWithIgnoreCase("Ok\xB0\x41", "OK\xB0\x61"));
}
