/*
 * Tests the three commands that look for faults in translations: format and missing-text checks,
 * conflicting translations, and untranslated strings of one language. They run on copies of the
 * example workbooks, because the conflict check can rewrite its input. Findings come as rows
 * numbered 1 and make the exit status 1, although the closing row, numbered 0, reports the check
 * itself as completed. The tests look for chosen findings and then compare that last row exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/SettingsStore.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

const std::string kExamples = std::string(TQ_SOURCE_DIR) + "/examples/";

class TranslationCheckCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* szName : {"translations.xlsx", "translations.xls"})
            std::filesystem::copy_file(kExamples + szName, m_folder.PathOf(szName));
    }
    // The tsv format is added here for every run, unlike in a command line typed by a user, so
    // tests must not pass --format again.
    CCommandOutput Run(const std::string& args, bool bWithErrors = false) {
        return RunCommand(std::string(TQ_CLI_PATH) + " --settings " +
                          ShellQuote(m_folder.PathOf("SysCfg.ini")) + " " + args + " --format tsv" +
                          (bWithErrors ? " 2>&1" : " 2>/dev/null"));
    }
    std::string File(const std::string& szName) const { return ShellQuote(m_folder.PathOf(szName)); }
    static std::string LastLine(const std::string& szOut) {
        // Starting at size() - 2 steps over the final line break. For "a\nb\n", size 4, the search
        // starts at index 2, finds the break at index 1 and returns "b\n". With a single line
        // nothing is found and the whole text is returned.
        const std::size_t nEnd = szOut.find_last_of('\n', szOut.size() - 2);
        return szOut.substr(nEnd == std::string::npos ? 0 : nEnd + 1);
    }
    CTempFolder m_folder;
};

TEST_F(TranslationCheckCommandsTest, ExcelCheckOfAllLanguages) {
    // Both file formats must give the same findings with the same row numbers.
    for (const char* szName : {"translations.xlsx", "translations.xls"}) {
        CCommandOutput output = Run("excel-check " + File(szName) + " --language all");
        EXPECT_EQ(output.iExitCode, 1) << szName;
        EXPECT_NE(
            output.szOut.find(
                "1\t检查EXCEL\t失败\t\t俄语的翻译中%s%d的格式与英文中不一致,\\n行号:119\\n当前格式为:%d\\n"
                "英文格式为:%d%s\n"),
            std::string::npos)
            << output.szOut;
        EXPECT_NE(
            output.szOut.find(
                "1\t检查EXCEL\t失败\t\t希伯来语有未翻译的字符串:\\n行号为:84\\n英文为:%d files found.\n"),
            std::string::npos);
        EXPECT_EQ(LastLine(output.szOut), "0\t检查EXCEL\t完成\t\t" + m_folder.PathOf(szName) + "\n");
    }
}

TEST_F(TranslationCheckCommandsTest, ExcelConflictsSavesOnlyWhenTold) {
    // The setting is written to the file that Run passes with --settings, and before the first
    // run, so that run starts with automatic saving off. The --save of the second run must win
    // over it.
    CSettingsStore(m_folder.PathOf("SysCfg.ini")).WriteInt(ESetting::AutoSaved, 0);
    const std::string szBefore = m_folder.Read("translations.xls");
    CCommandOutput unsaved = Run("excel-conflicts " + File("translations.xls") + " --language 俄语");
    EXPECT_EQ(unsaved.iExitCode, 1);
    EXPECT_NE(
        unsaved.szOut.find(
            "1\t翻译冲突\t失败\t\t英语相同,俄语翻译不同\\n英语为:Users\\n冲突的翻译分别为:Пользователи(167)、"
            "Список пользователей(168)\n"),
        std::string::npos)
        << unsaved.szOut;
    // The row numbers in the findings, such as 167 and 168, count rows after sorting by column C.
    // The file was not saved, so they do not refer to its present order, and the closing row says
    // so.
    EXPECT_EQ(LastLine(unsaved.szOut), "0\t检查冲突\t完成\t\t未保存，文件未改变，行号为按C列排序后的行号\n");
    EXPECT_EQ(m_folder.Read("translations.xls"), szBefore);

    // The language is given by number this time. Changed bytes show that the workbook was really
    // written.
    CCommandOutput saved = Run("excel-conflicts " + File("translations.xls") + " --language 2 --save");
    EXPECT_EQ(LastLine(saved.szOut), "0\t检查冲突\t完成\t\t" + m_folder.PathOf("translations.xls") + "\n");
    EXPECT_NE(m_folder.Read("translations.xls"), szBefore);

    // Conflicts are sought in one language at a time, so "all", which excel-check accepts, is
    // refused here.
    CCommandOutput all = Run("excel-conflicts " + File("translations.xls") + " --language all", true);
    EXPECT_EQ(all.iExitCode, 2);
    EXPECT_NE(all.szOut.find("--language all is none of"), std::string::npos) << all.szOut;
}

TEST_F(TranslationCheckCommandsTest, ExcelMissingOfOneLanguage) {
    // The row found, 84, is the one excel-check also reports for this language.
    CCommandOutput output = Run("excel-missing " + File("translations.xlsx") + " --language 希伯来语");
    EXPECT_EQ(output.iExitCode, 1);
    EXPECT_NE(output.szOut.find(
                  "1\t未翻译\t失败\t\t希伯来语有未翻译的字符串:\\n行号为:84\\n英文为:%d files found.\n"),
              std::string::npos)
        << output.szOut;
    EXPECT_EQ(LastLine(output.szOut), "0\t未翻译\t完成\t\t" + m_folder.PathOf("translations.xlsx") + "\n");
    CCommandOutput unanswered = Run("excel-missing " + File("translations.xlsx"), true);
    EXPECT_EQ(unanswered.iExitCode, 2);
    EXPECT_NE(unanswered.szOut.find("this needs --language"), std::string::npos) << unanswered.szOut;
}

}  // namespace
