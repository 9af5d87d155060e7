/*
 * Tests the commands that move keys and values between a workbook and configuration files, in both
 * directions. The fixture writes a small main file and a three-row workbook, so expected files and
 * rows can be spelled out in full. Exports are checked by the bytes of the text files; imports by
 * reading the saved workbook back. Commands that lack an option or name an unknown language or
 * folder must exit with 2 and say what is wrong.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "excel/ExcelTestSupport.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"
#include "workbook/WorkbookFixture.h"

namespace {

class TransferCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The main file is stored in GBK with CR LF line ends, so the UTF-8 fixture text is
        // converted before writing.
        m_folder.Write("1024x768.cfg", Utf8ToGbk(WithCrLf(kFixtureMainFile)));
        // The headings matter to the tests below: the part before the bracket, "English", becomes
        // the first line of an exported file, and the part inside it, 英文, is the name --language
        // accepts. The last column, 版本, is no language.
        m_szBook = WriteWorkbook(m_folder, "book.xlsx",
                                 {{"key", "中文（简体中文）GB2312-0", "English（英文）ISO8859-1", "版本"},
                                  {"[preview]", "[preview]", "[preview]", "V1"},
                                  {"pv_ok", "确定", "OK", "V1"}});
    }
    // Runs tolvaquist with a settings file of this test; stderr joins stdout when asked.
    CCommandOutput Run(const std::string& args, bool bWithErrors = false) const {
        return RunCommand(std::string(TQ_CLI_PATH) + " --settings " +
                          ShellQuote(m_folder.PathOf("SysCfg.ini")) + " " + args +
                          (bWithErrors ? " 2>&1" : " 2>/dev/null"));
    }
    std::string File(const std::string& szName) const { return ShellQuote(m_folder.PathOf(szName)); }

    CTempFolder m_folder;
    std::string m_szBook;
};

TEST_F(TransferCommandsTest, ExportKeysWritesTheKeyFile) {
    // The name given has no extension; the file written and reported is keys.txt.
    const CCommandOutput exported =
        Run("excel-export-keys " + File("book.xlsx") + " --out " + File("keys") + " --format tsv");
    EXPECT_EQ(exported.iExitCode, 0);
    EXPECT_EQ(exported.szOut, "0\t导出Key值\t完成\t\t" + m_folder.PathOf("keys.txt") + "\n");
    EXPECT_EQ(m_folder.Read("keys.txt"), "key\r\n[preview]\r\npv_ok\r\n");

    const CCommandOutput unanswered = Run("excel-export-keys " + File("book.xlsx"), true);
    EXPECT_EQ(unanswered.iExitCode, 2);
    EXPECT_NE(unanswered.szOut.find("this needs --out"), std::string::npos) << unanswered.szOut;
}

TEST_F(TransferCommandsTest, ADamagedWorkbookIsReadAroundAndSaidSo) {
    // The third row is numbered past the grid: the rows above it are exported, a warning row
    // names what was skipped, and the exit status tells a script to look.
    ASSERT_TRUE(tqtest::WriteOneSheetPackage(
        m_folder.PathOf("damaged.xlsx"),
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>key</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>pv_ok</t></is></c></row>"
        "<row r=\"99999999\"><c t=\"inlineStr\"><is><t>lost</t></is></c></row>"));
    // Damage is not a refusal: the readable rows are still written to keys.txt, but the warning
    // makes the exit status 1 where the intact workbook gives 0.
    const CCommandOutput exported =
        Run("excel-export-keys " + File("damaged.xlsx") + " --out " + File("keys") + " --format tsv");
    EXPECT_EQ(exported.iExitCode, 1);
    EXPECT_NE(
        exported.szOut.find("3\t导出Key值\t警告\t\tdamaged.xlsx: xl/worksheets/sheet1.xml: 1 row skipped"),
        std::string::npos)
        << exported.szOut;
    EXPECT_EQ(m_folder.Read("keys.txt"), "key\r\npv_ok\r\n");
}

TEST_F(TransferCommandsTest, ImportKeysWritesTheWorkbookOnlyWithSave) {
    const std::string szBefore = m_folder.Read("book.xlsx");
    const std::string szArgs =
        "excel-import-keys " + File("book.xlsx") + " --cfg " + File("1024x768.cfg") + " --format tsv";
    // Without --save the import still counts as done, exit 0, and the message says the workbook
    // was not saved. Comparing the bytes proves that it was not rewritten.
    const CCommandOutput unsaved = Run(szArgs);
    EXPECT_EQ(unsaved.iExitCode, 0);
    EXPECT_EQ(unsaved.szOut, "0\t导入Key值\t完成\t\tEXCEL文件未保存\n");
    EXPECT_EQ(m_folder.Read("book.xlsx"), szBefore);

    EXPECT_EQ(Run(szArgs + " --save").iExitCode, 0);
    // The second argument is the number of columns read. The book started with 3 rows, so 10 means
    // the import added 7; the size is asserted first because rows[4] is read next.
    const auto rows = ReadWorkbook(m_szBook, 1);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[4][0], "pv_x");

    const CCommandOutput noCfg = Run("excel-import-keys " + File("book.xlsx"), true);
    EXPECT_EQ(noCfg.iExitCode, 2);
    EXPECT_NE(noCfg.szOut.find("this needs --cfg"), std::string::npos) << noCfg.szOut;
}

TEST_F(TransferCommandsTest, ImportValuesTakesTheLanguageByNumberOrName) {
    // --save is part of the shared arguments because the result is judged from the file after two
    // separate runs, the second working on what the first saved.
    const std::string szArgs =
        "excel-import-values " + File("book.xlsx") + " --cfg " + File("1024x768.cfg") + " --save";
    // --language chooses the workbook column, while --english or --chinese chooses the texts taken
    // from the main file. One does not imply the other, so the command asks.
    const CCommandOutput unasked = Run(szArgs + " --language 1", true);
    EXPECT_EQ(unasked.iExitCode, 2);
    EXPECT_NE(unasked.szOut.find("--english or --chinese"), std::string::npos) << unasked.szOut;

    EXPECT_EQ(Run(szArgs + " --english --language 英文").iExitCode, 0);
    EXPECT_EQ(Run(szArgs + " --chinese --language 0").iExitCode, 0);
    const auto rows = ReadWorkbook(m_szBook, 4);
    // The row whose texts the book already had keeps its key and version.
    EXPECT_EQ(rows[2], (std::vector<std::string>{"pv_ok", "确定", "OK", "V1"}));
    // Row 5 lies beyond the original three, so it was added for a text the book lacked. It carries
    // both languages, with key and version empty.
    EXPECT_EQ(rows[5], (std::vector<std::string>{"", "全新", "Brand new", ""}));

    // The refusal lists the valid choices with their numbers, counted from 0 at the first language
    // column.
    const CCommandOutput unknown = Run(szArgs + " --english --language 俄语", true);
    EXPECT_EQ(unknown.iExitCode, 2);
    EXPECT_NE(unknown.szOut.find("is none of: 0:简体中文 1:英文"), std::string::npos) << unknown.szOut;
}

TEST_F(TransferCommandsTest, ExportAllWritesOneFilePerLanguageColumn) {
    std::filesystem::create_directories(m_folder.PathOf("out"));
    const CCommandOutput exported =
        Run("excel-export-all " + File("book.xlsx") + " --out " + File("out") + " --format tsv");
    EXPECT_EQ(exported.iExitCode, 0);
    EXPECT_EQ(exported.szOut, "0\t全部导出\t完成\t\t" + m_folder.PathOf("out") + "\n");
    // The number in the file name is the language number. The Chinese file is expected in GBK; the
    // English one is plain ASCII, whose bytes are the same in GBK, so it needs no conversion.
    EXPECT_EQ(m_folder.Read("out/gui_value0.cfg"), Utf8ToGbk("中文\r\n[preview]\r\n确定\r\n"));
    EXPECT_EQ(m_folder.Read("out/gui_value1.cfg"), "English\r\n[preview]\r\nOK\r\n");
    // A third file would mean that the version column had been taken for a language.
    EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("out/gui_value2.cfg")));

    // The output folder is not created by the command, which is why the test makes "out" itself
    // beforehand.
    const CCommandOutput noFolder =
        Run("excel-export-all " + File("book.xlsx") + " --out " + File("missing"), true);
    EXPECT_EQ(noFolder.iExitCode, 2);
    EXPECT_NE(noFolder.szOut.find("no such folder"), std::string::npos) << noFolder.szOut;
}

}  // namespace
