/*
 * Runs the command-line tool on copies of the example workbooks and checks its exit codes, its
 * tab-separated output and the files it leaves behind. The fixture writes a settings file and
 * copies the examples into a scratch folder before each test, and the tests send their commands
 * through one helper so that settings and output format stay the same. Inside a test the order of
 * commands matters, since a workbook written by one is the input of the next.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

const std::string kExamples = std::string(TQ_SOURCE_DIR) + "/examples/";

class WorkbookCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_folder.Write("SysCfg.ini", "[set]\nautoopenfolder=0\n");
        for (const char* szName : {"translations.xlsx", "translations.xls"})
            std::filesystem::copy_file(kExamples + szName, m_folder.PathOf(szName));
    }
    // args goes into the command line as it is, so callers quote each path themselves with File or
    // ShellQuote. Standard error is folded into szOut, so a message is found there whichever
    // stream it was printed to.
    CCommandOutput Run(const std::string& args) {
        return RunCommand(std::string(TQ_CLI_PATH) + " --settings " +
                          ShellQuote(m_folder.PathOf("SysCfg.ini")) + " --format tsv " + args + " 2>&1");
    }
    std::string File(const std::string& szName) const { return ShellQuote(m_folder.PathOf(szName)); }
    CTempFolder m_folder;
};

TEST_F(WorkbookCommandsTest, GenerateThenUpdateTheExampleVersion) {
    CCommandOutput generated = Run("excel-generate --cfg " + ShellQuote(kExamples + "1024x768.cfg") +
                                   " --base " + File("translations.xls") + " --out " + File("new.xlsx"));
    EXPECT_EQ(generated.iExitCode, 0) << generated.szOut;
    // rfind with position 0 can match only at the very start, so this is a starts-with test and
    // further lines may follow.
    EXPECT_EQ(generated.szOut.rfind("0\t生成EXCEL\t结束\t\t" + m_folder.PathOf("new.xlsx") + "\n", 0), 0u)
        << generated.szOut;
    CWorkbook book;
    ASSERT_TRUE(book.Open(m_folder.PathOf("new.xlsx")));
    EXPECT_EQ(book.GetWorksheet(1)->GetText(3, 4), "Просмотр");

    CCommandOutput updated = Run("excel-update --target " + File("translations.xlsx") + " --source " +
                                 File("new.xlsx") + " --language 俄语");
    EXPECT_EQ(updated.iExitCode, 0) << updated.szOut;
    CCommandOutput unknown = Run("excel-update --target " + File("translations.xlsx") + " --source " +
                                 File("new.xlsx") + " --language Klingon");
    EXPECT_EQ(unknown.iExitCode, 2);
    EXPECT_NE(unknown.szOut.find("--language Klingon is none of:"), std::string::npos) << unknown.szOut;
}

TEST_F(WorkbookCommandsTest, FilterMergeAndNormalize) {
    // Here the whole output is compared: with standard error folded in, a single extra line from
    // either stream fails the test.
    EXPECT_EQ(Run("excel-filter " + File("translations.xlsx") + " --out " + File("f.xlsx")).szOut,
              "0\t重复翻译过滤\t完成\t\t" + m_folder.PathOf("f.xlsx") + "\n");
    EXPECT_EQ(
        Run("excel-merge " + File("translations.xlsx") + " " + File("f.xlsx") + " --out " + File("m.xls"))
            .szOut,
        "0\t文件合并\t完成\t\t" + m_folder.PathOf("m.xls") + "\n");
    // One input is not enough to merge; it gives exit code 2, as an unknown language does.
    CCommandOutput missing = Run("excel-merge " + File("translations.xlsx") + " --out " + File("m2.xls"));
    EXPECT_EQ(missing.iExitCode, 2);
    // With "autosaved" 0 only --save writes the normalized workbook.
    m_folder.Write("SysCfg.ini", "[set]\nautoopenfolder=0\n[excel]\nautosaved=0\n");
    // The bytes are kept so that the run without --save can be shown to leave the file untouched,
    // and the run with it to change it.
    const std::string szBefore = m_folder.Read("translations.xlsx");
    EXPECT_EQ(Run("excel-normalize " + File("translations.xlsx")).iExitCode, 0);
    EXPECT_EQ(m_folder.Read("translations.xlsx"), szBefore);
    EXPECT_EQ(Run("excel-normalize " + File("translations.xlsx") + " --save").iExitCode, 0);
    EXPECT_NE(m_folder.Read("translations.xlsx"), szBefore);
}

TEST_F(WorkbookCommandsTest, ExportAndSplitPerLanguage) {
    std::filesystem::create_directories(m_folder.PathOf("out"));
    CCommandOutput all =
        Run("excel-export " + File("translations.xlsx") + " --language all --out " + File("out"));
    EXPECT_EQ(all.iExitCode, 0) << all.szOut;
    EXPECT_TRUE(std::filesystem::exists(m_folder.PathOf("out/gui_value4.cfg")));
    // The Russian column of the example is its language file, apart from the cells a generate
    // left at #N/A and the comment lines the file has.
    EXPECT_EQ(Run("excel-export " + File("translations.xls") + " --language 俄语 --out " + File("ru.cfg"))
                  .iExitCode,
              0);
    // 28595 is the code page of ISO 8859-5, so the expected UTF-8 text is converted before it is
    // compared with the raw bytes of the file.
    EXPECT_EQ(
        m_folder.Read("ru.cfg").rfind(Utf8ToCodePage(28595, "Русский\n[preview]\nПросмотр\n").szBytes, 0),
        0u);

    CCommandOutput split =
        Run("excel-split " + File("translations.xlsx") + " --language all --out " + File("out"));
    EXPECT_EQ(split.iExitCode, 0) << split.szOut;
    CWorkbook book;
    ASSERT_TRUE(book.Open(m_folder.PathOf("out/2_Russian.xlsx")));
    EXPECT_EQ(book.GetWorksheet(1)->GetText(1, 3), "Русский（俄语）ISO8859-5");
    // A language given by a number that no language has is refused like an unknown name.
    EXPECT_EQ(
        Run("excel-split " + File("translations.xlsx") + " --language 9 --out " + File("x.xlsx")).iExitCode,
        2);
}

}  // namespace
