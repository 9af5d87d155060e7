// Parts read straight from the archive's bytes, whole and in one call: what they give must be
// what streaming gives, and damage that streaming would find (a bad checksum, data that does not
// inflate to the size the archive declares) must still be refused.
#include "ExcelTestSupport.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/Workbook.h"
#include "excel/xlsx/ZipDirectory.h"
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using tqtest::CScratchFolder;

// Row r holds the inline text "text r" in A and the number r * 3 in B, so row 2 gives "text 2" and
// 6. Inline strings spare the package a shared string part, and since each value follows from its
// row number, a lost or repeated row shows at once.
std::string RowsOf(int iRows) {
    std::string rows;
    for (int r = 1; r <= iRows; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                "\" t=\"inlineStr\"><is><t>text " + std::to_string(r) + "</t></is></c><c r=\"B" +
                std::to_string(r) + "\"><v>" + std::to_string(r * 3) + "</v></c></row>";
    return rows;
}

// Sheet data of several megabytes: the pieces it is handed on in cut rows.
TEST(PackageInflateTest, ALargeSheetReadWholeGivesEveryRow) {
    CScratchFolder folder;
    // At roughly 110 bytes a row this makes about 6.5 MB of XML.
    const int iRows = 60000;
    // The same sheet goes through both ways an entry can be kept in the archive, plain and
    // deflated, which must give equal rows.
    for (bool bStore : {false, true}) {
        const std::string path = folder.File(bStore ? "stored.xlsx" : "deflated.xlsx");
        const std::string sheet =
            "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<sheetData>" +
            RowsOf(iRows) + "</sheetData></worksheet>";
        ASSERT_TRUE(tqtest::WriteZip(path,
                                     {{"[Content_Types].xml", tqtest::kContentTypes},
                                      {"_rels/.rels", tqtest::kRootRels},
                                      {"xl/workbook.xml", tqtest::kWorkbookOneSheet},
                                      {"xl/_rels/workbook.xml.rels", tqtest::kWorkbookRelsOneSheet},
                                      {"xl/worksheets/sheet1.xml", sheet}},
                                     bStore));
        CWorkbook book;
        ASSERT_TRUE(book.Open(path));
        const CWorksheet& s = *book.GetWorksheet(1);
        ASSERT_EQ(s.GetLastRow(), iRows);
        // Asserts instead of expects, so that one misplaced row ends the test and does not print
        // thousands of failures.
        for (int r = 1; r <= iRows; ++r) {
            ASSERT_EQ(s.GetText(r, 1), "text " + std::to_string(r)) << r;
            ASSERT_EQ(s.GetText(r, 2), std::to_string(r * 3)) << r;
        }
        EXPECT_TRUE(book.GetWarnings().empty());
    }
}

// Starts from a good package and damages only the sheet's entry, in three ways, one at a time.
// Opening must fail each time with a message that mentions the sheet.
TEST(PackageInflateTest, DamagedEntriesAreRefusedNamingThePart) {
    CScratchFolder folder;
    const std::string good = folder.File("good.xlsx");
    ASSERT_TRUE(tqtest::WriteOneSheetPackage(good, RowsOf(200)));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(good, bytes));
    const std::vector<CZipEntry> entries = ReadZipDirectory(bytes);
    // Points into entries, which is const and lives until the end of the test, so the pointer
    // stays valid.
    const CZipEntry* pSheet = nullptr;
    for (const CZipEntry& entry : entries)
        if (entry.szName == "xl/worksheets/sheet1.xml") pSheet = &entry;
    ASSERT_NE(pSheet, nullptr);
    // Method 8 is deflate; the first case below needs compressed data to damage.
    ASSERT_EQ(pSheet->iMethod, 8);
    const std::size_t iData = static_cast<std::size_t>(pSheet->iDataOffset);
    const std::size_t iCompressed = static_cast<std::size_t>(pSheet->iCompressedSize);
    // The entry's record in the central directory, which holds its checksum and size.
    const std::size_t iRecord = bytes.find("xl/worksheets/sheet1.xml", iData + iCompressed) - 46;
    // The search starts behind the compressed data so that it skips the name in the local header
    // and finds the one in the central directory. The name stands 46 bytes into that record, and
    // the signature confirms that stepping back by 46 hit its start.
    ASSERT_EQ(ReadU32(bytes.data() + iRecord), 0x02014b50u);
    // Within the record the checksum starts at byte 16 and the uncompressed size at byte 24, both
    // little-endian, so the changes below touch the lowest byte of each.
    const struct {
        const char* name;
        std::function<void(std::string&)> change;
    } cases[] = {
        {"a byte of the compressed data changed",
         [&](std::string& s) { s[iData + iCompressed / 2] ^= 0x55; }},
        {"the checksum changed", [&](std::string& s) { s[iRecord + 16] ^= 0x01; }},
        {"the size declared one byte short",
         [&](std::string& s) {
             s[iRecord + 24] = static_cast<char>(static_cast<unsigned char>(s[iRecord + 24]) - 1);
         }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that every failure comes from a single kind of damage.
        std::string damaged = bytes;
        c.change(damaged);
        const std::string path = folder.File("damaged.xlsx");
        ASSERT_TRUE(WriteFileAtomically(path, damaged));
        CWorkbook book;
        CExcelResult r = book.Open(path);
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.szMessage.find("sheet"), std::string::npos) << c.name << ": " << r.szMessage;
    }
}

}  // namespace
