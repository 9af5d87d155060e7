/*
 * Pins down how a section treats slots beyond its control count and beyond its capacity. The
 * value, line and copy accessors refuse an index outside the count, assignment leaves such slots
 * untouched, and bulk writes stop at the array's end. The direct slot access looks past the count,
 * which is how the tests see what the accessors hide.
 */
#include "cfg/Section.h"

#include <gtest/gtest.h>

namespace {

CSection SectionWith(int n, const std::string& prefix) {
    CSection section;
    section.m_iControlNum = n;
    for (int j = 0; j < n; ++j) {
        CControl& control = section.MutableSlotAt(j);
        control.m_szValue = prefix + std::to_string(j);
        control.m_iIndex = j;
        control.m_iCtrlLineNum = j + 1;
    }
    return section;
}

TEST(SectionTest, AccessorsStopAtTheValidControls) {
    CSection section = SectionWith(3, "v");
    EXPECT_EQ(section.GetControlValue(2), "v2");
    EXPECT_EQ(section.GetControlValue(3), "");
    EXPECT_EQ(section.GetControlValue(-1), "");
    EXPECT_EQ(section.GetControlLine(3), -1);
    CControl control;
    EXPECT_EQ(section.GetControl(3, &control), 0);
    EXPECT_EQ(section.GetControl(0, nullptr), 0);
    EXPECT_EQ(section.GetControls(nullptr), 0);
}

TEST(SectionTest, CopyingLeavesTheDestinationsFurtherSlotsAsTheyWere) {
    CSection scratch = SectionWith(10, "old");
    scratch = SectionWith(3, "new");
    EXPECT_EQ(scratch.m_iControlNum, 3);
    EXPECT_EQ(scratch.GetControlValue(2), "new2");
    EXPECT_EQ(scratch.GetControlValue(5), "");       // honoured by the accessor
    EXPECT_EQ(scratch.SlotAt(5).m_szValue, "old5");  // but still in the slot

    // A fresh section has 400 valid, empty slots; copying it makes them empty again.
    CSection fresh;
    EXPECT_EQ(fresh.m_iControlNum, kMaxControlsPerSection);
    // The copy covers as many slots as the source counts, here 400, so slot 5 loses "old5"; the
    // copy from three controls above could not reach it.
    scratch = fresh;
    EXPECT_EQ(scratch.SlotAt(5).m_szValue, "");
    EXPECT_EQ(scratch.GetControlValue(399), "");
}

TEST(SectionTest, SetControlsNeverWritesPast400) {
    std::vector<CControl> many(450);
    many[399].m_szValue = "last";
    CSection section;
    section.SetControls(many.data(), 450);
    EXPECT_EQ(section.GetControlValue(399), "last");
    // A negative count and the caption index 400 must both change nothing: the read-back below
    // still finds "last" in slot 399.
    section.SetControls(many.data(), -1);
    section.SetControlCaption(400, "ignored");
    CControl out[kMaxControlsPerSection];
    EXPECT_EQ(section.GetControls(out), 1);
    EXPECT_EQ(out[399].m_szValue, "last");
}

}  // namespace
