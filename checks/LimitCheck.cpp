/*
 * Compares four sizes of the loaded file with the maxima in CLimits and stores a finding for each
 * one reached. The work is driven by a table: each row pairs a limit with the function that
 * measures the actual value, and CheckLimits walks the rows without stopping at the first failure.
 * One run can therefore give up to four findings.
 */
#include "checks/LimitCheck.h"

#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "checks/Finding.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"

namespace {

int SectionCountOf(const CCheckContext& context) {
    return context.File().GetSectionCount();
}
int ControlTotalOf(const CCheckContext& context) {
    return context.File().GetControlTotal();
}
int PictureTotalOf(const CCheckContext& context) {
    return context.File().GetPictureTotal();
}
// Measured in GBK bytes, the code page the device's file names are counted in.
int FileNameLengthOf(const CCheckContext& context) {
    return static_cast<int>(context.GetFileName().size() /* GBK bytes */);
}

// One row per limit; a further limit needs a CLimits field, a measuring function and an error code
// that has a detail format.
struct CLimitTest {
    int CLimits::*pMaximum;
    int (*pActual)(const CCheckContext&);
    int iCode;
    const char* szFirstWord;  // UTF-8
};

const CLimitTest kLimitTests[] = {
    {&CLimits::iMaxWin, SectionCountOf, kErrorMaxWindows, "程序定义的窗口数量最大值为:"},
    {&CLimits::iMaxCtrl, ControlTotalOf, kErrorMaxControls, "程序定义的控件数量最大值为:"},
    {&CLimits::iMaxBmps, PictureTotalOf, kErrorMaxPictures, "程序定义的图片数量最大值为:"},
    {&CLimits::iMaxFileNameCfg, FileNameLengthOf, kErrorFileNameLength, "程序定义的文件名长度最大值为:"},
};

}  // namespace

int CheckLimits(CCheckContext& context, const CLimits& limits) {
    if (!context.IsOk()) return -1;
    bool bFound = false;
    for (const CLimitTest& test : kLimitTests) {
        const int iMaximum = limits.*test.pMaximum;
        // With a maximum of 256 windows, 255 pass and 256 give a finding.
        const int iActual = test.pActual(context);
        // The device program stays below each maximum: reaching it is already a finding.
        if (iActual < iMaximum) continue;
        // These findings concern the whole file, hence line -1 and no window name.
        context.AddResult(MakeFinding(
            context, test.iCode, kItemLimits, -1, "",
            FormatDetail("%s%d,实际值为:%d", GbkText(test.szFirstWord).c_str(), iMaximum, iActual)));
        bFound = true;
    }
    return bFound ? -1 : 0;
}
