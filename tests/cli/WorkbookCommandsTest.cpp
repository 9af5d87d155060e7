#include <gtest/gtest.h>

#include <filesystem>

#include "excel/Workbook.h"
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
    CCommandOutput Run(const std::string& args) {
        return RunCommand(std::string(TQ_CLI_PATH) + " --settings " + ShellQuote(m_folder.PathOf("SysCfg.ini")) +
                          " --format tsv " + args + " 2>&1");
    }
    std::string File(const std::string& szName) const { return ShellQuote(m_folder.PathOf(szName)); }
    CTempFolder m_folder;
};

TEST_F(WorkbookCommandsTest, GenerateThenUpdateTheExampleVersion) {
    CCommandOutput generated = Run("excel-generate --cfg " + ShellQuote(kExamples + "1024x768.cfg") + " --base " +
                                   File("translations.xls") + " --out " + File("new.xlsx"));
    EXPECT_EQ(generated.iExitCode, 0) << generated.szOut;
    EXPECT_EQ(generated.szOut.rfind("0\t生成EXCEL\t结束\t\t" + m_folder.PathOf("new.xlsx") + "\n", 0), 0u) << generated.szOut;
    CWorkbook book;
    ASSERT_TRUE(book.Open(m_folder.PathOf("new.xlsx")));
    EXPECT_EQ(book.GetWorksheet(1)->GetText(3, 4), "Просмотр");

    CCommandOutput updated = Run("excel-update --target " + File("translations.xlsx") + " --source " + File("new.xlsx") +
                                 " --language 俄语");
    EXPECT_EQ(updated.iExitCode, 0) << updated.szOut;
    CCommandOutput unknown = Run("excel-update --target " + File("translations.xlsx") + " --source " + File("new.xlsx") +
                                 " --language Klingon");
    EXPECT_EQ(unknown.iExitCode, 2);
    EXPECT_NE(unknown.szOut.find("--language Klingon is none of:"), std::string::npos) << unknown.szOut;
}

TEST_F(WorkbookCommandsTest, FilterMergeAndNormalize) {
    EXPECT_EQ(Run("excel-filter " + File("translations.xlsx") + " --out " + File("f.xlsx")).szOut,
              "0\t重复翻译过滤\t完成\t\t" + m_folder.PathOf("f.xlsx") + "\n");
    EXPECT_EQ(Run("excel-merge " + File("translations.xlsx") + " " + File("f.xlsx") + " --out " + File("m.xls")).szOut,
              "0\t文件合并\t完成\t\t" + m_folder.PathOf("m.xls") + "\n");
    CCommandOutput missing = Run("excel-merge " + File("translations.xlsx") + " --out " + File("m2.xls"));
    EXPECT_EQ(missing.iExitCode, 2);
    // With "autosaved" 0 only --save writes the normalized workbook.
    m_folder.Write("SysCfg.ini", "[set]\nautoopenfolder=0\n[excel]\nautosaved=0\n");
    const std::string szBefore = m_folder.Read("translations.xlsx");
    EXPECT_EQ(Run("excel-normalize " + File("translations.xlsx")).iExitCode, 0);
    EXPECT_EQ(m_folder.Read("translations.xlsx"), szBefore);
    EXPECT_EQ(Run("excel-normalize " + File("translations.xlsx") + " --save").iExitCode, 0);
    EXPECT_NE(m_folder.Read("translations.xlsx"), szBefore);
}

}  // namespace
