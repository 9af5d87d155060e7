// The excel-cat and excel-convert commands, run as a user runs them.
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

using tqtest::CScratchFolder;

struct CRun {
    int iExit;
    std::string szOut;
};

CRun RunCli(const std::string& args, const CScratchFolder& folder) {
    const std::string out = folder.File("cli.out");
    int status = std::system((std::string(TQ_CLI_PATH) + " " + args + " > " + out + " 2>/dev/null").c_str());
    CRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
    ReadWholeFile(out, run.szOut);
    return run;
}

class ExcelCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        CWorkbook book;
        CWorksheet& sheet = *book.GetWorksheet(1);
        ASSERT_TRUE(sheet.SetName("词条"));
        sheet.SetValue(1, 1, CCellValue::Text("key"));
        sheet.SetValue(1, 3, CCellValue::Text("a\tb\\c\nd \"q\""));
        sheet.SetValue(2, 1, CCellValue::Number(0.5));
        sheet.SetValue(3, 2, CCellValue::Error("#N/A"));
        CStyleChange percent;
        percent.szNumberFormat = "0%";
        sheet.ApplyStyle(CRangeRef::Cell(2, 1), percent);
        m_path = m_folder.File("book.xlsx");
        ASSERT_TRUE(book.SaveAs(m_path));
    }
    CScratchFolder m_folder;
    std::string m_path;
};

TEST_F(ExcelCommandsTest, CatPrintsEveryRowAsWideAsTheUsedRange) {
    CRun tsv = RunCli("excel-cat " + m_path, m_folder);
    EXPECT_EQ(tsv.iExit, 0);
    EXPECT_EQ(tsv.szOut, "key\t\ta\\tb\\\\c\\nd \"q\"\n50%\t\t\n\t#N/A\t\n");
    CRun json = RunCli("excel-cat " + m_path + " --format json", m_folder);
    EXPECT_EQ(json.iExit, 0);
    EXPECT_EQ(json.szOut,
              "{\"name\": \"词条\", \"rows\": [\n"
              "  [\"key\", \"\", \"a\\tb\\\\c\\nd \\\"q\\\"\"],\n"
              "  [\"50%\", \"\", \"\"],\n"
              "  [\"\", \"#N/A\", \"\"]\n]}\n");
    CRun empty = RunCli("excel-cat " + m_path + " --sheet 2 --format json", m_folder);
    EXPECT_EQ(empty.iExit, 0);
    EXPECT_EQ(empty.szOut, "{\"name\": \"Sheet2\", \"rows\": []}\n");
}

TEST_F(ExcelCommandsTest, CatRefusesWhatItCannotShow) {
    for (const std::string& args :
         {"excel-cat " + m_path + " --sheet 4", "excel-cat " + m_path + " --sheet 0",
          "excel-cat " + m_path + " --sheet x", "excel-cat " + m_folder.File("none.xlsx"),
          "excel-cat " + m_path + " --format csv", std::string("excel-cat")})
        EXPECT_EQ(RunCli(args, m_folder).iExit, 2) << args;
}

TEST_F(ExcelCommandsTest, ConvertWritesAWorkbookThatReadsTheSame) {
    const std::string out = m_folder.File("copy.xlsm");
    EXPECT_EQ(RunCli("excel-convert " + m_path + " " + out, m_folder).iExit, 0);
    EXPECT_EQ(RunCli("excel-cat " + out, m_folder).szOut, RunCli("excel-cat " + m_path, m_folder).szOut);
    // Both ways between .xlsx and .xls.
    const std::string xls = m_folder.File("copy.xls"), back = m_folder.File("back.xlsx");
    EXPECT_EQ(RunCli("excel-convert " + m_path + " " + xls, m_folder).iExit, 0);
    EXPECT_EQ(RunCli("excel-convert " + xls + " " + back, m_folder).iExit, 0);
    EXPECT_EQ(RunCli("excel-cat " + xls, m_folder).szOut, RunCli("excel-cat " + m_path, m_folder).szOut);
    EXPECT_EQ(RunCli("excel-cat " + back, m_folder).szOut, RunCli("excel-cat " + m_path, m_folder).szOut);
    EXPECT_EQ(RunCli("excel-convert " + m_path + " " + m_folder.File("copy.ods"), m_folder).iExit, 2);
    EXPECT_EQ(RunCli("excel-convert " + m_path, m_folder).iExit, 2);
}

}  // namespace
