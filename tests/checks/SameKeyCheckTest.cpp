#include "checks/SameKeyCheck.h"

#include <gtest/gtest.h>

#include "CheckTestSupport.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "support/MessageRecorder.h"

namespace {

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
    CCheckContext context(WriteCfg(folder, "gui_value1.cfg", "[preview]\nsame\nsame\n"), reference);
    ASSERT_TRUE(context.IsOk());
    EXPECT_EQ(CheckSameKey(context), -1);
    EXPECT_EQ(context.GetCount(), 0);
}

}  // namespace
