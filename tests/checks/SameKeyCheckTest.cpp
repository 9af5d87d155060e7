/*
 * Checks how CheckSameKey pairs up equal control names within a window, and what happens when
 * there are more pairs than the context may store. Findings pass through a cap for the item, which
 * keeps the first ones and counts the rest; AppendItemRows then turns the stored findings and that
 * count into result rows. A bound has to be set before the check runs. The cap is also tested
 * alone, with bounds on rows and on text size.
 */
#include "checks/SameKeyCheck.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CheckTestSupport.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "checks/FindingCap.h"
#include "checks/ResultRows.h"
#include "support/MessageRecorder.h"

namespace {

// The finding points at the later control of the pair, so iLine equals iSecond in these cases, and
// the detail names both lines.
CFinding SameKey(int iLine, const char* szWindow, const std::string& szName, int iFirst, int iSecond) {
    return {kErrorSameKey, iLine, szWindow,
            "\n控件Caption:" + szName + ",\n所在的行号分别为:" + std::to_string(iFirst) + "、" +
                std::to_string(iSecond)};
}

struct CSameKeyCase {
    const char* szName;
    const char* szWindows;  // "[preview]" at line 2
    std::vector<CFinding> findings;
};

TEST(SameKeyCheckTest, EachPairOfEqualNamesInOneWindowIsReportedOnce) {
    const CSameKeyCase cases[] = {
        {"distinct names", "[preview]\nok=button\ncancel=button\n", {}},
        {"one pair", "[preview]\nok=button\nx=static\nok=button\n", {SameKey(5, "[preview]", "ok", 3, 5)}},
        {"three alike",
         "[preview]\nok=button\nok=button\nok=button\n",
         {SameKey(4, "[preview]", "ok", 3, 4), SameKey(5, "[preview]", "ok", 3, 5),
          SameKey(5, "[preview]", "ok", 4, 5)}},
        {"letter case counts", "[preview]\nok=button\nOK=button\n", {}},
        {"trailing blank counts", "[preview]\nok=button\nok =button\n", {}},
        {"different windows", "[preview]\nok=button\n[two]\nok=button\n", {}},
        // The marks of one window do not carry over into the next.
        {"marks are per window",
         "[preview]\na=button\nb=static\nc=static\na=button\n[two]\nd=button\ne=static\nf=static\nd=button\n",
         {SameKey(6, "[preview]", "a", 3, 6), SameKey(11, "[two]", "d", 8, 11)}},
        {"Chinese name", "[preview]\n确定=button\n确定=button\n", {SameKey(4, "[preview]", "确定", 3, 4)}},
    };
    CTempFolder folder;
    CMessageRecorder messages;
    for (const CSameKeyCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const std::string path = WriteCfg(folder, "main.cfg", std::string("[systemfont]\n") + c.szWindows);
        CCheckContext context(path, path);
        ASSERT_TRUE(context.IsOk());
        EXPECT_EQ(CheckSameKey(context), c.findings.empty() ? 0 : -1);
        EXPECT_EQ(FindingsOf(context, kItemSameKey), c.findings);
    }
}

TEST(SameKeyCheckTest, LanguageFileFailsWithoutFindings) {
    CTempFolder folder;
    CMessageRecorder messages;
    const std::string reference = WriteCfg(folder, "1024x768.cfg", "[preview]\nok=button\n");
    // The window holds two equal lines, so the lack of findings comes from the file being a
    // language file and not from a lack of duplicates.
    CCheckContext context(WriteCfg(folder, "gui_value1.cfg", "[preview]\nsame\nsame\n"), reference);
    ASSERT_TRUE(context.IsOk());
    // Here -1 comes without any finding, so a caller cannot take the return value alone as a sign
    // that something was stored.
    EXPECT_EQ(CheckSameKey(context), -1);
    EXPECT_EQ(context.GetCount(), 0);
}

TEST(SameKeyCheckTest, BeyondTheBoundPairsAreCountedAndOneLastRowSaysHowMany) {
    CTempFolder folder;
    CMessageRecorder messages;
    // Five alike: ten pairs, in order of the earlier line, then the later.
    const std::string path =
        WriteCfg(folder, "main.cfg",
                 "[systemfont]\n[preview]\nok=button\nok=button\nok=button\nok=button\nok=button\n");
    CCheckContext context(path, path);
    ASSERT_TRUE(context.IsOk());
    context.SetFindingBound(3);
    EXPECT_EQ(CheckSameKey(context), -1);
    EXPECT_EQ(FindingsOf(context, kItemSameKey),
              (std::vector<CFinding>{SameKey(4, "[preview]", "ok", 3, 4), SameKey(5, "[preview]", "ok", 3, 5),
                                     SameKey(6, "[preview]", "ok", 3, 6)}));
    EXPECT_EQ(context.GetCap(kItemSameKey).LeftOut(), 7u);

    std::vector<CResultRow> rows;
    // Three stored findings give three error rows, and the left-out count adds a fourth row, a
    // warning that states both the 7 and the bound of 3.
    AppendItemRows(&context, kItemSameKey, false, ERemarkStyle::WindowAndLine, rows);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].iImage, kImageError);
    EXPECT_EQ(rows.back().iImage, kImageWarning);
    EXPECT_EQ(GbkToUtf8(rows.back().szItem), "相同Key值");
    EXPECT_EQ(GbkToUtf8(rows.back().szStatus), "警告");
    EXPECT_EQ(GbkToUtf8(rows.back().szRemark), "另有7条结果未列出(每项最多列出3条)");

    // A new run starts counting afresh; the other items have bounds of their own.
    context.ResetStore();
    // Ten pairs exactly fill a bound of 10. Nothing is left out, so no closing row is added and
    // the rows number 10, not 11.
    context.SetFindingBound(10);
    EXPECT_EQ(CheckSameKey(context), -1);
    EXPECT_EQ(FindingsOf(context, kItemSameKey).size(), 10u);
    EXPECT_EQ(context.GetCap(kItemSameKey).LeftOut(), 0u);
    // AppendItemRows adds to the vector it is given; without the clear, the four earlier rows
    // would be counted too.
    rows.clear();
    AppendItemRows(&context, kItemSameKey, false, ERemarkStyle::WindowAndLine, rows);
    EXPECT_EQ(rows.size(), 10u);
}

TEST(FindingCapTest, KeepsUpToTheRowsOrTheTextBoundAndCountsTheRest) {
    struct CCase {
        const char* szWhat;
        std::size_t nRows, nBytes;
        // The text sizes offered to Admit one after another; lstKept holds the answer expected for
        // each.
        std::vector<std::size_t> lstSizes;
        std::vector<bool> lstKept;
    };
    // The text bound is tested before a finding is added, so the total may pass it once. With 25
    // bytes, the sizes 10 and 10 leave the total at 20, the third is still kept and makes 30, and
    // then even 1 byte is refused. A single text of 30 is kept for the same reason.
    const CCase cases[] = {
        {"rows bound", 2, 1000, {10, 10, 10, 10}, {true, true, false, false}},
        {"no room at all", 0, 1000, {10}, {false}},
        // The text bound is reached by a kept finding; the ones after it are counted.
        {"text bound", 100, 25, {10, 10, 10, 1}, {true, true, true, false}},
        {"one long text fills it", 100, 25, {30, 1}, {true, false}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CFindingCap cap(c.nRows, c.nBytes);
        std::vector<bool> lstKept;
        for (std::size_t n : c.lstSizes) lstKept.push_back(cap.Admit(n));
        EXPECT_EQ(lstKept, c.lstKept);
        // LeftOut must equal the number of refusals, which is the figure the closing row reports.
        EXPECT_EQ(cap.LeftOut(), static_cast<std::size_t>(std::count(lstKept.begin(), lstKept.end(), false)));
        EXPECT_TRUE(cap.IsFull());
    }
}

}  // namespace
