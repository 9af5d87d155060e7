/*
 * Drives the commands that move keys and captions between configuration files and a workbook, in
 * both directions, and checks the files they leave behind. A test writes its input into the
 * temporary folder, queues file, message and item answers in the front end, and calls a command
 * through Run, which returns the result rows. The answers must be queued in the order the command
 * asks for them. Cancelling is tested on the export functions directly, with a progress state that
 * is cancelled before the call. Settings reach the windows through one SysCfg.ini in the folder.
 */
#include <gtest/gtest.h>

#include "WorkbookFixture.h"
#include "app/MainWindow.h"
#include "app/ScriptedFrontEnd.h"
#include "platform/ProgressState.h"
#include "tools/ReverseRtl.h"
#include "workbook/KeyFileExport.h"
#include "workbook/LanguageFilesExport.h"

namespace {

// A main file whose captions include a number and a formula, as a translator may type them.
const char* const kTypedMainFile =
    "[systemfont]\n"
    "font=16\n"
    "[preview]\n"
    "controlnumber=3\n"
    "pv_ok=button\npv_ok_cap0=OK\npv_ok_cap1=确定\n"
    "pv_rate=static\npv_rate_cap0=12.50\npv_rate_cap1=0012\n"
    "pv_sum=static\npv_sum_cap0==1+1\npv_sum_cap1=合计\n"
    "[menu]\n"
    "controlnumber=0\n";

class KeyValueTransferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_szMain = m_folder.Write("1024x768.cfg", Utf8ToGbk(WithCrLf(kFixtureMainFile)));
    }

    // Each call opens the same SysCfg.ini, so a value written through one store is there for the
    // window that Run creates next.
    CSettingsStore Settings() const { return CSettingsStore(m_folder.PathOf("SysCfg.ini")); }
    // Runs a command of a fresh window with the answers queued; gives its rows as "item status remark".
    std::vector<std::string> Run(void (CMainWindow::*command)()) {
        // The window and its rows are new in each run, but the front end belongs to the test:
        // recorded messages, requests and progress texts pile up over several runs until a test
        // clears them.
        CMainWindow window(m_frontEnd, Settings());
        (window.*command)();
        return RowTexts(window);
    }
    static std::vector<std::string> RowTexts(const CMainWindow& window) {
        // The rows hold GBK while the expected literals are UTF-8. An empty remark still leaves
        // the space before it, so a cancelled command ends in a blank.
        std::vector<std::string> texts;
        for (const CResultRow& row : window.GetRows())
            texts.push_back(GbkToUtf8(row.szItem + " " + row.szStatus + " " + row.szRemark));
        return texts;
    }
    // The captions of the last three progress dialogs.
    std::vector<std::string> LastProgressTexts() const {
        std::vector<std::string> texts;
        // The size is compared first because it is unsigned: with two entries, size - 3 would wrap
        // to a huge index and the loop would give nothing. With five entries it starts at index 2.
        for (std::size_t i =
                 m_frontEnd.m_lstProgressTexts.size() >= 3 ? m_frontEnd.m_lstProgressTexts.size() - 3 : 0;
             i < m_frontEnd.m_lstProgressTexts.size(); ++i)
            texts.push_back(GbkToUtf8(m_frontEnd.m_lstProgressTexts[i]));
        return texts;
    }
    std::string LastMessage() const {
        // No message gives an empty string, as back() on an empty list is undefined.
        return m_frontEnd.m_lstMessages.empty() ? std::string()
                                                : GbkToUtf8(m_frontEnd.m_lstMessages.back().szText);
    }

    CTempFolder m_folder;
    CScriptedFrontEnd m_frontEnd;
    std::string m_szMain;
};

TEST_F(KeyValueTransferTest, ExportKeysWritesTheHeaderAndEveryKeyAsGbkLines) {
    // Row 3 has no key but lies above the last one, so it becomes a blank line in the export. Row
    // 5 lies below the last key, on row 4, and gives no line at all.
    const std::string szBook = WriteWorkbook(m_folder, "book.xlsx",
                                             {{"key", "中文（简体中文）"},
                                              {"[preview]", "[preview]"},
                                              {"", "空键"},
                                              {"键_ok", "确定"},
                                              {"", "below the last key"}});
    // A name without ".txt" or ".cfg" gets ".txt"; letter case counts.
    const std::pair<std::string, std::string> names[] = {
        {"keys", "keys.txt"}, {"keys.cfg", "keys.cfg"}, {"keys.TXT", "keys.TXT.txt"}};
    for (const auto& [szChosen, szWritten] : names) {
        // The first answer is the workbook to read, the second the name to write, which the
        // command may still extend.
        m_frontEnd.m_lstFileAnswers = {{szBook}, {m_folder.PathOf(szChosen)}};
        EXPECT_EQ(Run(&CMainWindow::OnExcelExportKeys),
                  std::vector<std::string>{"导出Key值 完成 " + m_folder.PathOf(szWritten)});
        EXPECT_EQ(m_folder.Read(szWritten), Utf8ToGbk("key\r\n[preview]\r\n\r\n键_ok\r\n")) << szChosen;
    }
    // Requests are counted over the whole test: index 0 is the workbook of the first pass, index 1
    // the name of its key file.
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstFileRequests[1].szFilter),
              "文本文件(*.txt)|*.txt|配置文件(*.cfg)|*.cfg||");
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstProgressTexts.back()), "正在导出Key值，请稍后……");

    // A cancelled export leaves the file it would have replaced as it was.
    CProgressState progress;
    // Cancelled before the export starts. keys.txt still holds the result of the first pass above,
    // so a file emptied or replaced too early would show.
    progress.RequestCancel();
    EXPECT_EQ(ExportKeyFile({szBook, m_folder.PathOf("keys.txt"), 1}, progress).status,
              EWorkbookStatus::Cancelled);
    EXPECT_EQ(m_folder.Read("keys.txt"), Utf8ToGbk("key\r\n[preview]\r\n\r\n键_ok\r\n"));
}

TEST_F(KeyValueTransferTest, ImportKeysWritesNamesIntoTheKeyColumnAndSavesOnlyWhenAsked) {
    struct CCase {
        std::vector<std::string> header;
        int iKeyColumn;
    } cases[] = {
        {{"中文（简体中文）", "key", "English（英文）"}, 2},
        {{"中文（简体中文）", "English（英文）"}, 3},  // no "key": the first column right of the header
    };
    // The main file gives nine names for rows 2 to 10. Row 11 is past the last name and keeps its
    // old text.
    const std::vector<std::string> expected = {"[preview]", "pv_ok", "pv_time", "pv_x", "pv_new",
                                               "[menu]",    "mn_ok", "[setup]", "st_c", "old 11"};
    for (const CCase& test : cases) {
        // In the second case the rows are wider than the header: column 3 has old texts but no
        // heading, and the names still go there.
        std::vector<std::vector<std::string>> rows = {test.header};
        for (int r = 2; r <= 11; ++r)
            rows.push_back(
                {"中" + std::to_string(r), "old " + std::to_string(r), "old " + std::to_string(r)});
        const std::string szBook = WriteWorkbook(m_folder, "book.xlsx", rows);
        // The raw bytes are kept, so that even a save with equal cell contents could be noticed
        // after the answer No.
        const std::string szBefore = m_folder.Read("book.xlsx");

        m_frontEnd.m_lstFileAnswers = {{szBook}, {m_szMain}};
        m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::No};
        EXPECT_EQ(Run(&CMainWindow::OnExcelImportKeys),
                  std::vector<std::string>{"导入Key值 完成 EXCEL文件未保存"});
        EXPECT_EQ(LastMessage(), "EXCEL文件已修改，是否保存？");
        EXPECT_EQ(m_folder.Read("book.xlsx"), szBefore);

        // The run answered with No left the workbook as it was, so this one starts from the same
        // cells.
        m_frontEnd.m_lstFileAnswers = {{szBook}, {m_szMain}};
        m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::Yes};
        EXPECT_EQ(Run(&CMainWindow::OnExcelImportKeys), std::vector<std::string>{"导入Key值 完成 " + szBook});
        const auto saved = ReadWorkbook(szBook, 3);
        for (int r = 2; r <= 11; ++r) {
            // Rows count from 1 and vectors from 0, and the expected names start at row 2: row 11
            // is saved[10] and expected[9], "old 11".
            EXPECT_EQ(saved[r - 1][test.iKeyColumn - 1], expected[r - 2]) << "row " << r;
            EXPECT_EQ(saved[r - 1][0], "中" + std::to_string(r));  // the other columns keep their texts
        }
    }
    // The last run was a saved one, so its three dialogs are opening, importing and saving.
    EXPECT_EQ(LastProgressTexts(),
              (std::vector<std::string>{"正在打开EXCEL文件，请稍后……", "正在导入Key值,请稍后……",
                                        "正在保存EXCEL文件，请稍后……"}));
}

TEST_F(KeyValueTransferTest, ImportKeysTakesOnlyMainFiles) {
    const std::string szBook = WriteWorkbook(m_folder, "book.xlsx", {{"key"}});
    // A language file starts with a language name where a main file has a section.
    const std::string szLanguage = m_folder.Write("gui_value1.cfg", "Russian\r\n[preview]\r\nx\r\n");
    // Chosen for the import, and as the window's current file.
    m_frontEnd.m_lstFileAnswers = {{szBook}, {szLanguage}};
    // A refused import leaves no result row, not even a failed one; the reason is given as a
    // message.
    EXPECT_TRUE(Run(&CMainWindow::OnExcelImportKeys).empty());
    EXPECT_EQ(LastMessage(), "请使用主配置文件!");

    CMainWindow window(m_frontEnd, Settings());
    m_frontEnd.m_lstFileAnswers = {{m_szMain}, {szBook}};
    window.OnDropFiles({szLanguage});
    // Cleared after the drop, so that the message and the request count below belong to the import
    // alone.
    m_frontEnd.m_lstMessages.clear();
    m_frontEnd.m_lstFileRequests.clear();
    window.OnExcelImportKeys();
    EXPECT_EQ(LastMessage(), "请使用主配置文件!");
    EXPECT_EQ(m_frontEnd.m_lstFileRequests.size(), 1u);  // the workbook; no configuration file asked for
}

TEST_F(KeyValueTransferTest, ImportValuesWritesTheChosenCaptionsIntoTheRealLanguageColumn) {
    // The captions land on rows 2 to 6: [preview], pv_ok, pv_rate, pv_sum and [menu]. The
    // [systemfont] section and the controlnumber lines give no row.
    const std::string szMain = m_folder.Write("gui.cfg", Utf8ToGbk(WithCrLf(kTypedMainFile)));
    // A plain column between the languages: language 1 is column D, not C.
    const std::vector<std::string> header = {"key", "中文（简体中文）", "备注", "English（英文）", "版本"};
    struct CCase {
        EMessageAnswer english;
        // Counts the languages from 0 and not the columns: item 1 is English, which stands in
        // column 4 because the plain column 3 is passed over.
        int iLanguageItem;
        int iColumn;
        // Captions are entered as if typed into a cell, so "12.50" becomes the number 12.5 and
        // "0012" the number 12, without its leading zeros.
        std::vector<CCellValue> values;  // rows 2..6
    } cases[] = {
        {EMessageAnswer::Yes,
         1,
         4,
         {CCellValue::Text("[preview]"), CCellValue::Text("OK"), CCellValue::Number(12.5),
          CCellValue::Error("#N/A"), CCellValue::Text("[menu]")}},
        {EMessageAnswer::No,
         0,
         2,
         {CCellValue::Text("[preview]"), CCellValue::Text("确定"), CCellValue::Number(12),
          CCellValue::Text("合计"), CCellValue::Text("[menu]")}},
    };
    for (const CCase& test : cases) {
        // The workbook starts with one data row, so the import also has to write rows 3 to 6,
        // which do not exist yet.
        const std::string szBook = WriteWorkbook(m_folder, "book.xlsx", {header, {"a", "b", "c", "d", "V1"}});
        m_frontEnd.m_lstFileAnswers = {{szBook}, {szMain}};
        // The first answer picks the captions, Yes for the English _cap0 and No for the Chinese
        // _cap1; the second agrees to save.
        m_frontEnd.m_lstMessageAnswers = {test.english, EMessageAnswer::Yes};
        m_frontEnd.m_lstItemAnswers = {test.iLanguageItem};
        EXPECT_EQ(Run(&CMainWindow::OnExcelImportValues),
                  std::vector<std::string>{"导入单列 完成 " + szBook});
        EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstItemLists.back()[1]), "1:英文");

        CWorkbook book;
        ASSERT_TRUE(book.Open(szBook));
        const CWorksheet& sheet = *book.GetWorksheet(1);
        for (int r = 2; r <= 6; ++r) {
            // The error entry in the table only marks the formula row, row 5 of the English case.
            // There the formula text is compared and not its result.
            if (test.values[r - 2].eKind == ECellKind::Error) {  // "=1+1" entered as a formula
                EXPECT_EQ(sheet.GetFormula(r, test.iColumn), "=1+1");
            } else {
                EXPECT_EQ(sheet.GetValue(r, test.iColumn), test.values[r - 2]) << "row " << r;
            }
        }
        EXPECT_EQ(sheet.GetText(2, 3), "c");  // the plain column untouched
    }
    // Index 1 is the middle dialog of the last run, which imported into item 0.
    EXPECT_EQ(LastProgressTexts()[1], "正在导入0:简体中文,请稍后……");
}

TEST_F(KeyValueTransferTest, ImportValuesReadsALanguageFileInItsOwnCodePage) {
    // The file is written as code page 28595 bytes. Read as GBK, the same bytes would give other
    // characters and the comparison at the end would fail.
    const std::string szLanguage =
        m_folder.Write("gui_value2.cfg", Utf8ToCodePage(28595, "Русский\r\n[preview]\r\nОтмена\r\n").szBytes);
    const std::string szBook =
        WriteWorkbook(m_folder, "book.xlsx", {{"key", "Русский（俄语）ISO8859-5"}, {"[preview]", "old"}});
    m_frontEnd.m_lstFileAnswers = {{szBook}, {szLanguage}};
    m_frontEnd.m_lstMessageAnswers = {EMessageAnswer::Yes};  // save; a language file asks nothing else
    m_frontEnd.m_lstItemAnswers = {0};
    EXPECT_EQ(Run(&CMainWindow::OnExcelImportValues), std::vector<std::string>{"导入单列 完成 " + szBook});
    // Line n of a language file goes to row n, its first line being the heading: the third line
    // lands in row 3, which is saved[2] when counted from 0.
    EXPECT_EQ(ReadWorkbook(szBook, 2)[2][1], "Отмена");
}

TEST_F(KeyValueTransferTest, ImportsStartNothingUnlessChangingWorkbooksIsAllowed) {
    Settings().WriteInt(ESetting::AllowModify, 0);
    for (auto command : {&CMainWindow::OnExcelImportKeys, &CMainWindow::OnExcelImportValues}) {
        // No answers are queued: the command has to stop before its first file dialog, and the
        // cleared list makes sure that the message comes from this pass.
        m_frontEnd.m_lstMessages.clear();
        EXPECT_TRUE(Run(command).empty());
        EXPECT_EQ(LastMessage(), "若确定要修改EXCEL文件,请在菜单\"设置-EXCEL\"下选择允许修改EXCEL文档");
        EXPECT_TRUE(m_frontEnd.m_lstFileRequests.empty());
    }
}

TEST_F(KeyValueTransferTest, ExportAllWritesEachLanguageInItsCodePage) {
    // Files are numbered from the first language column: column 2 gives gui_value0.cfg and column
    // 5 gui_value3.cfg. The Greek cell on row 3 holds a Chinese character on purpose, which code
    // page 28597 lacks.
    const std::string szBook =
        WriteWorkbook(m_folder, "book.xlsx",
                      {{"key", "中文（简体中文）GB2312-0", "English（英文）ISO8859-1",
                        "Ελληνικά（希腊）ISO8859-7", "עברית（希伯来语）ISO8859-8", "版本"},
                       {"[preview]", "[preview]", "[preview]", "[preview]", "[preview]", "V1"},
                       {"pv_ok", "确定", "OK", "ΟΚ 中", "אישור 1", "V1"},
                       {"pv_empty", "空", "", "", "", "V1"}});
    const std::string szOut = m_folder.PathOf("out");
    std::filesystem::create_directories(szOut);
    m_frontEnd.m_lstFileAnswers = {{szBook}};
    m_frontEnd.m_lstFolderAnswers = {szOut};
    EXPECT_EQ(Run(&CMainWindow::OnExcelExportAll),
              (std::vector<std::string>{
                  "全部导出 完成 " + szOut,
                  "全部导出 警告 gui_value2.cfg 行号:3 有代码页28597无法表示的字符，已写为?"}));
    EXPECT_EQ(GbkToUtf8(m_frontEnd.m_lstProgressTexts.back()), "正在导出翻译，请稍后……");

    // The first line is the native name from the header, then one line follows per row down to the
    // last key. An empty translation stays as a blank line, so that line numbers and row numbers
    // keep matching.
    EXPECT_EQ(m_folder.Read("out/gui_value0.cfg"), Utf8ToGbk("中文\r\n[preview]\r\n确定\r\n空\r\n"));
    EXPECT_EQ(m_folder.Read("out/gui_value1.cfg"), "English\r\n[preview]\r\nOK\r\n\r\n");
    EXPECT_EQ(m_folder.Read("out/gui_value2.cfg"),
              Utf8ToCodePage(28597, "Ελληνικά\r\n[preview]\r\nΟΚ ?\r\n\r\n").szBytes);
    // The heading says ISO8859-8, yet the bytes are those of Windows code page 1255, and the file
    // content is then reversed for right-to-left display.
    const std::string szHebrew = Utf8ToCodePage(1255, "עברית\r\n[preview]\r\nאישור 1\r\n\r\n").szBytes;
    EXPECT_EQ(m_folder.Read("out/gui_value3.cfg"), ReverseRtlText(szHebrew));
    // Shows that the reversal changes this text; otherwise the line above would also accept a file
    // that was never reversed.
    EXPECT_NE(ReverseRtlText(szHebrew), szHebrew);
    EXPECT_FALSE(std::filesystem::exists(m_folder.PathOf("out/gui_value4.cfg")));  // the version column

    // Cancelled: no file is written, not even the first.
    CProgressState progress;
    progress.RequestCancel();
    const std::string szOther = m_folder.PathOf("other");
    std::filesystem::create_directories(szOther);
    CLanguageFilesRequest request;
    request.szWorkbookPath = szBook;
    request.szFolder = szOther;
    EXPECT_EQ(ExportLanguageFiles(request, progress).outcome.status, EWorkbookStatus::Cancelled);
    EXPECT_TRUE(std::filesystem::is_empty(szOther));

    // No folder chosen.
    m_frontEnd.m_lstFileAnswers = {{szBook}};
    EXPECT_EQ(Run(&CMainWindow::OnExcelExportAll), std::vector<std::string>{"全部导出 取消 "});
}

}  // namespace
