#include "checks/ValueChecks.h"

#include <gtest/gtest.h>

#include "CheckTestSupport.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "support/MessageRecorder.h"

namespace {

TEST(ValueChecksTest, SignatureKeepsEachPercentWithTheCharacterAfterIt) {
    const struct {
        const char* szText;
        const char* szSignature;
    } cases[] = {
        {"共%d个文件%s", "%d%s"}, {"100%%", "%%"},   {"%-5d", "%-"}, {"50%", "%"},
        {"%s和%d", "%s%d"},       {"no format", ""}, {"", ""},       {"%%d", "%%"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSignature(Utf8ToGbk(c.szText)), c.szSignature) << c.szText;
}

struct CMainValueCase {
    const char* szName;
    const char* szEnglish;
    const char* szChinese;
    std::vector<CFinding> formatFindings;
    std::vector<CFinding> missingFindings;
};

// A main file checks its Chinese captions against its own English ones; the findings point
// at the Chinese caption, two lines below the declaration.
TEST(ValueChecksTest, MainFileChineseCaptionsAgainstEnglishCaptions) {
    const CMainValueCase cases[] = {
        {"same specifiers in another order of words", "%d items", "共%d项", {}, {}},
        {"specifiers swapped",
         "%d and %s",
         "%s和%d",
         {{kErrorStringFormat, 7, "[preview]", "\n当前字符串格式为:%s%d\n参考字符串格式为:%d%s"}},
         {}},
        {"lone percent on both sides", "50%", "50%", {}, {}},
        {"Chinese caption missing",
         "OK",
         "",
         {},
         {{kErrorMissingTranslation, 7, "[preview]", "\n控件Caption为:c\n参考控件Value为:OK"}}},
        {"both empty", "", "", {}, {}},
        {"English caption missing",
         "",
         "通道%d",
         {{kErrorStringFormat, 7, "[preview]", "\n当前字符串格式为:%d\n参考字符串格式为:"}},
         {}},
    };
    CTempFolder folder;
    CMessageRecorder messages;
    for (const CMainValueCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const std::string path = WriteCfg(folder, "1024x768.cfg",
                                          std::string("[menuinfo]\nwin_number=1\n[preview]\n"
                                                      "other=static\n"  // line 4
                                                      "c=static\n"      // line 5
                                                      "c_cap0=") +
                                              c.szEnglish + "\nc_cap1=" + c.szChinese + "\n");
        CCheckContext context(path, path);
        ASSERT_TRUE(context.IsOk());
        EXPECT_EQ(CheckStringFormat(context), c.formatFindings.empty() ? 0 : -1);
        EXPECT_EQ(CheckMissingTranslation(context), c.missingFindings.empty() ? 0 : -1);
        EXPECT_EQ(FindingsOf(context, kItemStringFormat), c.formatFindings);
        EXPECT_EQ(FindingsOf(context, kItemMissingTranslation), c.missingFindings);
    }
}

// Reference: "[preview]" with ok (line 3, "OK") and chn (line 6, "Channel %d").
const char* const kReference =
    "[systemfont]\n"
    "[preview]\n"
    "ok=button\nok_cap0=OK\nok_cap1=确定\n"
    "chn=static\nchn_cap0=Channel %d\nchn_cap1=通道%d\n";

struct CLanguageValueCase {
    const char* szName;
    const char* szPreview;  // the values after "[preview]" (line 2); the first at line 3
    std::vector<CFinding> formatFindings;
    std::vector<CFinding> missingFindings;
};

// A language file's values pair by position with the reference's controls; the findings point
// at the value line and name the reference line after its declaration.
TEST(ValueChecksTest, LanguageFileValuesAgainstTheReferenceControls) {
    const CLanguageValueCase cases[] = {
        {"all translated", "Da\nKanal %d\n", {}, {}},
        {"specifier lost",
         "Da\nKanal\n",
         {{kErrorStringFormat, 4, "[preview]",
           "\n1024x768.cfg文件中行号:7\n当前字符串格式为:\n参考字符串格式为:%d"}},
         {}},
        {"empty value",
         "\nKanal %d\n",
         {},
         {{kErrorMissingTranslation, 3, "[preview]",
           "\n在参考文件中行号:4\n控件Caption为:ok\n参考控件Value为:OK"}}},
        // Lines beyond the reference's controls meet an empty reference value (its line reads as 0).
        {"extra lines",
         "Da\nKanal %d\n\n%d more\n",
         {{kErrorStringFormat, 6, "[preview]",
           "\n1024x768.cfg文件中行号:0\n当前字符串格式为:%d\n参考字符串格式为:"}},
         {}},
        // A window the reference lacks pairs with nothing, not with the window before it.
        {"window the reference lacks",
         "Da\nKanal %d\n[extra]\nx\nKanal %d\n",
         {{kErrorStringFormat, 7, "[extra]",
           "\n1024x768.cfg文件中行号:0\n当前字符串格式为:%d\n参考字符串格式为:"}},
         {}},
    };
    CTempFolder folder;
    CMessageRecorder messages;
    const std::string reference = WriteCfg(folder, "1024x768.cfg", kReference);
    for (const CLanguageValueCase& c : cases) {
        SCOPED_TRACE(c.szName);
        CCheckContext context(
            WriteCfg(folder, "gui_value1.cfg", std::string("Lang\n[preview]\n") + c.szPreview), reference);
        ASSERT_TRUE(context.IsOk());
        ASSERT_FALSE(context.IsMainFile());
        EXPECT_EQ(CheckStringFormat(context), c.formatFindings.empty() ? 0 : -1);
        EXPECT_EQ(CheckMissingTranslation(context), c.missingFindings.empty() ? 0 : -1);
        EXPECT_EQ(FindingsOf(context, kItemStringFormat), c.formatFindings);
        EXPECT_EQ(FindingsOf(context, kItemMissingTranslation), c.missingFindings);
    }
}

}  // namespace
