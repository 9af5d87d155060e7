// Per-sheet settings (view, panes, tab colour, protection, filter buttons, page setup, hidden
// rows, columns and sheets, the active sheet) survive conversion between .xlsx and .xls both
// ways, read the same in independent readers, and what a format cannot hold is reported.
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tqtest::CScratchFolder;
using tqtest::RunPython;

// Two sheets and a third: the first hidden, the third very hidden, the second active and
// carrying every setting.
void BuildSettingsBook(CWorkbook& book) {
    // The workbook passed in must already have three sheets, because none are added here. The
    // tests hand over a newly constructed CWorkbook.
    book.GetWorksheet(1)->SetVisibility(ESheetVisibility::Hidden);
    book.GetWorksheet(3)->SetVisibility(ESheetVisibility::VeryHidden);
    CWorksheet& sheet = *book.GetWorksheet(2);
    // A fatal failure leaves only this helper, not the test that called it. The name matters
    // beyond this function: several tests look the sheet up as "Data".
    ASSERT_TRUE(sheet.SetName("Data"));
    // Each value tells its own position: row 4, column 4 holds 4 * 10 + 4 = 44, which the xlrd
    // test reads back.
    for (int row = 1; row <= 20; ++row)
        for (int col = 1; col <= 4; ++col) sheet.SetValue(row, col, CCellValue::Number(row * 10 + col));
    sheet.SetRowsHidden(3, 3, true);
    sheet.SetColumnsHidden(3, 3, true);
    CSheetSettings s;
    s.view.bSelected = true;
    s.view.bRightToLeft = true;
    s.view.bShowGridLines = false;
    s.view.iZoom = 85;
    // The pane fields have to agree with each other. One frozen row and one frozen column leave
    // row 2 and column 2 as the first that scroll, so the split lies at B2, and with both
    // directions frozen the active pane is the bottom right one.
    s.view.ePane = EPaneKind::Frozen;
    s.view.iFrozenRows = 1;
    s.view.iFrozenCols = 1;
    s.view.iPaneTopRow = 2;
    s.view.iPaneLeftCol = 2;
    s.view.eActivePane = EActivePane::BottomRight;
    // Row 5, column 3 is C5, which lies inside the selection C5:D7 set below. The active cell has
    // to be part of the selection.
    s.view.iActiveRow = 5;
    s.view.iActiveCol = 3;
    s.view.lstSelection = {ParseRange("C5:D7")};
    s.tabColour.iRgb = 0x2B5C8A;
    s.protection.bProtected = true;
    s.protection.iPasswordHash = 0xCC1A;
    // The bits name what stays allowed on the protected sheet. The .xlsx attributes say the
    // reverse, what is locked, so the openpyxl test expects False for formatColumns, which is
    // allowed here, and True for formatCells, which is not.
    s.protection.iAllowed = EProtectionAllows::kSelectLockedCells | EProtectionAllows::kSelectUnlockedCells |
                            EProtectionAllows::kFormatColumns | EProtectionAllows::kSort;
    s.autoFilter = ParseRange("A1:D20");
    s.page.eOrientation = EPageOrientation::Landscape;
    s.page.iPaperSize = 9;
    s.page.bFitToPage = true;
    s.page.iFitWidth = 1;
    // Zero leaves the number of pages in height open, so the sheet is fitted to one page in width
    // only. It has to survive as a zero and must not turn into a default of 1.
    s.page.iFitHeight = 0;
    // All six margins differ, so a writer or reader that swaps two of them is caught.
    s.page.dLeftMargin = 0.5;
    s.page.dRightMargin = 0.6;
    s.page.dTopMargin = 0.9;
    s.page.dBottomMargin = 1.1;
    s.page.dHeaderMargin = 0.25;
    s.page.dFooterMargin = 0.35;
    s.page.bPrintGridLines = true;
    s.page.bPrintHeadings = true;
    s.page.bCenterHorizontally = true;
    // &C and &L choose the centre and left sections, &P and &N stand for the page number and the
    // page count. The umlaut shows whether text outside ASCII survives both formats.
    s.page.szHeader = "&CPrüfliste";
    s.page.szFooter = "&LPage &P of &N";
    // Settings are handed over as one object, so everything has to be filled in before this call.
    // Visibility, hidden rows and columns and the active sheet are not part of it and are set
    // through their own methods.
    sheet.SetSettings(s);
    book.SetActiveSheet(sheet);
}

// Everything the settings book holds that a reader must give back the same.
void ExpectSameSettings(const CWorkbook& expected, const CWorkbook& got, const std::string& szWhere) {
    SCOPED_TRACE(szWhere);
    // Fatal, because the loop fetches sheets from both workbooks by the count of the expected one.
    ASSERT_EQ(got.GetWorksheetCount(), expected.GetWorksheetCount());
    for (int n = 1; n <= expected.GetWorksheetCount(); ++n) {
        const CWorksheet& a = *expected.GetWorksheet(n);
        const CWorksheet& b = *got.GetWorksheet(n);
        SCOPED_TRACE(a.GetName());
        EXPECT_EQ(b.GetName(), a.GetName());
        EXPECT_EQ(b.GetVisibility(), a.GetVisibility());
        EXPECT_EQ(b.GetSettings().view, a.GetSettings().view);
        EXPECT_EQ(b.GetSettings().tabColour, a.GetSettings().tabColour);
        EXPECT_EQ(b.GetSettings().protection, a.GetSettings().protection);
        EXPECT_EQ(b.GetSettings().autoFilter, a.GetSettings().autoFilter);
        EXPECT_EQ(b.GetSettings().page, a.GetSettings().page);
        // Compared with empty rather than with the expected sheet: a file written from the model
        // must not contain anything the reader has to put on this list.
        EXPECT_TRUE(b.GetSettings().lstNotModelled.empty());
        // Five rows and columns cover the hidden third one and two neighbours on either side. An
        // index off by one would fail twice, for instance at 3 and at 4.
        for (int i = 1; i <= 5; ++i) {
            EXPECT_EQ(b.IsRowHidden(i), a.IsRowHidden(i)) << "row " << i;
            EXPECT_EQ(b.IsColumnHidden(i), a.IsColumnHidden(i)) << "column " << i;
        }
    }
    // The two sheets belong to different workbooks, so they are matched by name and not by
    // pointer.
    EXPECT_EQ(expected.GetActiveSheet()->GetName(), got.GetActiveSheet()->GetName());
}

class SheetSettingsTest : public ::testing::Test {
  protected:
    CScratchFolder m_folder;
};

// Saved in one format, converted to the other and back: every reading gives the settings back.
TEST_F(SheetSettingsTest, SettingsSurviveConversionBothWays) {
    CWorkbook original;
    BuildSettingsBook(original);
    // The model keeps what was set (the first sheet becomes the one shown by default otherwise).
    ASSERT_EQ(original.GetActiveSheet()->GetName(), "Data");
    // Each route starts and ends in the same format, so between them both formats are written from
    // the built model, converted from and converted to.
    for (const std::vector<std::string>& route : {std::vector<std::string>{"a.xlsx", "b.xls", "c.xlsx"},
                                                  std::vector<std::string>{"a.xls", "b.xlsx", "c.xls"}}) {
        const std::string first = m_folder.File(route[0]);
        CExcelResult r = original.SaveAs(first);
        ASSERT_TRUE(r) << r.szMessage;
        std::string from = first;
        // On the first route, turn 0 reads a.xlsx and writes b.xls, turn 1 reads b.xls and writes
        // c.xlsx, and turn 2 only reads c.xlsx. That makes three comparisons and two conversions.
        for (std::size_t i = 0; i < route.size(); ++i) {
            // A new workbook in each turn knows only what the file holds, so nothing can leak over
            // from the model that wrote it.
            CWorkbook book;
            r = book.Open(from);
            ASSERT_TRUE(r) << r.szMessage;
            ExpectSameSettings(original, book, route[i]);
            // The last file has no successor, and route[i + 1] would lie beyond the end of the
            // list.
            if (i + 1 == route.size()) break;
            const std::string next = m_folder.File(route[i + 1]);
            r = book.SaveAs(next);
            ASSERT_TRUE(r) << r.szMessage;
            EXPECT_FALSE(book.HasWarning(EExcelWarning::NotCarried)) << route[i] << " -> " << route[i + 1];
            from = next;
        }
    }
}

// Settings changed in a workbook read replace the file's own when it is saved in its format.
TEST_F(SheetSettingsTest, ChangedSettingsReplaceTheFilesOwn) {
    for (const std::string extension : {".xlsx", ".xls"}) {
        SCOPED_TRACE(extension);
        const std::string path = m_folder.File("own" + extension);
        {
            // The inner block ends this workbook's life before the file is opened again, so the
            // rest of the test depends on the file alone.
            CWorkbook original;
            BuildSettingsBook(original);
            ASSERT_TRUE(original.SaveAs(path));
        }
        CWorkbook book;
        ASSERT_TRUE(book.Open(path));
        CWorksheet& sheet = *book.FindWorksheet("Data");
        // The settings are changed in a copy and take effect only with SetSettings below. Starting
        // from what was read keeps the fields that are not touched here, such as the filter range
        // and the paper size.
        CSheetSettings s = sheet.GetSettings();
        s.view.ePane = EPaneKind::Split;
        // A split pane is placed by dSplitX and dSplitY, so the frozen counts are cleared. With
        // only dSplitX above zero there is a left and a right pane, which is why the top right one
        // is active and row 1 is its top row.
        s.view.iFrozenRows = s.view.iFrozenCols = 0;
        s.view.dSplitX = 1200;
        s.view.dSplitY = 0;
        s.view.iPaneTopRow = 1;
        s.view.iPaneLeftCol = 3;
        s.view.eActivePane = EActivePane::TopRight;
        s.view.bRightToLeft = false;
        s.view.iZoom = 100;
        s.tabColour.iRgb = 0x00FF00;
        // A default object resets the protected flag, the password hash and the allowed actions in
        // one step, so no remnant of the old protection is left.
        s.protection = CSheetProtection();
        s.page.eOrientation = EPageOrientation::Portrait;
        s.page.bFitToPage = false;
        s.page.szHeader.clear();
        s.page.dTopMargin = 2;
        sheet.SetSettings(s);
        // The first sheet was built hidden, so it is made visible before it becomes the active
        // one.
        book.GetWorksheet(1)->SetVisibility(ESheetVisibility::Visible);
        book.SetActiveSheet(*book.GetWorksheet(1));
        sheet.SetRowsHidden(3, 3, false);
        ASSERT_TRUE(book.Save());
        CWorkbook again;
        ASSERT_TRUE(again.Open(path));
        // The yardstick is the edited model, not the workbook first built. A setting of the file's
        // own that survived the save would differ from it.
        ExpectSameSettings(book, again, "saved again");
    }
}

// Same-format saves pass the file's own settings through; settings changed here are written
// into them without losing what the model does not hold (the printer settings reference).
TEST_F(SheetSettingsTest, ChangedSettingsAreWrittenIntoTheFilesOwn) {
    const std::string path = m_folder.File("own.xlsx");
    // The package carries margins and a page setup but no view, so the save has to change one
    // element in place and add another. The relationship reference rId7 is the part the model has
    // no field for.
    ASSERT_TRUE(tqtest::WriteOneSheetPackage(
        path, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
        "<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/>"
        "<pageSetup paperSize=\"9\" orientation=\"portrait\" r:id=\"rId7\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    CWorksheet& sheet = *book.GetWorksheet(1);
    // Checking the values first shows that the file's page setup reached the model, so the later
    // comparison does not rest on defaults.
    EXPECT_EQ(sheet.GetSettings().page.iPaperSize, 9);
    EXPECT_EQ(sheet.GetSettings().page.dHeaderMargin, 0.5);
    CSheetSettings s = sheet.GetSettings();
    s.page.eOrientation = EPageOrientation::Landscape;
    s.view.ePane = EPaneKind::Frozen;
    s.view.iFrozenRows = 2;
    // With rows frozen and no columns there are only two panes, one above the other, and the lower
    // one is called bottom left.
    s.view.eActivePane = EActivePane::BottomLeft;
    sheet.SetSettings(s);
    ASSERT_TRUE(book.Save());
    const std::string xml = tqtest::ReadZip(path)["xl/worksheets/sheet1.xml"];
    EXPECT_NE(xml.find("r:id=\"rId7\""), std::string::npos) << xml;
    // The view goes before the cells, the page setup after the margins.
    EXPECT_LT(xml.find("<sheetViews>"), xml.find("<sheetData"));
    // In both comparisons a missing first element gives npos, the largest position, and so fails
    // as well.
    EXPECT_LT(xml.find("<pageMargins"), xml.find("<pageSetup"));
    CWorkbook again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.GetWorksheet(1)->GetSettings().page, s.page);
    EXPECT_EQ(again.GetWorksheet(1)->GetSettings().view.iFrozenRows, 2);
}

// What the other format cannot hold is reported, naming sheet and setting; a save in the same
// format keeps it and says nothing.
TEST_F(SheetSettingsTest, SettingsTheTargetCannotHoldAreReported) {
    // Each case pairs a piece of sheet XML that .xls cannot take over with the words that have to
    // appear in the warning about it.
    struct CCase {
        const char* szName;
        std::string szXml;  // after the cells
        const char* szReported;
    };
    const std::vector<CCase> lstCases = {
        {"criteria",
         "<autoFilter ref=\"A1:B3\"><filterColumn colId=\"0\"><filters><filter val=\"1\"/></filters>"
         "</filterColumn></autoFilter>",
         "filter criteria"},
        {"even pages",
         "<headerFooter differentOddEven=\"1\"><oddHeader>odd</oddHeader><evenHeader>even</evenHeader>"
         "</headerFooter>",
         "even pages"},
        {"modern password",
         "<sheetProtection algorithmName=\"SHA-512\" hashValue=\"aGFzaA==\" saltValue=\"c2FsdA==\" "
         "spinCount=\"100000\" sheet=\"1\"/>",
         "password"},
    };
    for (const CCase& c : lstCases) {
        SCOPED_TRACE(c.szName);
        const std::string path = m_folder.File("in.xlsx");
        ASSERT_TRUE(
            tqtest::WriteOneSheetPackage(path, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", c.szXml));
        CWorkbook book;
        ASSERT_TRUE(book.Open(path));
        ASSERT_TRUE(book.SaveAs(m_folder.File("same.xlsx")));
        // Asked before the .xls save below, which is expected to bring such a warning to the same
        // workbook.
        EXPECT_FALSE(book.HasWarning(EExcelWarning::NotCarried));
        ASSERT_TRUE(book.SaveAs(m_folder.File("out.xls")));
        // One warning has to meet all three conditions: the kind, the sheet and the setting. The
        // quotes around the sheet name are part of the text searched for, so the message has to
        // set the name in quotes.
        bool bNamed = false;
        for (const CExcelWarning& w : book.GetWarnings())
            bNamed = bNamed || (w.eKind == EExcelWarning::NotCarried &&
                                w.szMessage.find("\"Data\"") != std::string::npos &&
                                w.szMessage.find(c.szReported) != std::string::npos);
        EXPECT_TRUE(bNamed);
    }
}

// openpyxl reads the settings from the .xlsx made of our .xls file.
TEST_F(SheetSettingsTest, OpenpyxlReadsTheSettingsOfAConvertedXls) {
    if (!tqtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    CWorkbook original;
    BuildSettingsBook(original);
    ASSERT_TRUE(original.SaveAs(m_folder.File("a.xls")));
    CWorkbook book;
    ASSERT_TRUE(book.Open(m_folder.File("a.xls")));
    const std::string path = m_folder.File("b.xlsx");
    ASSERT_TRUE(book.SaveAs(path));
    // The path is spliced between two raw strings into a Python literal in single quotes. The
    // script collects pairs of read and wanted values and prints either ok or each failing pair
    // with its index.
    auto [status, out] = RunPython(R"(
import openpyxl
wb = openpyxl.load_workbook(')" + path +
                                       R"(')
ws = wb['Data']
checks = [
    (wb.active.title, 'Data'),
    ([s.sheet_state for s in wb.worksheets], ['hidden', 'visible', 'veryHidden']),
    (ws.freeze_panes, 'B2'),
    (bool(ws.sheet_view.rightToLeft), True),
    (bool(ws.sheet_view.tabSelected), True),
    (ws.sheet_view.showGridLines, False),
    (ws.sheet_view.zoomScale, 85),
    (ws.sheet_properties.tabColor.rgb, 'FF2B5C8A'),
    (bool(ws.protection.sheet), True),
    (ws.protection.password, 'CC1A'),
    (bool(ws.protection.formatColumns), False),
    (bool(ws.protection.formatCells), True),
    (ws.auto_filter.ref, 'A1:D20'),
    (ws.page_setup.orientation, 'landscape'),
    (str(ws.page_setup.paperSize), '9'),
    (ws.sheet_properties.pageSetUpPr.fitToPage, True),
    (str(ws.page_setup.fitToHeight), '0'),
    (ws.page_margins.left, 0.5),
    (ws.page_margins.header, 0.25),
    (ws.print_options.gridLines, True),
    (ws.print_options.horizontalCentered, True),
    (ws.oddHeader.center.text, 'Prüfliste'),
    (ws.row_dimensions[3].hidden, True),
    (ws.column_dimensions['C'].hidden, True),
    (ws.row_dimensions[2].hidden, False),
]
bad = [(i, got, want) for i, (got, want) in enumerate(checks) if got != want]
print(bad if bad else 'ok')
)",
                                   m_folder.File(""));
    // The output is attached to the status check, so that a Python error shows its text in the
    // test log.
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "ok\n");
}

// xlrd reads what it knows of the settings from the .xls made of our .xlsx file.
TEST_F(SheetSettingsTest, XlrdReadsTheSettingsOfAConvertedXlsx) {
    if (!tqtest::HaveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    CWorkbook original;
    BuildSettingsBook(original);
    ASSERT_TRUE(original.SaveAs(m_folder.File("a.xlsx")));
    CWorkbook book;
    ASSERT_TRUE(book.Open(m_folder.File("a.xlsx")));
    const std::string path = m_folder.File("b.xls");
    ASSERT_TRUE(book.SaveAs(path));
    // formatting_info is needed because xlrd fills its row and column information only with it.
    // xlrd counts from zero: the hidden row 3 and column C are both index 2, the first scrolling
    // row and column 2 are index 1, and cell (3, 3) is D4 with the value 44.
    auto [status, out] = RunPython(R"(
import xlrd
wb = xlrd.open_workbook(')" + path + R"(', formatting_info=True)
ws = wb.sheet_by_name('Data')
checks = [
    ([s.visibility for s in wb.sheets()], [1, 0, 2]),
    (ws.panes_are_frozen, 1),
    ((ws.horz_split_pos, ws.vert_split_pos), (1, 1)),
    ((ws.horz_split_first_visible, ws.vert_split_first_visible), (1, 1)),
    (ws.show_grid_lines, 0),
    (ws.columns_from_right_to_left, 1),
    (ws.sheet_selected, 1),
    (ws.sheet_visible, 1),
    (wb.sheet_by_index(0).sheet_visible, 0),
    (ws.scl_mag_factor, 85),
    (ws.rowinfo_map[2].hidden, 1),
    (ws.colinfo_map[2].hidden, 1),
    (ws.cell_value(3, 3), 44.0),
]
bad = [(i, got, want) for i, (got, want) in enumerate(checks) if got != want]
print(bad if bad else 'ok')
)",
                                   m_folder.File(""));
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "ok\n");
}

// LibreOffice takes the settings from our .xls file as it converts it.
TEST_F(SheetSettingsTest, LibreOfficeKeepsTheSettingsOfOurXls) {
    if (!tqtest::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed; this check runs where it is";
    CWorkbook original;
    BuildSettingsBook(original);
    const std::string path = m_folder.File("ours.xls");
    ASSERT_TRUE(original.SaveAs(path));
    ASSERT_TRUE(tqtest::ConvertWithLibreOffice(path, "xlsx", m_folder.File("")));
    CWorkbook converted;
    CExcelResult r = converted.Open(m_folder.File("ours.xlsx"));
    ASSERT_TRUE(r) << r.szMessage;
    const CWorksheet& got = *converted.FindWorksheet("Data");
    // This refers to settings inside original, which stays alive to the end of the test. The sheet
    // is number 2 here, while the converted one is looked up by name.
    const CSheetSettings& want = original.GetWorksheet(2)->GetSettings();
    const CSheetSettings& s = got.GetSettings();
    EXPECT_EQ(converted.GetActiveSheet()->GetName(), "Data");
    EXPECT_EQ(converted.GetWorksheet(1)->GetVisibility(), ESheetVisibility::Hidden);
    // Fields are checked one by one instead of through ExpectSameSettings, because another program
    // has rewritten the file. The header text, the password hash and the selection, for example,
    // are left unchecked.
    EXPECT_EQ(s.view.ePane, EPaneKind::Frozen);
    EXPECT_EQ(s.view.iFrozenRows, 1);
    EXPECT_EQ(s.view.iFrozenCols, 1);
    EXPECT_TRUE(s.view.bRightToLeft);
    EXPECT_FALSE(s.view.bShowGridLines);
    EXPECT_EQ(s.view.iZoom, 85);
    EXPECT_EQ(s.tabColour.iRgb, want.tabColour.iRgb);
    EXPECT_TRUE(s.protection.bProtected);
    EXPECT_EQ(s.autoFilter, want.autoFilter);
    EXPECT_EQ(s.page.eOrientation, EPageOrientation::Landscape);
    EXPECT_EQ(s.page.iPaperSize, 9);
    EXPECT_TRUE(s.page.bFitToPage);
    EXPECT_EQ(s.page.iFitWidth, 1);
    EXPECT_EQ(s.page.iFitHeight, 0);
    // The margin has passed through another program's own units and number formatting, so a tiny
    // rounding difference is accepted.
    EXPECT_DOUBLE_EQ(s.page.dLeftMargin, 0.5);
    EXPECT_TRUE(s.page.bPrintGridLines);
    EXPECT_EQ(s.page.szFooter, want.page.szFooter);
    EXPECT_TRUE(got.IsRowHidden(3));
    EXPECT_TRUE(got.IsColumnHidden(3));
}

}  // namespace
