/*
 * Fills a CCheckResult, runs it through FormatErrorText and compares the whole text, so both the
 * wording and the choice of fields are pinned for each listed code. The findings carry GBK while
 * the expected texts are written in UTF-8. The first test therefore converts the output to UTF-8
 * before comparing, and the second converts the expectation to GBK and compares the bytes.
 */
#include "checks/ErrorCodes.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"

namespace {

struct CErrorTextCase {
    int iCode;
    const char* szText;  // UTF-8
};

TEST(ErrorCodesTest, EachCodeFillsItsFormatWithTheFindingsFields) {
    // One result serves all cases and the loop changes m_iCode alone. Every field stays filled, so
    // a format that picks up a field it should leave out shows in the text.
    CCheckResult result;
    result.m_iLine = 12;
    result.m_szWindow = Utf8ToGbk("[主菜单]");
    result.m_szFile = "1024x768.cfg";
    result.m_szDetail = Utf8ToGbk("\n细节 100%s");  // a "%" in a field is text, not a conversion

    // Codes differ in the fields they print: 19 has no detail, 20 neither line nor window, 36 no
    // line. The codes -1, 0 and 25 get the same text as 37.
    const CErrorTextCase cases[] = {
        {3, "动态内存错误"},
        {19, "控件类型非法  行号:12,窗口名:[主菜单],文件名:1024x768.cfg"},
        {20, "窗口数量不一致  文件名:1024x768.cfg \n细节 100%s"},
        {21, "控件数量不一致  行号:12,窗口名:[主菜单],文件名:1024x768.cfg \n细节 100%s"},
        {22, "图片数量不一致  行号:12,窗口名:[主菜单],文件名:1024x768.cfg \n细节 100%s"},
        {23, "控件参数非法  行号:12,窗口名:[主菜单],文件名:1024x768.cfg \n细节 100%s"},
        {24, "控件参数非法  行号:12,窗口名:[主菜单],文件名:1024x768.cfg \n细节 100%s"},
        {30, "最大窗口数量错误  文件名:1024x768.cfg \n细节 100%s"},
        {31, "最大控件数量错误  文件名:1024x768.cfg \n细节 100%s"},
        {32, "最大图片数量错误  文件名:1024x768.cfg \n细节 100%s"},
        {33, "文件名长度错误  文件名:1024x768.cfg \n细节 100%s"},
        {34, "窗口名长度错误  行号:12,窗口名:[主菜单],文件名:1024x768.cfg \n细节 100%s"},
        {35, "字符串格式错误  行号:12,窗口名:[主菜单],文件名:1024x768.cfg \n细节 100%s"},
        {36, "含有相同名称控件  窗口名:[主菜单],文件名:1024x768.cfg \n细节 100%s"},
        {37, "未知错误"},
        {38, "含有未使用或未定义的图片,文件名:1024x768.cfg \n细节 100%s"},
        {39, "文件名错误,文件名:1024x768.cfg \n细节 100%s"},
        {40, "行号:12\n窗口名:[主菜单]\n\n细节 100%s"},
        {-1, "未知错误"},
        {0, "未知错误"},
        {25, "未知错误"},
    };
    for (const CErrorTextCase& c : cases) {
        result.m_iCode = c.iCode;
        EXPECT_EQ(GbkToUtf8(FormatErrorText(result)), c.szText) << "code " << c.iCode;
    }
}

TEST(ErrorCodesTest, FileNameJoinsTheTextInGbk) {
    CCheckResult result;
    result.m_iCode = kErrorWindowCount;
    result.m_szFile = Utf8ToGbk("界面.cfg");  // findings carry GBK, file names included
    result.m_szDetail = Utf8ToGbk("\n数量");
    EXPECT_EQ(FormatErrorText(result), Utf8ToGbk("窗口数量不一致  文件名:界面.cfg \n数量"));
}

}  // namespace
