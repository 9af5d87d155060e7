// Hostile and broken files: each is refused with a message that says why, or read as far as it
// makes sense; none may crash the reader or make it use memory without bound.
#include "ExcelTestSupport.h"
#include "excel/xlsx/PackageSource.h"
#include "excel/Workbook.h"
#include "platform/Path.h"

#include <gtest/gtest.h>

namespace {

using tqtest::CScratchFolder;

// The body is not checked or escaped, so a case can pass broken XML. The XML declaration in front
// is 21 characters long, and the entity case below cuts it off with substr(21); keep the two in
// step.
std::string SheetPart(const std::string& body) {
    return "<?xml version=\"1.0\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
           body + "</worksheet>";
}

// The order of the parts matters: the giant-part test below replaces parts[3], the workbook's
// relationships, by index.
std::vector<std::pair<std::string, std::string>> PackageWith(
    const std::string& sheetXml, const std::string& workbookXml = tqtest::kWorkbookOneSheet) {
    return {{"[Content_Types].xml", tqtest::kContentTypes},
            {"_rels/.rels", tqtest::kRootRels},
            {"xl/workbook.xml", workbookXml},
            {"xl/_rels/workbook.xml.rels", tqtest::kWorkbookRelsOneSheet},
            {"xl/worksheets/sheet1.xml", sheetXml}};
}

TEST(BadInputTest, BrokenFilesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> zip;  // empty: raw bytes below
        std::string raw;
        const char* message;
    };
    // The DOCTYPE has to stand between the XML declaration and the root element, so this text
    // brings its own declaration and the one from SheetPart is cut off.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
        "\"&lol;&lol;&lol;&lol;\">]>";
    // Each message is a fragment looked for in the full text, so the wording around it may change.
    // An empty message marks a case that has to open.
    const Case cases[] = {
        {"text file", {}, "just some text", "not a workbook"},
        {"empty file", {}, "", "not a workbook"},
        {"truncated zip", {}, "PK\x03\x04\x14\x00\x00\x00\x08\x00garbage", "damaged"},
        {"zip without workbook", {{"readme.txt", "hello"}}, "", "no workbook part"},
        {"workbook part not XML", PackageWith(SheetPart("<sheetData/>"), "<workbook><sheets>"), "",
         "damaged"},
        {"worksheet part missing",
         {{"[Content_Types].xml", tqtest::kContentTypes},
          {"_rels/.rels", tqtest::kRootRels},
          {"xl/workbook.xml", tqtest::kWorkbookOneSheet},
          {"xl/_rels/workbook.xml.rels", tqtest::kWorkbookRelsOneSheet}},
         "",
         "missing"},
        {"cell data cut short", PackageWith(SheetPart("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>")), "",
         "damaged"},
        {"unclosed tag in cell data",
         PackageWith(SheetPart("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"</row></sheetData>")), "",
         "damaged"},
        {"xls-like compound file",
         {},
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(512, '\0'),
         "damaged"},
        {"entity expansion", PackageWith(laughs + SheetPart("<sheetData/>").substr(21)), "",
         ""},  // opens: entities are never expanded
    };
    CScratchFolder folder;
    for (const Case& c : cases) {
        // Each case replaces the file of the one before under the same name, so the compound file
        // is also opened with an .xlsx extension.
        const std::string path = folder.File("bad.xlsx");
        if (c.zip.empty()) {
            ASSERT_TRUE(WriteFileAtomically(path, c.raw));
        } else {
            ASSERT_TRUE(tqtest::WriteZip(path, c.zip));
        }
        CWorkbook book;
        CExcelResult r = book.Open(path);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(r) << c.name << ": " << r.szMessage;
            continue;
        }
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.szMessage.find(c.message), std::string::npos) << c.name << ": " << r.szMessage;
        // Three is the number of sheets a new workbook has. The check shows that nothing of the
        // refused file stays behind in the object.
        EXPECT_EQ(book.GetWorksheetCount(), 3) << c.name << ": a refused file leaves a new workbook";
    }
    // A folder, and a path to nothing, each say what they are.
    CWorkbook book;
    // An empty name makes File return the scratch folder itself.
    EXPECT_NE(book.Open(folder.File("")).szMessage.find("is a folder, not a workbook"), std::string::npos);
    EXPECT_NE(book.Open(folder.File("gone.xlsx")).szMessage.find("does not exist"), std::string::npos);
}

TEST(BadInputTest, OutOfRangeReferencesAreIgnoredNotTrusted) {
    CScratchFolder folder;
    const std::string path = folder.File("odd.xlsx");
    // XFE is column 16385 and the last row is 1048577, each one past the limit of a sheet. Row 3
    // lists B3 before A3, and A1 points at shared string 7 although the package has no such table.
    ASSERT_TRUE(tqtest::WriteOneSheetPackage(
        path,
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c><c r=\"B1\" s=\"999\"><v>2.5</v></c><c "
        "r=\"XFE1\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>&lol; &amp; &#x4E2D;</t></is></c><c r=\"D1\"><v>inf</v></c></row>"
        "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"B3\"><v>3</v></c><c r=\"A3\"><v>4</v></c></row>",
        "<cols><col min=\"1\" max=\"99999\" width=\"12\"/></cols>"));
    CWorkbook book;
    ASSERT_TRUE(book.Open(path));
    const CWorksheet& sheet = *book.GetWorksheet(1);
    EXPECT_EQ(sheet.GetText(1, 1), "");     // no shared-string table: nothing to point at
    EXPECT_EQ(sheet.GetText(1, 2), "2.5");  // an unknown format reads as General
    // The undefined entity stays as it was written, while the predefined one and the character
    // reference in the same text are decoded.
    EXPECT_EQ(sheet.GetText(1, 3), "&lol; & 中");
    EXPECT_EQ(sheet.GetText(1, 4), "");   // not a number
    EXPECT_EQ(sheet.GetText(3, 1), "4");  // cells out of order are put in order
    // Rows 1 to 3 and columns A to C. The cells past the limits do not stretch the range, and
    // neither does D1, whose value was dropped; counting it would make the last column 4.
    EXPECT_EQ(sheet.GetUsedRange(), (CRangeRef{1, 1, 3, 3}));
    // The column element runs to 99999 and is cut at the last real column, which still gets its
    // width.
    EXPECT_DOUBLE_EQ(sheet.GetColumnWidth(16384), 12);
    EXPECT_TRUE(book.SaveAs(folder.File("saved.xlsx")));
}

TEST(BadInputTest, ZipBombsAndGiantPartsAreRefused) {
    CScratchFolder folder;
    // 8 MB of one byte: unpacks a thousand times larger than it is stored.
    const std::string path = folder.File("bomb.xlsx");
    // Spaces inside sheetData are valid XML, so the ratio of unpacked to stored size is the only
    // ground for refusing this file.
    ASSERT_TRUE(tqtest::WriteZip(
        path, PackageWith(SheetPart("<sheetData>" + std::string(8u << 20, ' ') + "</sheetData>"))));
    CWorkbook book;
    CExcelResult r = book.Open(path);
    EXPECT_FALSE(r);
    EXPECT_NE(r.szMessage.find("zip bomb"), std::string::npos) << r.szMessage;

    // A 100 MB shared-string table, stored without compression so that no ratio gives it away.
    std::string table;
    // The loop overshoots 100 MB by less than one item, so 4096 spare bytes hold that and the
    // closing tag without moving the whole buffer again.
    table.reserve((100u << 20) + 4096);
    table += "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    const std::string item = "<si><t>a translated text of a realistic length</t></si>";
    while (table.size() < (100u << 20)) table += item;
    table += "</sst>";
    auto parts = PackageWith(SheetPart("<sheetData/>"));
    // The stock relationships are replaced by a set that also names the shared-string table; the
    // worksheet keeps its entry as rId1.
    parts[3].second =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/>"
        "</Relationships>";
    parts.emplace_back("xl/sharedStrings.xml", std::move(table));
    const std::string big = folder.File("big.xlsx");
    ASSERT_TRUE(tqtest::WriteZip(big, parts, /*bStore=*/true));
    r = book.Open(big);
    EXPECT_FALSE(r);
    EXPECT_NE(r.szMessage.find("too large"), std::string::npos) << r.szMessage;
}

// The large part has 3 MB, over the 2 MB allowed for one part, while both parts together stay
// under the 4 MB total. So it is the limit per part that stops it, and it does so in Read: Open
// still succeeds.
TEST(BadInputTest, PartLimitsHoldWhateverTheArchiveDeclares) {
    CScratchFolder folder;
    const std::string path = folder.File("parts.zip");
    ASSERT_TRUE(
        tqtest::WriteZip(path, {{"small", std::string(1000, 'a')}, {"large", std::string(3u << 20, 'b')}}));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    CPackageLimits limits;
    limits.iMaxPartBytes = 2u << 20;
    limits.iMaxTotalBytes = 4u << 20;
    CPackageSource package;
    ASSERT_TRUE(package.Open(bytes, limits));
    std::string out;
    EXPECT_TRUE(package.Read("small", out));
    EXPECT_EQ(out.size(), 1000u);
    EXPECT_FALSE(package.Read("large", out));
    // The buffer held the 1000 bytes of the small part before this call. A failed read empties it,
    // so a caller cannot mistake old data for the part it asked for.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(package.Read("missing", out));
}

}  // namespace
