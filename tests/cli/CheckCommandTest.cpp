/*
 * Runs the built command-line program through a shell and judges it by exit status and output.
 * Status 0 means no errors were found, 1 that a check found some, and 2 that the request itself
 * was refused. The fixture gives each test its own folder and settings path, so tests do not
 * affect one another through saved settings. Output is compared as JSON or tab-separated rows, in
 * which line breaks inside a remark are escaped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "checks/CheckItems.h"
#include "platform/CodePage.h"
#include "platform/InputLimits.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

const std::string kExamples = std::string(TQ_SOURCE_DIR) + "/examples/";

// A new fixture object is built for every test, and with it a new temporary folder.
class CheckCommandTest : public ::testing::Test {
  protected:
    // Runs tolvaquist with a settings file of this test; stderr joins stdout when asked.
    CCommandOutput Run(const std::string& args, bool bWithErrors = false) {
        // The shell handles the redirection. By default stderr is dropped so that szOut holds
        // nothing but the output to be compared or parsed; tests that look for an error message
        // ask for both streams.
        return RunCommand(std::string(TQ_CLI_PATH) + " --settings " + ShellQuote(Settings()) + " " + args +
                          (bWithErrors ? " 2>&1" : " 2>/dev/null"));
    }
    // This only names the path. The fixture never creates the file, which lets a test see whether
    // the program wrote one.
    std::string Settings() const { return m_folder.PathOf("SysCfg.ini"); }
    // Uses Python's parser as an independent judge: it raises an exception on malformed text and
    // exits with a nonzero status. The text goes through a file, so it needs no shell quoting.
    bool IsJson(const std::string& text) {
        m_folder.Write("out.json", text);
        return RunCommand("/usr/bin/python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " +
                          ShellQuote(m_folder.PathOf("out.json")))
                   .iExitCode == 0;
    }
    CTempFolder m_folder;
};

TEST_F(CheckCommandTest, ExitStatusFollowsTheRows) {
    CCommandOutput faulty = Run("check " + kExamples + "1024x768.cfg --format json");
    EXPECT_EQ(faulty.iExitCode, 1);
    EXPECT_TRUE(IsJson(faulty.szOut)) << faulty.szOut;
    // The line break in the remark must appear as a backslash and an "n", as JSON allows no raw
    // line break in a string. With a single file checked, the file field stays empty.
    EXPECT_NE(faulty.szOut.find(
                  "{\"image\": 1, \"item\": \"控件数量\", \"status\": \"错误\", \"file\": \"\", "
                  "\"remark\": \"窗口名称:[network],行号:464  \\n配置文件中定义的控件数量为:15,实际为:14\"}"),
              std::string::npos)
        << faulty.szOut;

    // A file meant to pass every item: the declared counts of one window and one control match,
    // both captions are filled, and the button has all four position values.
    std::string clean =
        m_folder.Write("1024x768.cfg", Utf8ToGbk("[menuinfo]\r\nwin_number=1\r\n[preview]\r\n"
                                                 "controlnumber=1\r\nok=button\r\nok_cap0=OK\r\n"
                                                 "ok_cap1=确定\r\nok_x=1\r\nok_y=1\r\nok_w=9\r\nok_h=9\r\n"));
    CCommandOutput passed = Run("check " + ShellQuote(clean) + " --items all");
    EXPECT_EQ(passed.iExitCode, 0) << passed.szOut;
    EXPECT_NE(passed.szOut.find("正确  控件类型"), std::string::npos) << passed.szOut;
    EXPECT_FALSE(std::filesystem::exists(Settings()));  // --items leaves the settings alone
}

TEST_F(CheckCommandTest, LanguageFilesNeedTheReferenceOption) {
    CCommandOutput missing = Run("check " + kExamples + "gui_value1.cfg", true);
    EXPECT_EQ(missing.iExitCode, 2);
    EXPECT_NE(missing.szOut.find("--reference"), std::string::npos) << missing.szOut;

    // Escaped line breaks keep a finding with a three-part remark on one row, so the whole output
    // can be compared as one line.
    CCommandOutput checked = Run("check-format " + kExamples + "gui_value1.cfg --reference " + kExamples +
                                 "1024x768.cfg --format tsv");
    EXPECT_EQ(checked.iExitCode, 1);
    EXPECT_EQ(
        checked.szOut,
        "1\t字符格式\t错误\t\t窗口名称:[hdd],行号:120  \\n1024x768.cfg文件中行号:901\\n当前字符串格式为:%d\\n"
        "参考字符串格式为:%d%s\n");

    // The picture check does not apply to language files. It still gives a row, with image 2 and
    // an unknown status, and such a row does not raise the exit status to 1.
    CCommandOutput skipped = Run("check-pictures " + kExamples + "gui_value1.cfg --reference " + kExamples +
                                 "720x576.cfg --format tsv");
    EXPECT_EQ(skipped.iExitCode, 0);
    EXPECT_EQ(skipped.szOut, "2\t图片数量\t不明\t\t多语言配置文件，该项未检查!\n");
}

// The item column of every row of tsv output.
std::set<std::string> ItemsOf(const std::string& szTsv) {
    std::set<std::string> items;
    std::stringstream stream(szTsv);
    for (std::string szLine; std::getline(stream, szLine);) {
        // The item is the text between the first and second tab. In a line without a tab, npos + 1
        // wraps to 0 and the whole line is inserted, so stray output shows up as an unexpected
        // item.
        const std::size_t iStart = szLine.find('\t') + 1;
        items.insert(szLine.substr(iStart, szLine.find('\t', iStart) - iStart));
    }
    return items;
}

// The expectations are built from CheckItems() itself, so an item added there is covered without a
// change here.
TEST_F(CheckCommandTest, EveryCheckItemsCommandAndItemsWordRunsThatItem) {
    const std::string szFile = " " + kExamples + "1024x768.cfg --format tsv";
    std::map<std::string, std::set<std::string>> itemsOfWord;
    std::map<std::string, bool> startsAWorker;
    for (const CCheckItemInfo& info : CheckItems()) {
        // The word may be null, and several items may share one; hence a set of names for each
        // word.
        if (info.szItemsWord) {
            itemsOfWord[info.szItemsWord].insert(info.szName);
            // The entry starts as false and turns true once one item of the word does not wait for
            // the workers. Such an item is enough to make the word a valid selection.
            startsAWorker[info.szItemsWord] |= !info.bRunsAfterWorkers;
        }
        if (!info.szCommand) continue;
        const CCommandOutput out = Run(info.szCommand + szFile);
        // Both 0 and 1 are accepted, because whether the example file has a fault depends on the
        // item.
        EXPECT_NE(out.iExitCode, 2) << info.szCommand;
        EXPECT_EQ(ItemsOf(out.szOut), std::set<std::string>{info.szName}) << info.szCommand;
    }
    for (const auto& [szWord, items] : itemsOfWord) {
        const CCommandOutput out = Run("check --items " + szWord + szFile);
        // A group that starts no worker is not a selection on its own.
        EXPECT_EQ(ItemsOf(out.szOut), startsAWorker[szWord] ? items : std::set<std::string>{}) << szWord;
        // Status 2 must occur exactly when the word starts no worker, so a valid word that is
        // refused fails as well.
        EXPECT_EQ(out.iExitCode == 2, !startsAWorker[szWord]) << szWord;
    }
}

TEST_F(CheckCommandTest, SeveralFilesRunAsABatchInTheGivenOrder) {
    // One --reference serves the whole batch: the language file needs it, and main files may stand
    // beside it.
    CCommandOutput batch =
        Run("check --items miss " + kExamples + "1024x768.cfg " + kExamples + "gui_value2.cfg " + kExamples +
            "720x576.cfg --reference " + kExamples + "1024x768.cfg --format tsv");
    EXPECT_EQ(batch.iExitCode, 1);
    // The text up to the first line break is the first row, which must belong to the first file
    // given. In a batch the file column is filled, with the name and no folder.
    EXPECT_EQ(batch.szOut.substr(0, batch.szOut.find('\n')),
              "1\t翻译遗漏\t错误\t1024x768.cfg\t窗口名称:[sysinfo],行号:983  \\n控件Caption为:info_serial\\n"
              "参考控件Value为:Serial Number");
    EXPECT_NE(batch.szOut.find("\tgui_value2.cfg\t"), std::string::npos);
    EXPECT_NE(batch.szOut.find("\t720x576.cfg\t"), std::string::npos);
}

TEST_F(CheckCommandTest, BadWordsAreRefusedWithStatus2) {
    EXPECT_EQ(Run("check").iExitCode, 2);
    EXPECT_EQ(Run("check " + kExamples + "1024x768.cfg --items nothing").iExitCode, 2);
    EXPECT_EQ(Run("check " + kExamples + "1024x768.cfg --format xml").iExitCode, 2);
    EXPECT_EQ(Run("check " + m_folder.PathOf("missing.cfg")).iExitCode, 2);
    EXPECT_EQ(Run("check-type a.cfg b.cfg").iExitCode, 2);
}

TEST_F(CheckCommandTest, AFloodOfFindingsIsCutShortByOneLastRowAndStillFails) {
    // Two windows of 320 controls of one name: 2 x 51,040 pairs, more than the rows one check lists.
    std::string szText = "[systemfont]\n[preview]\n";
    // Names are paired within a window, so the two windows give 51,040 pairs each, 102,080 in all.
    // The same 640 controls in one window would give 204,480.
    for (const char* szWindow : {"[one]", "[two]"}) {
        szText += std::string(szWindow) + "\n";
        for (int i = 0; i < 320; ++i) szText += "ok=button\n";
    }
    const std::string szPath = m_folder.Write("1024x768.cfg", WithCrLf(szText));
    const CCommandOutput out = Run("check-same " + ShellQuote(szPath) + " --format tsv");
    EXPECT_EQ(out.iExitCode, 1);
    std::vector<std::string> lstLines;
    std::stringstream stream(out.szOut);
    for (std::string szLine; std::getline(stream, szLine);) lstLines.push_back(szLine);
    ASSERT_GE(lstLines.size(), 2u);
    const std::size_t nPairs = 2 * 320 * 319 / 2;
    const std::string szLast = lstLines.back();
    EXPECT_NE(szLast.find("另有" + std::to_string(nPairs - kMaxFindingRows) + "条结果未列出(每项最多列出" +
                          std::to_string(kMaxFindingRows) + "条)"),
              std::string::npos)
        << szLast;
    // The closing row carries the item's name too, so the rows with that name are the listed
    // maximum plus one.
    EXPECT_EQ(std::count_if(
                  lstLines.begin(), lstLines.end(),
                  [](const std::string& szLine) { return szLine.find("相同Key值") != std::string::npos; }),
              static_cast<long>(kMaxFindingRows + 1));
}

TEST_F(CheckCommandTest, AFileOverTheSizeBoundIsRefusedWithItsSizeWhateverItsName) {
    // Not a main file's name: the refusal still comes first, not the question for a main file.
    const std::string szPath = m_folder.Write("big.cfg", "[preview]\nok=button\n");
    // One byte over the bound is the smallest size that must be refused; the text at the start
    // would otherwise be an ordinary window with a control.
    std::filesystem::resize_file(szPath, kMaxConfigFileBytes + 1);  // sparse
    const CCommandOutput out = Run("check " + ShellQuote(szPath), true);
    EXPECT_EQ(out.iExitCode, 2);
    EXPECT_NE(out.szOut.find(szPath + "过大(" + std::to_string(kMaxConfigFileBytes + 1) + "字节)"),
              std::string::npos)
        << out.szOut;
}

}  // namespace
