/*
 * Checks the conversions between column numbers and letters and between ranges and their names, in
 * both directions, at the limits of a sheet and on malformed names.
 */
#include "excel/CellAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(CellAddressTest, ColumnNamesAndIndexesAreInverse) {
    struct Case {
        int col;
        const char* name;
    };
    // The pairs sit where a letter is added or carried: ZZ is 26 * 26 + 26 = 702, so 703 starts
    // AAA, and XFD is 24 * 676 + 6 * 26 + 4 = 16384.
    const Case cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},   {52, "AZ"},
                          {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ColumnNameOf(c.col), c.name);
        EXPECT_EQ(ColumnIndexOf(c.name), c.col);
    }
    EXPECT_EQ(ColumnIndexOf("xfd"), 16384);
    for (int bad : {0, -1, 16385}) EXPECT_EQ(ColumnNameOf(bad), "") << bad;
    for (const char* bad : {"", "XFE", "AAAA", "A1", "-"}) EXPECT_EQ(ColumnIndexOf(bad), -1) << bad;
}

TEST(CellAddressTest, CellAndRangeNamesParseStrictly) {
    struct Case {
        const char* name;
        bool ok;
        CRangeRef range;
    };
    const Case cases[] = {
        {"A1", true, {1, 1, 1, 1}},
        {"$B$7", true, {7, 2, 7, 2}},
        {"c3:a1", true, {1, 1, 3, 3}},  // corners normalised
        {"A1:XFD1048576", true, {1, 1, 1048576, 16384}},
        {"A0", false, {}},
        {"A1048577", false, {}},
        {"1A", false, {}},
        {"A1:", false, {}},
        {"A 1", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        CRangeRef range;
        EXPECT_EQ(ParseRangeName(c.name, range), c.ok) << c.name;
        // After a failed parse the content of range is left open, so it is compared only on
        // success.
        if (c.ok) {
            EXPECT_EQ(range, c.range) << c.name;
        }
    }
    // The fields run row, column, row, column. A range of one cell is named without a colon.
    EXPECT_EQ(RangeNameOf({2, 1, 9, 3}), "A2:C9");
    EXPECT_EQ(RangeNameOf(CRangeRef::Cell(4, 28)), "AB4");
}

}  // namespace
