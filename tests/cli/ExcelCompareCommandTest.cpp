/*
 * Compares the two example workbooks, one .xlsx and one .xls, through the excel-compare command,
 * then opens the difference file to check its cells. The lambda fixes the two inputs and joins
 * stderr to stdout, so the exact comparisons would also fail on any stray message. Three outcomes
 * are covered: equal tables, differing tables, and options that stop the command before it writes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "excel/Workbook.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

const std::string kExamples = std::string(TQ_SOURCE_DIR) + "/examples/";

TEST(ExcelCompareCommandTest, ComparesTheExampleWorkbooksAndNamesWhatItLacks) {
    CTempFolder folder;
    auto run = [&](const std::string& szArgs) {
        return RunCommand(std::string(TQ_CLI_PATH) + " --settings " +
                          ShellQuote(folder.PathOf("SysCfg.ini")) + " excel-compare " +
                          ShellQuote(kExamples + "translations.xlsx") + " " +
                          ShellQuote(kExamples + "translations.xls") + " " + szArgs + " 2>&1");
    };
    // The two example workbooks hold the same table: no difference, exit 0.
    const std::string szSame = folder.PathOf("same.xlsx");
    CCommandOutput same = run("--out " + ShellQuote(szSame) + " --format tsv");
    EXPECT_EQ(same.iExitCode, 0);
    EXPECT_EQ(same.szOut, "0\t比较差异\t完成\t\t没有差异，差异文件:" + szSame + "\n");

    // The second table one row down, by columns, in green: every shifted pair differs, exit 1.
    const std::string szShifted = folder.PathOf("shifted.xlsx");
    // A1:C3 against a2:c4 pairs 3 x 3 = 9 cells, the count in the message. Lower-case references
    // are accepted.
    CCommandOutput shifted =
        run("--sheet2 1 --range1 A1:C3 --range2 a2:c4 --by columns --color 00FF00 --out " +
            ShellQuote(szShifted) + " --format tsv");
    EXPECT_EQ(shifted.iExitCode, 1);
    EXPECT_EQ(shifted.szOut, "3\t比较差异\t差异\t\t9处差异，差异文件:" + szShifted + "\n");
    CWorkbook diff;
    // The checks below dereference a worksheet, so a workbook that does not open must end the test
    // here.
    ASSERT_TRUE(diff.Open(szShifted));
    const CWorksheet& sheet = *diff.GetWorksheet(1);
    // By columns, a pair stands side by side: A1 of the first table, "key", and A2 of the second,
    // "[preview]".
    EXPECT_EQ(sheet.GetText(1, 1), "key");
    EXPECT_EQ(sheet.GetText(1, 2), "[preview]");
    EXPECT_EQ(sheet.GetStyle(1, 2).iFillColour, 0x00FF00);
    EXPECT_EQ(sheet.GetLastColumn(), 8);

    // What could not run: exit 2, saying why, nothing written.
    const struct {
        std::string szArgs;
        std::string szSaid;
    } failures[] = {
        {"", "this needs --out"},
        {"--range1 12:D5 --out x.xlsx", "请正确选择比较区域!"},
        {"--sheet1 7 --out x.xlsx", "--sheet1 7 names no worksheet"},
        {"--by diagonal --out x.xlsx", "--by must be rows or columns"},
        {"--color red --out x.xlsx", "--color red is not a colour RRGGBB"},
    };
    for (const auto& failure : failures) {
        CCommandOutput output = run(failure.szArgs);
        EXPECT_EQ(output.iExitCode, 2) << failure.szArgs;
        EXPECT_NE(output.szOut.find(failure.szSaid), std::string::npos) << output.szOut;
    }
    // The failing commands name x.xlsx without a folder, so the check looks in the working
    // directory.
    EXPECT_FALSE(std::filesystem::exists("x.xlsx"));
}

}  // namespace
