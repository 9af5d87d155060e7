// The compound-file container of .xls workbooks: what we save reads back the same, here and in
// an independent reader; files from other programs survive an unchanged save; damaged files are
// refused with a reason, never crash, loop or read out of bounds.
#include "ExcelTestSupport.h"
#include "excel/xls/cfb/CompoundFile.h"
#include "excel/xls/cfb/CompoundFileNames.h"
#include "platform/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

using tqtest::CScratchFolder;

// kEnd closes a chain of sectors. kNone fills FAT slots that map nothing and directory links that
// lead to no entry.
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Little-endian read, taken from the highest byte down: bytes 01 02 00 00 give 0x201, or 513. The
// cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the bits
// already gathered. The index is not checked, so off + 3 must lie inside the string.
std::uint32_t Get32(const std::string& b, std::size_t off) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[off + i]);
    return v;
}
// Overwrites four bytes in place and does not grow the string, so the string must already reach
// off + 4.
void Put32(std::string& b, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& b, std::size_t off, std::uint16_t v) {
    b[off] = static_cast<char>(v & 0xFF);
    b[off + 1] = static_cast<char>(v >> 8);
}

// Bytes that differ from stream to stream and from position to position.
std::string Pattern(std::size_t n, int iSeed) {
    std::string s(n, '\0');
    // i * 31 alone repeats after 256 bytes, which would make all 512-byte sectors alike. The i /
    // 251 term shifts the pattern along: with seed 1, position 0 holds 7 and position 512 holds 9,
    // so swapped sectors show up as a difference.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 251 + iSeed * 7) & 0xFF);
    return s;
}

std::string Saved(const CCompoundFile& file) {
    std::string bytes;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed save the test is marked as failed but goes on with whatever is in bytes.
    CExcelResult r = file.Save(bytes);
    EXPECT_TRUE(r) << r.szMessage;
    return bytes;
}

// A version 3 file seen sector by sector, for tests that inspect or damage what we wrote.
// The FAT is taken from the header's slots only, which covers files below 7 MB.
struct CRawFile {
    std::string bytes;
    // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048. Adding
    // 1ull widens the sum to 64 bits before the multiplication.
    std::size_t SectorOffset(std::uint32_t s) const { return (s + 1ull) * 512; }
    std::uint32_t FatSlot(std::uint32_t s) const {
        // A FAT sector holds 128 slots of four bytes, and the header lists the FAT sectors from
        // offset 76. For sector 300 that is list item 2, at offset 84, and in that FAT sector slot
        // 44, at byte 176.
        return static_cast<std::uint32_t>(SectorOffset(Get32(bytes, 76 + 4 * (s / 128))) + 4 * (s % 128));
    }
    std::vector<std::uint32_t> Chain(std::uint32_t s) const {
        std::vector<std::uint32_t> lst;
        // The length limit ends the walk when a chain leads back into itself. A chain that starts
        // with kEnd gives an empty list.
        for (; s != kEnd && lst.size() < 100000; s = Get32(bytes, FatSlot(s))) lst.push_back(s);
        return lst;
    }
    std::size_t EntryOffset(std::uint32_t id) const {
        // Offset 48 of the header names the first directory sector, and a sector holds four
        // entries of 128 bytes. Entry 6 is therefore in the second sector of the chain, 256 bytes
        // in. The id must belong to an existing directory sector, as the chain is indexed without
        // a check.
        return SectorOffset(Chain(Get32(bytes, 48))[id / 4]) + (id % 4) * 128;
    }
    std::u16string EntryName(std::uint32_t id) const {
        std::u16string name;
        const std::size_t e = EntryOffset(id);
        // The stored length counts bytes and includes the terminating zero: "Workbook" is stored
        // as 18, so n is 9 and eight characters are copied. At most 64 bytes fit the field, so the
        // low byte of the length is enough. Writing the test as k + 1 < n keeps a length of zero
        // from wrapping around.
        const std::size_t n = static_cast<unsigned char>(bytes[e + 64]) / 2;
        for (std::size_t k = 0; k + 1 < n; ++k)
            name += static_cast<char16_t>(static_cast<unsigned char>(bytes[e + 2 * k]) |
                                          (static_cast<unsigned char>(bytes[e + 2 * k + 1]) << 8));
        return name;
    }
    std::uint32_t FindEntry(std::u16string_view name) const {
        // The search has no upper bound, so the name must be in the directory. It must also be
        // spelled exactly as stored, because case counts here, unlike in the lookups of
        // CCompoundFile.
        for (std::uint32_t id = 0;; ++id) {
            if (EntryName(id) == name) return id;
        }
    }
    std::uint32_t Field(std::uint32_t id, std::size_t off) const {
        return Get32(bytes, EntryOffset(id) + off);
    }
    void SetField(std::uint32_t id, std::size_t off, std::uint32_t v) {
        Put32(bytes, EntryOffset(id) + off, v);
    }
};
// Byte offsets inside a directory entry, for Field and SetField: the two sibling links, the link
// to a storage's members, the first sector and the low half of the size.
constexpr std::size_t kLeft = 68, kRight = 72, kChild = 76, kStart = 116, kSize = 120;

void ExpectSameStreams(const CCompoundFile& a, const CCompoundFile& b) {
    // The lists are compared in order, so a changed order of streams fails too. ASSERT leaves this
    // function alone; the calling test carries on.
    ASSERT_EQ(a.GetStreamPaths(), b.GetStreamPaths());
    for (const std::string& path : a.GetStreamPaths()) {
        std::string x, y;
        EXPECT_TRUE(a.ReadStream(path, x));
        EXPECT_TRUE(b.ReadStream(path, y));
        // Comparing inside EXPECT_TRUE keeps the binary contents, up to megabytes of them, out of
        // the failure message.
        EXPECT_TRUE(x == y) << path;
    }
}

TEST(CompoundFileTest, SavedStreamsReadBackUnchanged) {
    // The sizes sit on the format's borders. Streams below 4096 bytes live in 64-byte mini sectors
    // and larger ones in sectors of their own, hence 4095 and 4096; 65 bytes spill into a second
    // mini sector. The names cover a control character, letters outside ASCII and two levels of
    // storages.
    const std::pair<const char*, std::size_t> streams[] = {
        {"Workbook", 100000},
        {"\x05SummaryInformation", 4000},
        {"Below cutoff", 4095},
        {"At cutoff", 4096},
        {"Empty", 0},
        {"One byte", 1},
        {"Zürich Ünïcödé", 65},
        {"_VBA_PROJECT_CUR/PROJECT", 300},
        {"_VBA_PROJECT_CUR/VBA/dir", 700},
        {"_VBA_PROJECT_CUR/VBA/Module1", 5000},
    };
    CCompoundFile file;
    int iSeed = 0;
    for (const auto& [path, size] : streams)
        ASSERT_TRUE(file.WriteStream(path, Pattern(size, ++iSeed))) << path;
    const std::array<std::uint8_t, 16> clsid = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0,
                                                0xC0, 0,    0,    0, 0, 0, 0, 0x46};
    ASSERT_TRUE(file.SetClassId("", clsid));
    ASSERT_TRUE(file.SetClassId("_VBA_PROJECT_CUR/VBA", clsid));

    const std::string bytes = Saved(file);
    EXPECT_EQ(bytes.size() % 512, 0u);
    CCompoundFile back;
    CExcelResult r = back.Open(bytes);
    ASSERT_TRUE(r) << r.szMessage;
    ExpectSameStreams(file, back);
    // Starting the seed over makes this loop rebuild the same pattern for the same stream, so the
    // data is checked against its source and not just against the first object.
    iSeed = 0;
    for (const auto& [path, size] : streams) {
        std::string data;
        ASSERT_TRUE(back.ReadStream(path, data));
        EXPECT_TRUE(data == Pattern(size, ++iSeed)) << path;
    }
    std::vector<std::string> storages;
    for (const CCompoundEntry& e : back.GetEntries()) {
        if (e.bStorage) storages.push_back(e.szPath);
        if (e.szPath == "_VBA_PROJECT_CUR/VBA") {
            EXPECT_EQ(e.clsid, clsid);
        }
    }
    // No call created these storages by name; writing the streams below them did. A storage is
    // listed ahead of what it contains.
    EXPECT_EQ(storages, (std::vector<std::string>{"_VBA_PROJECT_CUR", "_VBA_PROJECT_CUR/VBA"}));
    EXPECT_TRUE(Saved(back) == bytes);  // saving what was read changes nothing
}

TEST(CompoundFileTest, FilesNeedingMoreThan109FatSectorsRoundTrip) {
    // 110 FAT sectors map 14080 sectors: a 7.5 MB stream needs the DIFAT.
    CCompoundFile file;
    // 7,500,000 bytes take 14,649 sectors, and at 128 slots a sector these alone need 115 FAT
    // sectors, six more than the header can list.
    ASSERT_TRUE(file.WriteStream("Big", Pattern(7500000, 1)));
    ASSERT_TRUE(file.WriteStream("Small", Pattern(100, 2)));
    const std::string bytes = Saved(file);
    // Guards the test itself: should the layout change so that the header list suffices, the round
    // trip below would pass without touching the DIFAT.
    EXPECT_GT(Get32(bytes, 72), 0u);  // DIFAT sectors in use
    CCompoundFile back;
    CExcelResult r = back.Open(bytes);
    ASSERT_TRUE(r) << r.szMessage;
    ExpectSameStreams(file, back);
}

TEST(CompoundFileTest, NamesOrderByLengthThenUpperCase) {
    // Length decides before letters, so "B" precedes "AA". The pair with '_' tells upper-casing
    // from lower-casing: '_' is 0x5F, between 'B' (0x42) and 'b' (0x62), so folding to lower case
    // would turn the result round. The last pair has equal lengths, so its first characters
    // decide.
    const struct {
        std::u16string a, b;
        int iSign;
    } cases[] = {
        {u"B", u"AA", -1},
        {u"Workbook", u"WORKBOOK", 0},
        {u"abc", u"abd", -1},
        {u"a_", u"AB", 1},  // '_' sorts after upper-case letters
        {u"é", u"É", 0},
        {u"ÿ", u"Ÿ", 0},
        {u"σ", u"Σ", 0},
        {u"я", u"Я", 0},
        {u"\x05Summary", u"Summary\x05", -1},
    };
    for (const auto& c : cases) {
        const int iResult = CompareCompoundNames(c.a, c.b);
        // Reduces the result to -1, 0 or 1, as the test relies on its sign and not on its size.
        EXPECT_EQ((iResult > 0) - (iResult < 0), c.iSign)
            << CompoundNameToUtf8(c.a) << " / " << CompoundNameToUtf8(c.b);
    }
}

// Checks the members of one storage: in name order left to right, the top black, no red entry
// under a red one, the same number of black entries on every path down. Returns that number.
int CheckSiblingTree(const CRawFile& raw, std::uint32_t id, std::vector<std::u16string>& inOrder,
                     bool bParentRed) {
    // A missing child counts as one black entry. An empty storage thus returns 1, a black entry
    // without children 2 and a red one without children 1.
    if (id == kNone) return 1;
    // Byte 67 holds the colour: 0 is red, 1 is black.
    const bool bRed = raw.bytes[raw.EntryOffset(id) + 67] == 0;
    EXPECT_FALSE(bRed && bParentRed) << "two red entries in a row";
    // Left part, the entry itself, right part: this order of calls is what makes inOrder come out
    // sorted when the links are right. The entry's own colour goes down as bParentRed for both
    // sides.
    const int iLeft = CheckSiblingTree(raw, raw.Field(id, kLeft), inOrder, bRed);
    inOrder.push_back(raw.EntryName(id));
    const int iRight = CheckSiblingTree(raw, raw.Field(id, kRight), inOrder, bRed);
    EXPECT_EQ(iLeft, iRight) << "black heights differ";
    return iLeft + (bRed ? 0 : 1);
}

TEST(CompoundFileTest, DirectoryIsARedBlackTreeInNameOrder) {
    // The counts include those around which a balanced tree gains a level: 7 entries fill three
    // levels exactly, and the eighth opens a fourth. 0 covers a root without members.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 15, 16, 17, 40, 63, 64, 100}) {
        CCompoundFile file;
        std::vector<std::u16string> names;
        // The number at the end keeps names distinct: 101 is prime, so i * 37 % 101 does not
        // repeat for i below 101. For i = 3 the name is two letters 'x' followed by 10, "xx10". A
        // count above 101 would bring numbers round again.
        for (int i = 0; i < n; ++i) {
            // Mixed lengths and cases, added out of order.
            const std::string name =
                std::string(1 + (i * 7) % 5, i % 2 ? 'x' : 'X') + std::to_string((i * 37) % 101);
            ASSERT_TRUE(file.WriteStream(name, "data"));
            std::u16string u;
            CompoundNameFromUtf8(name, u);
            names.push_back(u);
        }
        // The expected order comes from the library's own comparison, which
        // NamesOrderByLengthThenUpperCase checks separately. What is tested here is the shape and
        // colouring of the tree.
        std::sort(names.begin(), names.end(),
                  [](const auto& a, const auto& b) { return CompareCompoundNames(a, b) < 0; });
        CRawFile raw{Saved(file)};
        // Entry 0 is the root, and its child link leads to the top of the tree of its members.
        const std::uint32_t top = raw.Field(0, kChild);
        // Without members the link is kNone, which has no entry whose colour could be read.
        if (n > 0) {
            EXPECT_NE(raw.bytes[raw.EntryOffset(top) + 67], 0) << "the top entry must be black";
        }
        std::vector<std::u16string> inOrder;
        // The top has no parent entry, so it starts with false; its own colour was checked just
        // above.
        CheckSiblingTree(raw, top, inOrder, false);
        EXPECT_EQ(inOrder, names) << n << " members";
    }
}

TEST(CompoundFileTest, EditingFindsNamesRegardlessOfCaseAndRefusesBadPaths) {
    CCompoundFile file;
    ASSERT_TRUE(file.WriteStream("Workbook", "old"));
    ASSERT_TRUE(file.WriteStream("Macros/VBA/dir", "d"));
    ASSERT_TRUE(file.WriteStream("Macros/PROJECT", "p"));
    EXPECT_TRUE(file.HasStream("WORKBOOK"));
    ASSERT_TRUE(file.WriteStream("WORKBOOK", "new"));
    std::string data;
    ASSERT_TRUE(file.ReadStream("workbook", data));
    EXPECT_EQ(data, "new");
    // Writing to "WORKBOOK" replaced the contents but kept the first spelling of the name. The
    // order follows name length: "Macros" before "Workbook", and inside it "VBA" before "PROJECT".
    EXPECT_EQ(file.GetStreamPaths(),
              (std::vector<std::string>{"Macros/VBA/dir", "Macros/PROJECT", "Workbook"}));

    const std::vector<CCompoundEntry> before = file.GetEntries();
    // The long name has 32 characters, one more than fits beside the terminating zero.
    // "Workbook/inner" would need a stream to act as a storage, and the last two paths name
    // storages that already exist.
    for (const char* bad : {"", "a//b", "a/", "/a", "A name of thirty-two characters!", "colon:name",
                            "Workbook/inner", "Macros", "Macros/VBA"}) {
        CExcelResult r = file.WriteStream(bad, "x");
        EXPECT_FALSE(r) << bad;
        EXPECT_FALSE(r.szMessage.empty()) << bad;
    }
    // A refused write must leave nothing behind, such as a storage "a" made on the way to "a//b".
    EXPECT_EQ(file.GetEntries().size(), before.size());
    EXPECT_FALSE(file.ReadStream("Macros", data));
    EXPECT_FALSE(file.Remove("Nothing"));

    // Removing a storage takes along what is below it, here two streams and the inner storage.
    ASSERT_TRUE(file.Remove("Macros"));
    EXPECT_EQ(file.GetStreamPaths(), std::vector<std::string>{"Workbook"});
    CCompoundFile back;
    ASSERT_TRUE(back.Open(Saved(file)));
    // Counted after saving and reopening, so removed entries must be gone from the file as well.
    // The root is not among the entries.
    EXPECT_EQ(back.GetEntries().size(), 1u);
}

std::vector<std::filesystem::path> CorpusCompoundFiles() {
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& path : tqtest::CorpusFiles()) {
        std::string head;
        // The extension is tested first, so a .xls is taken even without the signature and can
        // exercise a refusal. Other files are read and taken when they begin with the signature;
        // password-protected .xlsx files, for instance, are compound files.
        if (path.extension() == ".xls" ||
            (ReadWholeFile(path.string(), head) && head.rfind("\xD0\xCF\x11\xE0", 0) == 0)) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CompoundFileTest, CorpusFilesOpenOrAreRefusedAndSurviveAnUnchangedSave) {
    const auto files = CorpusCompoundFiles();
    // With no files the loop would check nothing and the test would pass.
    ASSERT_FALSE(files.empty());
    int iOpened = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path.string(), bytes));
        CCompoundFile file;
        CExcelResult r = file.Open(bytes);
        if (!r) {
            EXPECT_FALSE(r.szMessage.empty());
            // A failed Open must not leave a partly read directory in the object.
            EXPECT_TRUE(file.GetEntries().empty());
            continue;
        }
        ++iOpened;
        CCompoundFile back;
        r = back.Open(Saved(file));
        ASSERT_TRUE(r) << r.szMessage;
        ExpectSameStreams(file, back);
        const auto a = file.GetEntries(), b = back.GetEntries();
        ASSERT_EQ(a.size(), b.size());
        // Entries are compared by position, so their order must survive too. Class ids, state bits
        // and times are not covered by ExpectSameStreams.
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].szPath, b[i].szPath);
            EXPECT_EQ(a[i].clsid, b[i].clsid);
            EXPECT_EQ(a[i].iStateBits, b[i].iStateBits);
            EXPECT_EQ(a[i].iCreated, b[i].iCreated);
            EXPECT_EQ(a[i].iModified, b[i].iModified);
        }
    }
    EXPECT_GT(iOpened, 0);
}

// What Debian's xlrd reads from a workbook file: sheet names, sizes and every cell value.
std::string ReadWithXlrd(const std::string& path) {
    // The script stands in double quotes for the shell and the path in single quotes, so neither
    // may contain its own kind of quote. repr keeps the number 1.0 apart from the text '1.0', and
    // 2>&1 brings Python's error text into the output.
    const std::string command =
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "for s in b.sheets():\n"
        "    print(s.name, s.nrows, s.ncols)\n"
        "    for r in range(s.nrows): print([repr(c.value) for c in s.row(r)])\n\" '" +
        path + "' 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        // The prefix marks a failed run; the caller looks for it at the start of the text.
        if (pclose(p) != 0) out = "failed: " + out;
    }
    return out;
}

TEST(CompoundFileTest, XlrdReadsTheWorkbooksWeWrite) {
    if (!tqtest::HaveXlrd()) GTEST_SKIP() << "python3-xlrd is not installed";
    CScratchFolder folder;
    for (const char* name :
         {"date.xls", "sst_continue.xls", "merge_cells.xls", "OOM_alloc.xls", "picture.xls", "issues.xls"}) {
        SCOPED_TRACE(name);
        const std::string original = tqtest::CorpusFile(name);
        std::string bytes, workbook;
        ASSERT_TRUE(ReadWholeFile(original, bytes));
        CCompoundFile source;
        ASSERT_TRUE(source.Open(bytes));
        ASSERT_TRUE(source.ReadStream("Workbook", workbook));
        const std::string expected = ReadWithXlrd(original);
        // Checked before any comparison: if xlrd could not read the original, matching error texts
        // might pass for matching workbooks.
        ASSERT_EQ(expected.rfind("failed", 0), std::string::npos) << expected;

        CCompoundFile fresh;  // only the workbook stream, laid out by us
        ASSERT_TRUE(fresh.WriteStream("Workbook", workbook));
        ASSERT_TRUE(WriteFileAtomically(folder.File("fresh.xls"), Saved(fresh)));
        EXPECT_EQ(ReadWithXlrd(folder.File("fresh.xls")), expected);
        // source still holds the other streams of the original, so this covers a container with a
        // fuller directory than fresh.xls.
        ASSERT_TRUE(WriteFileAtomically(folder.File("resaved.xls"), Saved(source)));
        EXPECT_EQ(ReadWithXlrd(folder.File("resaved.xls")), expected);
    }
}

// A file of ours with a storage, mini streams and a large stream of 300 sectors: room enough
// to plant a fake DIFAT sector among its data.
std::string DamageBase() {
    CCompoundFile file;
    EXPECT_TRUE(file.WriteStream("Small", Pattern(100, 1)));
    // Exactly 300 full sectors, with no spare bytes in the last one. The case that adds one byte
    // to the size depends on this.
    EXPECT_TRUE(file.WriteStream("Big", Pattern(300 * 512, 2)));
    EXPECT_TRUE(file.WriteStream("Store/Inner", Pattern(10, 3)));
    return Saved(file);
}

TEST(CompoundFileTest, DamagedFilesAreRefusedWithAReason) {
    // message is a piece of the expected reason. It ties a refusal to the damage done, so a file
    // turned down for some other cause does not pass.
    const struct {
        const char* name;
        std::function<void(CRawFile&)> damage;
        const char* message;
    } cases[] = {
        {"wrong signature", [](CRawFile& f) { f.bytes[0] = 'X'; }, "not a compound file"},
        {"unknown version", [](CRawFile& f) { Put16(f.bytes, 26, 5); }, "version"},
        {"huge FAT sector count", [](CRawFile& f) { Put32(f.bytes, 44, 0xFFFFFFF0); }, "damaged"},
        {"FAT sector past the end", [](CRawFile& f) { Put32(f.bytes, 76, 0x00FFFFFF); }, "past the end"},
        {"FAT chain loops",
         [](CRawFile& f) {
             const std::uint32_t s = f.Field(f.FindEntry(u"Big"), kStart);
             // Relies on Big lying in consecutive sectors. The sixth sector leads back to the
             // third, so the loop does not include the start of the chain and comparing with the
             // first sector alone would miss it.
             Put32(f.bytes, f.FatSlot(s + 5), s + 2);
         },
         "loops"},
        {"FAT chain points past the end",
         [](CRawFile& f) { Put32(f.bytes, f.FatSlot(f.Field(f.FindEntry(u"Big"), kStart)), 0x00FFFFFF); },
         "past the end"},
        {"stream larger than the file",
         [](CRawFile& f) { f.SetField(f.FindEntry(u"Big"), kSize, 0x7FFFFFF0); }, "more than the whole file"},
        {"stream longer than its chain",
         [](CRawFile& f) { f.SetField(f.FindEntry(u"Big"), kSize, 300 * 512 + 1); }, "shorter"},
        {"mini chain loops",
         [](CRawFile& f) {
             // The mini FAT is the chain named in the header; Small takes two mini sectors.
             const std::uint32_t s = f.Field(f.FindEntry(u"Small"), kStart);
             // Offset 60 names the first mini FAT sector, with four bytes for a mini sector.
             // Small's first mini sector now leads to itself instead of to its second.
             Put32(f.bytes, f.SectorOffset(Get32(f.bytes, 60)) + 4 * s, s);
         },
         "loops"},
        {"directory loops",
         [](CRawFile& f) {
             const std::uint32_t id = f.FindEntry(u"Big");
             f.SetField(id, kLeft, id);
         },
         "loops"},
        {"storage contains the root", [](CRawFile& f) { f.SetField(f.FindEntry(u"Store"), kChild, 0); },
         "loops"},
        {"sibling that does not exist", [](CRawFile& f) { f.SetField(f.FindEntry(u"Big"), kRight, 5000); },
         "does not exist"},
        {"no root entry", [](CRawFile& f) { f.bytes[f.EntryOffset(0) + 66] = 1; }, "root"},
        {"impossible name length", [](CRawFile& f) { f.bytes[f.EntryOffset(1) + 64] = 90; }, "name"},
        {"DIFAT chain loops",
         [](CRawFile& f) {
             // Claim 240 FAT sectors: past the header's 109 the list continues in sector s,
             // whose last slot leads back to s.
             const std::uint32_t s = f.Field(f.FindEntry(u"Big"), kStart) + 10;
             // A DIFAT sector lists 127 FAT sectors and keeps the link to the next one in its last
             // four bytes, at 508. The header's 109 and these 127 make 236, short of 240, so a
             // reader has to follow the link and arrives at s again.
             Put32(f.bytes, 44, 240);
             Put32(f.bytes, 68, s);
             Put32(f.bytes, f.SectorOffset(s) + 508, s);
         },
         "loops"},
    };
    const std::string base = DamageBase();
    for (const auto& c : cases) {
        // A fresh copy for each case, so that damage does not add up.
        CRawFile raw{base};
        c.damage(raw);
        CCompoundFile file;
        CExcelResult r = file.Open(raw.bytes);
        EXPECT_FALSE(r) << c.name;
        EXPECT_NE(r.szMessage.find(c.message), std::string::npos) << c.name << ": " << r.szMessage;
    }
}

TEST(CompoundFileTest, TruncatedFilesAreRefusedOrReadWhole) {
    const std::string base = DamageBase();
    CCompoundFile whole;
    ASSERT_TRUE(whole.Open(base));
    // The cuts fall inside the 8-byte signature, inside the header, right behind it, in the middle
    // of sectors and, near the end, at a whole sector and a single byte less.
    for (std::size_t iCut :
         {std::size_t{0}, std::size_t{7}, std::size_t{100}, std::size_t{511}, std::size_t{512},
          std::size_t{1500}, std::size_t{4000}, base.size() / 2, base.size() - 512, base.size() - 1}) {
        CCompoundFile file;
        CExcelResult r = file.Open(std::string_view(base).substr(0, iCut));
        if (r) {  // only when nothing a stream needs was cut away
            ExpectSameStreams(whole, file);
        } else {
            EXPECT_TRUE(r.szMessage.find("damaged") != std::string::npos ||
                        r.szMessage.find("not a compound file") != std::string::npos)
                << iCut << ": " << r.szMessage;
        }
    }
}

// Writes one directory entry of a hand-made file.
void PutEntry(std::string& b, std::size_t e, std::u16string_view name, std::uint8_t type, std::uint32_t left,
              std::uint32_t right, std::uint32_t child, std::uint32_t start, std::uint64_t size) {
    // Writes no terminating zero, so the name field must be zero-filled beforehand.
    for (std::size_t k = 0; k < name.size(); ++k) Put16(b, e + 2 * k, name[k]);
    // The length includes the terminator: 8 for "Big", 2 for an empty name.
    Put16(b, e + 64, static_cast<std::uint16_t>((name.size() + 1) * 2));
    b[e + 66] = static_cast<char>(type);
    b[e + 67] = 1;
    Put32(b, e + 68, left);
    Put32(b, e + 72, right);
    Put32(b, e + 76, child);
    Put32(b, e + 116, start);
    Put32(b, e + 120, static_cast<std::uint32_t>(size));
    Put32(b, e + 124, static_cast<std::uint32_t>(size >> 32));
}

TEST(CompoundFileTest, ReadsVersion4Files) {
    // 4096-byte sectors: 0 FAT, 1 directory, 2 mini FAT, 3 mini stream, 4-5 the stream "Big".
    constexpr std::size_t kSector = 4096;
    // The header takes up a whole 4096-byte sector here, followed by six more; sector 1 therefore
    // starts at 8192.
    std::string b(kSector * 7, '\0');
    auto at = [&](std::uint32_t s) { return (s + 1) * kSector; };
    const unsigned char sig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(sig, sig + 8, b.begin());
    Put16(b, 24, 0x3E);
    Put16(b, 26, 4);
    Put16(b, 28, 0xFFFE);
    // Sector sizes are stored as powers of two: 12 for 4096 bytes and, on the next line, 6 for
    // mini sectors of 64.
    Put16(b, 30, 12);
    Put16(b, 32, 6);
    Put32(b, 40, 1);  // directory sectors
    Put32(b, 44, 1);  // FAT sectors
    Put32(b, 48, 1);
    // The cutoff sends Small, with 10 bytes, to the mini stream and Big, with 5000, to sectors of
    // its own.
    Put32(b, 56, 4096);
    Put32(b, 60, 2);
    Put32(b, 64, 1);
    Put32(b, 68, kEnd);
    for (int i = 0; i < 109; ++i) Put32(b, 76 + 4 * i, i == 0 ? 0 : kNone);
    // The FAT marks its own sector 0 with 0xFFFFFFFD. Sectors 1 to 3 are chains of one, and 4
    // leads to 5, since 5000 bytes fill one sector and 904 bytes of the next.
    const std::uint32_t fat[] = {0xFFFFFFFD, kEnd, kEnd, kEnd, 5, kEnd};
    for (std::size_t i = 0; i < kSector / 4; ++i) Put32(b, at(0) + 4 * i, i < 6 ? fat[i] : kNone);
    for (std::size_t i = 0; i < kSector / 4; ++i) Put32(b, at(2) + 4 * i, i == 0 ? kEnd : kNone);
    // All 32 entries are written as unused first, because zero-filled links would point to entry 0
    // instead of nowhere.
    for (std::size_t i = 0; i < kSector / 128; ++i)
        PutEntry(b, at(1) + 128 * i, u"", 0, kNone, kNone, kNone, 0, 0);
    // The root's start and size describe the mini stream: sector 3, with one mini sector of 64
    // bytes. Its child link leads to entry 2, Small.
    PutEntry(b, at(1), u"Root Entry", 5, kNone, kNone, 2, 3, 64);
    PutEntry(b, at(1) + 128, u"Big", 2, kNone, kNone, kNone, 4, 5000);
    // Big hangs to the left of Small, as the shorter name. Both are black and the right side is
    // empty, so the tree is not balanced, and the reader has to accept it all the same.
    PutEntry(b, at(1) + 256, u"Small", 2, 1, kNone, kNone, 0, 10);
    const std::string small = Pattern(10, 1), big = Pattern(5000, 2);
    b.replace(at(3), small.size(), small);
    b.replace(at(4), big.size(), big);

    CCompoundFile file;
    CExcelResult r = file.Open(b);
    ASSERT_TRUE(r) << r.szMessage;
    std::string data;
    ASSERT_TRUE(file.ReadStream("Small", data));
    EXPECT_EQ(data, small);
    ASSERT_TRUE(file.ReadStream("Big", data));
    EXPECT_EQ(data, big);
    const std::string v3 = Saved(file);  // saved as version 3
    EXPECT_EQ(v3[26], 3);
    CCompoundFile back;
    ASSERT_TRUE(back.Open(v3));
    ExpectSameStreams(file, back);
}

}  // namespace
