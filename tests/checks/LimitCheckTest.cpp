/*
 * Runs CheckLimits on one small file whose counts are known and moves the maxima around them. Each
 * case writes the file under its own name, loads it as its own reference, and compares the return
 * value and the stored findings. A maximum counts as broken once the actual value equals it, so a
 * passing limit must be at least one higher.
 */
#include "checks/LimitCheck.h"

#include <gtest/gtest.h>

#include "CheckTestSupport.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "support/MessageRecorder.h"

namespace {

// Two windows, three controls, one picture.
const char* const kMainFile =
    "[systemfont]\n"
    "[preview]\n"
    "a=static\nb=static\n"
    "bmpnumber=1\nbg=/home/app/bg.png\n"
    "[two]\n"
    "c=static\n";

// Starts from the default CLimits and replaces the four maxima the cases vary; other fields, if
// there are any, keep their defaults.
CLimits LimitsWith(int iMaxWin, int iMaxCtrl, int iMaxBmps, int iMaxFileNameCfg) {
    CLimits limits;
    limits.iMaxWin = iMaxWin;
    limits.iMaxCtrl = iMaxCtrl;
    limits.iMaxBmps = iMaxBmps;
    limits.iMaxFileNameCfg = iMaxFileNameCfg;
    return limits;
}

// A limit concerns the whole file, so its finding has line -1 and no window.
CFinding LimitFinding(int iCode, const std::string& szDetail) {
    return {iCode, -1, "", szDetail};
}

struct CLimitCase {
    const char* szName;
    const char* szFileName;
    CLimits limits;
    // Empty means that the check must return 0 as well as store nothing.
    std::vector<CFinding> findings;
};

TEST(LimitCheckTest, ReachingAMaximumIsAlreadyAFinding) {
    // The file has 2 windows, 3 controls and 1 picture, and "1024x768.cfg" is 12 bytes long, so 3,
    // 4, 2 and 13 just pass. "界面.cfg" has 2 x 2 + 4 = 8 bytes in GBK. In UTF-8 it would have 10
    // and break the limit of 9 that the last case expects to pass.
    const CLimitCase cases[] = {
        {"default limits", "1024x768.cfg", CLimits(), {}},
        {"one above each", "1024x768.cfg", LimitsWith(3, 4, 2, 13), {}},
        {"windows at the maximum",
         "1024x768.cfg",
         LimitsWith(2, 4, 2, 13),
         {LimitFinding(kErrorMaxWindows, "程序定义的窗口数量最大值为:2,实际值为:2")}},
        {"controls at the maximum",
         "1024x768.cfg",
         LimitsWith(3, 3, 2, 13),
         {LimitFinding(kErrorMaxControls, "程序定义的控件数量最大值为:3,实际值为:3")}},
        {"pictures at the maximum",
         "1024x768.cfg",
         LimitsWith(3, 4, 1, 13),
         {LimitFinding(kErrorMaxPictures, "程序定义的图片数量最大值为:1,实际值为:1")}},
        {"file name at the maximum",
         "1024x768.cfg",
         LimitsWith(3, 4, 2, 12),
         {LimitFinding(kErrorFileNameLength, "程序定义的文件名长度最大值为:12,实际值为:12")}},
        {"every test, in order",
         "1024x768.cfg",
         LimitsWith(1, 1, 0, 5),
         {LimitFinding(kErrorMaxWindows, "程序定义的窗口数量最大值为:1,实际值为:2"),
          LimitFinding(kErrorMaxControls, "程序定义的控件数量最大值为:1,实际值为:3"),
          LimitFinding(kErrorMaxPictures, "程序定义的图片数量最大值为:0,实际值为:1"),
          LimitFinding(kErrorFileNameLength, "程序定义的文件名长度最大值为:5,实际值为:12")}},
        // The name's length is counted in GBK bytes: two per Chinese character.
        {"Chinese file name",
         "界面.cfg",
         LimitsWith(3, 4, 2, 8),
         {LimitFinding(kErrorFileNameLength, "程序定义的文件名长度最大值为:8,实际值为:8")}},
        {"Chinese file name below", "界面.cfg", LimitsWith(3, 4, 2, 9), {}},
    };
    CTempFolder folder;
    CMessageRecorder messages;
    for (const CLimitCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // The expected length of 12 covers the file name alone, not the folder in front of it.
        const std::string path = WriteCfg(folder, c.szFileName, kMainFile);
        CCheckContext context(path, path);
        ASSERT_TRUE(context.IsOk());
        EXPECT_EQ(CheckLimits(context, c.limits), c.findings.empty() ? 0 : -1);
        EXPECT_EQ(FindingsOf(context, kItemLimits), c.findings);
    }
}

}  // namespace
