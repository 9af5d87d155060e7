/*
 * Runs the window, control and picture count checks on generated files and compares their return
 * values and findings. A main file is measured against the numbers it states itself, a language
 * file against a reference main file. Control and picture counts of a main file are decided on the
 * totals of the whole file first, so deviations that cancel out between windows pass. The helpers
 * build the text, write it and load it into a context, which the checks then fill with findings.
 */
#include "checks/CountChecks.h"

#include <gtest/gtest.h>

#include "CheckTestSupport.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "support/MessageRecorder.h"

namespace {

// The folder is a member so that the files outlast the helper that wrote them. The helpers use
// fixed file names, so a second call within one test writes to the same paths as the first.
class CountChecksTest : public ::testing::Test {
  protected:
    // A main file checks against itself.
    CCheckContext MainContext(std::string_view utf8) {
        const std::string path = WriteCfg(m_folder, "main.cfg", utf8);
        // Returning the temporary directly builds the context in the caller's variable, without a
        // copy or move.
        return CCheckContext(path, path);
    }
    CCheckContext LanguageContext(std::string_view languageUtf8, std::string_view referenceUtf8) {
        // Both files are written before the constructor runs. The order of the two writes is
        // unspecified, which does no harm as the names differ.
        return CCheckContext(WriteCfg(m_folder, "gui_value1.cfg", languageUtf8),
                             WriteCfg(m_folder, "main.cfg", referenceUtf8));
    }

    CTempFolder m_folder;
    CMessageRecorder m_messages;
};

// "[systemfont]" makes any file a main file; the windows start at line 4.
std::string MainFile(std::string_view header, std::string_view windows) {
    return "[systemfont]\n" + std::string(header) + std::string(windows);
}

// Two windows: "[preview]" at line 4 stating iDefineA controls and having iCountA, then "[two]"
// (at line 6 + iCountA) stating iDefineB and having iCountB.
std::string TwoWindows(int iDefineA, int iCountA, int iDefineB, int iCountB) {
    std::string text =
        "[systemfont]\n[menuinfo]\nwin_number=2\n[preview]\ncontrolnumber=" + std::to_string(iDefineA) + "\n";
    for (int j = 0; j < iCountA; ++j) text += "a" + std::to_string(j) + "=static\n";
    text += "[two]\ncontrolnumber=" + std::to_string(iDefineB) + "\n";
    for (int j = 0; j < iCountB; ++j) text += "b" + std::to_string(j) + "=static\n";
    return text;
}

struct CWindowCountCase {
    const char* szName;
    const char* szHeader;
    int iExpected;
    const char* szDetail;  // "" when it passes
};

// The file under test has two windows in each case; only the header changes. The number is looked
// up in the menuinfo section alone, so the same key under "[screeninfo]" reads as 0, as does an
// empty value. A space before the number is accepted.
TEST_F(CountChecksTest, WindowCountOfMainFileComparesWinNumberWithTheSections) {
    const CWindowCountCase cases[] = {
        {"preview counted", "[menuinfo]\nwin_number=2\n", 0, ""},
        {"preview forgotten", "[menuinfo]\nwin_number=1\n", -1,
         "\n配置文件中定义的窗口数量为:1,实际读取到的窗口数量为:2"},
        {"section name any case", "[MenuInfo]\nwin_number= 2\n", 0, ""},
        {"no menuinfo", "[screeninfo]\nwin_number=2\n", -1,
         "\n配置文件中定义的窗口数量为:0,实际读取到的窗口数量为:2"},
        {"empty value", "[menuinfo]\nwin_number=\n", -1,
         "\n配置文件中定义的窗口数量为:0,实际读取到的窗口数量为:2"},
    };
    for (const CWindowCountCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // Only "[preview]" and "[two]" count as windows; "[systemfont]" and the header section do
        // not, or the first case would find more than 2.
        CCheckContext context = MainContext(MainFile(c.szHeader, "[preview]\nok=button\n[two]\n"));
        ASSERT_TRUE(context.IsOk());
        EXPECT_EQ(CheckWindowCount(context), c.iExpected);
        std::vector<CFinding> expected;
        // The finding concerns the file as a whole, so it carries line -1 and no window name.
        if (*c.szDetail) expected.push_back({kErrorWindowCount, -1, "", c.szDetail});
        EXPECT_EQ(FindingsOf(context, kItemWindowCount), expected);
    }
}

TEST_F(CountChecksTest, WindowCountOfLanguageFileComparesWithTheReference) {
    const std::string reference = TwoWindows(0, 0, 0, 0);
    // Its own "win_number" is not read: a language file states nothing.
    CCheckContext same = LanguageContext("[menuinfo]\nwin_number=7\n[preview]\n[two]\n", reference);
    ASSERT_TRUE(same.IsOk());
    EXPECT_EQ(CheckWindowCount(same), 0);

    // One window is left against the two of the reference. The text of the finding gives the
    // reference's number first, then the number found here.
    CCheckContext fewer = LanguageContext("[preview]\nvalue\n", reference);
    EXPECT_EQ(CheckWindowCount(fewer), -1);
    EXPECT_EQ(FindingsOf(fewer, kItemWindowCount),
              (std::vector<CFinding>{
                  {kErrorWindowCount, -1, "", "\n配置文件中定义的窗口数量为:2,实际读取到的窗口数量为:1"}}));
}

struct CControlCountCase {
    const char* szName;
    int iDefineA, iCountA, iDefineB, iCountB;
    int iExpected;
    std::vector<CFinding> findings;
};

// In "differences cancel out" 5 + 3 controls are stated and 4 + 4 found, 8 each, so neither window
// is reported. In "one window short" 9 are stated against 8, and then only the window that
// deviates gets a finding.
TEST_F(CountChecksTest, ControlCountOfMainFileReportsEachWindowOnlyWhenTheTotalsDiffer) {
    const CControlCountCase cases[] = {
        {"all as stated", 2, 2, 3, 3, 0, {}},
        {"differences cancel out", 5, 4, 3, 4, 0, {}},
        {"one window short",
         5,
         4,
         4,
         4,
         -1,
         {{kErrorControlCount, 4, "[preview]", "\n配置文件中定义的控件数量为:5,实际为:4"}}},
        {"both differ",
         0,
         2,
         2,
         3,
         -1,
         {{kErrorControlCount, 4, "[preview]", "\n配置文件中定义的控件数量为:0,实际为:2"},
          {kErrorControlCount, 8, "[two]", "\n配置文件中定义的控件数量为:2,实际为:3"}}},
    };
    for (const CControlCountCase& c : cases) {
        SCOPED_TRACE(c.szName);
        CCheckContext context = MainContext(TwoWindows(c.iDefineA, c.iCountA, c.iDefineB, c.iCountB));
        ASSERT_TRUE(context.IsOk());
        EXPECT_EQ(CheckControlCount(context), c.iExpected);
        EXPECT_EQ(FindingsOf(context, kItemControlCount), c.findings);
    }
}

// The findings may be empty although iExpected is -1: with a window missing or extra, the check
// fails without storing a finding for its item.
struct CLanguageCountCase {
    const char* szName;
    const char* szLanguage;
    int iExpected;
    std::vector<CFinding> findings;
};

// A language file holds bare values, one a line. An empty line counts as a control and a "#" line
// does not, so the first case has 2 controls in "[preview]", as the reference has.
TEST_F(CountChecksTest, ControlCountOfLanguageFileComparesWindowsWithTheReference) {
    // Reference: "[preview]" at line 4 with 2 controls, "[two]" at line 8 with 3.
    const std::string reference = TwoWindows(2, 2, 3, 3);
    const CLanguageCountCase cases[] = {
        {"same counts, empty value and comment", "[preview]\n\nv\n# note\n[two]\nv\nv\nv\n", 0, {}},
        {"window short",
         "[preview]\nv\nv\n[two]\nv\nv\n",
         -1,
         {{kErrorControlCount, 4, "[two]", "\n在参考文件中行号为:12,\n参考文件中的控件数量为:3,实际为:2"}}},
        {"window missing", "[preview]\nv\nv\n", -1, {}},
        {"extra window", "[preview]\nv\nv\n[two]\nv\nv\nv\n[three]\nv\n", -1, {}},
    };
    for (const CLanguageCountCase& c : cases) {
        SCOPED_TRACE(c.szName);
        CCheckContext context = LanguageContext(c.szLanguage, reference);
        // A file with too few or too many windows still loads, so the -1 below comes from the
        // check and not from a failed context.
        ASSERT_TRUE(context.IsOk());
        EXPECT_EQ(CheckControlCount(context), c.iExpected);
        EXPECT_EQ(FindingsOf(context, kItemControlCount), c.findings);
    }
}

struct CPictureCountCase {
    const char* szName;
    const char* szWindows;  // "[preview]" at line 4
    int iExpected;
    std::vector<CFinding> findings;
};

// Lines whose value is a .png, .jpg or .bmp path count as pictures, and a missing bmpnumber reads
// as 0. The totals decide here too: 2 + 1 stated against 1 + 2 found passes.
TEST_F(CountChecksTest, PictureCountComparesBmpnumberWithThePictureLines) {
    const CPictureCountCase cases[] = {
        {"no pictures, no bmpnumber", "[preview]\nok=button\n", 0, {}},
        {"as stated", "[preview]\nbmpnumber=2\nbg=/home/app/bg.png\nicon_bmp=/home/app/i.bmp\n", 0, {}},
        {"pictures without bmpnumber",
         "[preview]\nbg=/home/app/bg.png\n",
         -1,
         {{kErrorPictureCount, 4, "[preview]", "\n配置文件中定义的图片数量为:0,实际为:1"}}},
        {"one too many in the second window",
         "[preview]\n[two]\nbmpnumber=1\na=/a.png\nb=/b.jpg\n",
         -1,
         {{kErrorPictureCount, 5, "[two]", "\n配置文件中定义的图片数量为:1,实际为:2"}}},
        {"differences cancel out",
         "[preview]\nbmpnumber=2\na=/a.png\n[two]\nbmpnumber=1\nb=/b.png\nc=/c.png\n",
         0,
         {}},
    };
    for (const CPictureCountCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // The stated win_number stays 1 even for cases with two windows; the picture check does
        // not depend on it.
        CCheckContext context = MainContext(MainFile("[menuinfo]\nwin_number=1\n", c.szWindows));
        ASSERT_TRUE(context.IsOk());
        EXPECT_EQ(CheckPictureCount(context), c.iExpected);
        EXPECT_EQ(FindingsOf(context, kItemPictureCount), c.findings);
    }
}

TEST_F(CountChecksTest, ContextThatDidNotLoadFailsEveryCountWithoutFindings) {
    // The file is never written, so loading fails. The checks must still accept such a context and
    // return -1, which means a caller cannot take -1 as a sign that findings exist.
    CCheckContext context(m_folder.PathOf("missing.cfg"), m_folder.PathOf("missing.cfg"));
    ASSERT_FALSE(context.IsOk());
    EXPECT_EQ(CheckWindowCount(context), -1);
    EXPECT_EQ(CheckControlCount(context), -1);
    EXPECT_EQ(CheckPictureCount(context), -1);
    EXPECT_EQ(context.GetCount(), 0);
}

}  // namespace
