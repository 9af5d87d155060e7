// Colours of cell formats as the spreadsheet shows them: theme colours with their tint.

#include "excel/model/StyleTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts one fgColor element into an otherwise fixed style sheet. The colour sits in the third fill,
// behind the none and gray125 fills that SpreadsheetML expects at indexes 0 and 1. The second cell
// format points to it with fillId 2, so callers ask for format 1.
std::string StylesWithFill(const std::string& szColour) {
    return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
           "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill>"
           "<fill><patternFill patternType=\"solid\">" +
           szColour +
           "</patternFill></fill></fills>"
           "<borders count=\"1\"><border/></borders>"
           "<cellXfs count=\"2\"><xf fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
           "<xf fontId=\"0\" fillId=\"2\" borderId=\"0\" applyFill=\"1\"/></cellXfs></styleSheet>";
}

TEST(StyleTableColours, ThemeAndTintGiveTheShownColour) {
    struct CCase {
        const char* szColour;
        std::int32_t iExpected;
    } cases[] = {
        {"<fgColor rgb=\"FF00B050\"/>", 0x00B050},
        {"<fgColor indexed=\"10\"/>", 0xFF0000},
        {"<fgColor theme=\"4\"/>", 0x4472C4},
        // The spreadsheet's "lighter 40%", "lighter 60%" and "darker 25%" swatches.
        {"<fgColor theme=\"4\" tint=\"0.39997558519241921\"/>", 0x8EA9DB},
        {"<fgColor theme=\"5\" tint=\"0.59999389629810485\"/>", 0xF8CBAD},
        {"<fgColor theme=\"0\" tint=\"-0.249977111117893\"/>", 0xBFBFBF},
        {"<fgColor rgb=\"FF000000\" tint=\"0.5\"/>", 0x808080},
    };
    // The theme colours arrive after Load, so a theme reference has to stay unresolved until they
    // are known. A positive tint moves the lightness towards white and a negative one scales it
    // down: white with about -0.25 keeps 0.75 * 255 = 191, which is BF, and black with 0.5 becomes
    // 127.5, rounded up to 80 hex.
    for (const CCase& c : cases) {
        CStyleTable styles;
        std::string szError;
        ASSERT_TRUE(styles.Load(StylesWithFill(c.szColour), szError)) << szError;
        // Background 1, text 1, background 2, text 2, accents 1 and 2 of the default theme.
        styles.SetThemeColours({0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31});
        EXPECT_EQ(styles.Resolve(1).iFillColour, c.iExpected) << c.szColour;
    }
}

}  // namespace
