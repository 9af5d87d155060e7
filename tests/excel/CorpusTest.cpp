/*
 * Runs the workbook engine over the corpus files and checks that each opens or is refused for the
 * expected reason, and that saving loses nothing a caller can see. The first test takes all three
 * formats and holds them against kRefused; the two round-trip tests skip the names listed there.
 * These save one workbook, reopen the result and pass it to ExpectSameWorkbook together with
 * another that was loaded from the same file but not saved. A mismatch inside that function ends
 * the comparison at most, so the remaining files are still tried.
 */
#include "ExcelTestSupport.h"
#include "excel/Workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// Files the engine refuses on purpose, and a word their message must hold.
const std::map<std::string, std::string> kRefused = {
    {"pass_protected.xlsx", "password"},
    {"issue252.xlsx", "damaged"},  // a part whose checksum does not match
    {"issue_385.xls", "password"},
    {"too_small.xls", "not a workbook"},
    {"OOM_alloc3.xls", "damaged"},  // its directory points past the end of the file
};

// Everything a caller can see of a workbook, compared cell by cell.
void ExpectSameWorkbook(const CWorkbook& a, const CWorkbook& b, const std::string& what) {
    // ASSERT, because the loop below fetches sheets from both workbooks by the count of the first.
    // Sheets are numbered from 1.
    ASSERT_EQ(a.GetWorksheetCount(), b.GetWorksheetCount()) << what;
    EXPECT_EQ(a.Uses1904Dates(), b.Uses1904Dates()) << what;
    for (int n = 1; n <= a.GetWorksheetCount(); ++n) {
        const CWorksheet& sa = *a.GetWorksheet(n);
        const CWorksheet& sb = *b.GetWorksheet(n);
        EXPECT_EQ(sa.GetName(), sb.GetName()) << what;
        // The loops walk the range of sa alone; without equal ranges, extra cells in sb would go
        // unnoticed.
        ASSERT_EQ(sa.GetUsedRange(), sb.GetUsedRange()) << what << " " << sa.GetName();
        EXPECT_EQ(sa.GetMergedRanges(), sb.GetMergedRanges()) << what;
        CRangeRef used = sa.GetUsedRange();
        // IsEmpty stands in the loop condition so that a sheet without cells skips the rows and
        // still reaches the column widths below.
        for (int r = used.iFirstRow; r <= used.iLastRow && !used.IsEmpty(); ++r) {
            EXPECT_DOUBLE_EQ(sa.GetRowHeight(r), sb.GetRowHeight(r)) << what << " row " << r;
            for (int c = used.iFirstCol; c <= used.iLastCol; ++c) {
                const std::string cell = what + " " + sa.GetName() + "!" + CellNameOf(r, c);
                // ASSERT stops at the first cell that differs. One shifted row could otherwise
                // report thousands of cells.
                ASSERT_EQ(sa.GetValue(r, c), sb.GetValue(r, c)) << cell;
                ASSERT_EQ(sa.GetText(r, c), sb.GetText(r, c)) << cell;
                ASSERT_EQ(sa.GetFormula(r, c), sb.GetFormula(r, c)) << cell;
                ASSERT_EQ(sa.GetStyle(r, c), sb.GetStyle(r, c)) << cell;
            }
        }
        // Column 1 is compared even on an empty sheet, as it is the column whose width the
        // rewriting test sets.
        for (int c = 1; c <= std::max(used.iLastCol, 1); ++c)
            EXPECT_DOUBLE_EQ(sa.GetColumnWidth(c), sb.GetColumnWidth(c)) << what;
    }
}

TEST(CorpusTest, EveryWorkbookOpensOrIsRefusedWithAReason) {
    for (const fs::path& file : tqtest::CorpusFiles({".xlsx", ".xlsm", ".xls"})) {
        CWorkbook book;
        CExcelResult r = book.Open(file.string());
        const std::string name = file.filename().string();
        auto refused = kRefused.find(name);
        // A listed file must fail, and with the listed word in its message, so an entry has to be
        // dropped from kRefused once the engine can read that file.
        if (refused != kRefused.end()) {
            EXPECT_FALSE(r) << name;
            EXPECT_NE(r.szMessage.find(refused->second), std::string::npos) << name << ": " << r.szMessage;
        } else {
            EXPECT_TRUE(r) << name << ": " << r.szMessage;
            EXPECT_GE(book.GetWorksheetCount(), 1) << name;
        }
        if (!r) {
            EXPECT_GE(book.GetWorksheetCount(), 1) << "a refused file leaves a usable empty workbook";
        }
    }
}

TEST(CorpusTest, WorkbooksRoundTripUnchangedAndRewritten) {
    tqtest::CScratchFolder folder;
    for (const fs::path& file : tqtest::CorpusFiles({".xlsx", ".xlsm"})) {
        const std::string name = file.filename().string();
        if (kRefused.count(name)) continue;
        CWorkbook original;
        ASSERT_TRUE(original.Open(file.string())) << name;
        const std::string extension = file.extension().string();

        // Saved as it is: every part copied.
        CWorkbook copy;
        ASSERT_TRUE(copy.Open(file.string()));
        // The file keeps its own extension, .xlsx or .xlsm, and the same name in the scratch
        // folder is used again for the next corpus file.
        ASSERT_TRUE(copy.SaveAs(folder.File("unchanged" + extension))) << name;
        CWorkbook reopened;
        ASSERT_TRUE(reopened.Open(folder.File("unchanged" + extension))) << name;
        ExpectSameWorkbook(original, reopened, name + " (unchanged)");

        // Every sheet written again by us.
        CWorkbook rewritten;
        ASSERT_TRUE(rewritten.Open(file.string()));
        for (int n = 1; n <= rewritten.GetWorksheetCount(); ++n) {
            CWorksheet& sheet = *rewritten.GetWorksheet(n);
            // Sets the width to the value it already has: an edit that gets the sheet written anew
            // with its contents as they were.
            sheet.SetColumnWidth(1, 1, sheet.GetColumnWidth(1));
        }
        // Gets the same edit as rewritten but is not saved. Whatever the setter itself changes is
        // then present on both sides, and a difference can come only from writing and reading
        // back.
        CWorkbook widthsOnly;
        ASSERT_TRUE(widthsOnly.Open(file.string()));
        for (int n = 1; n <= widthsOnly.GetWorksheetCount(); ++n) {
            CWorksheet& sheet = *widthsOnly.GetWorksheet(n);
            sheet.SetColumnWidth(1, 1, sheet.GetColumnWidth(1));
        }
        ASSERT_TRUE(rewritten.SaveAs(folder.File("rewritten" + extension))) << name;
        // Opens into the object used for the unchanged copy, so Open must also replace what was
        // loaded before.
        ASSERT_TRUE(reopened.Open(folder.File("rewritten" + extension))) << name;
        ExpectSameWorkbook(widthsOnly, reopened, name + " (rewritten)");
    }
}

// Saving an .xls writes every record again, so a reopened copy must match what was read.
TEST(CorpusTest, XlsWorkbooksRoundTripThroughOurWriter) {
    tqtest::CScratchFolder folder;
    int iSaved = 0;
    for (const fs::path& file : tqtest::CorpusFiles({".xls"})) {
        const std::string name = file.filename().string();
        if (kRefused.count(name)) continue;
        CWorkbook original;
        ASSERT_TRUE(original.Open(file.string())) << name;
        CWorkbook copy;
        // Loaded a second time, so that original stays untouched by anything SaveAs may do to the
        // object it saves.
        ASSERT_TRUE(copy.Open(file.string()));
        CExcelResult saved = copy.SaveAs(folder.File("saved.xls"));
        if (!saved) {
            // Only what .xls cannot hold may stop a save, and the message says so.
            ADD_FAILURE() << name << ": " << saved.szMessage;
            // A failed save is recorded and the loop moves on, so one run reports all files that
            // cannot be saved.
            continue;
        }
        ++iSaved;
        CWorkbook reopened;
        ASSERT_TRUE(reopened.Open(folder.File("saved.xls"))) << name;
        ExpectSameWorkbook(original, reopened, name);
    }
    // Keeps the test from passing on a missing or shrunken corpus; at least 21 files must have
    // been saved.
    EXPECT_GT(iSaved, 20);
}

}  // namespace
