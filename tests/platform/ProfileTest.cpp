/*
 * Covers reading, in-memory editing and on-disk writing of INI-style text whose names may be GBK
 * bytes. The edit tests call ApplyProfileEdits on plain strings, and take the result of applying
 * edits one at a time as the reference for applying them as a batch. The file tests go through the
 * read and write functions in a scratch folder, where permissions, links, size limits and leftover
 * files can be observed as well.
 */
#include "platform/Path.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <random>

#include "platform/InputLimits.h"
#include "support/TempFolder.h"

namespace {

// Two GBK characters whose trail bytes are "A" and "a": different characters, which a fold
// of the trail byte would make equal. And one whose trail byte is "]".
const std::string kGbkUpper = "\xB0\x41";
const std::string kGbkLower = "\xB0\x61";
// A search for ']' that goes byte by byte would end the section header in the middle of this
// character.
const std::string kGbkBracket = "\xB0\x5D";

class ProfileFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep test programs running at the same time out of
        // each other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("tq_profile_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its folder behind, and process ids are reused, so old files
        // could otherwise turn up here.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // EXPECT is used in these helpers because ASSERT returns without a value and so compiles only
    // in void functions; after a failure the test goes on with the returned path or text.
    std::string Write(const std::string& name, const std::string& content) {
        std::string path = (m_dir / name).string();
        EXPECT_TRUE(WriteFileAtomically(path, content));
        return path;
    }
    std::string Read(const std::string& path) {
        std::string content;
        EXPECT_TRUE(ReadWholeFile(path, content));
        return content;
    }

    std::filesystem::path m_dir;
};

TEST_F(ProfileFileTest, ReadStringFindsFirstSectionAndFirstKey) {
    // The text mixes CRLF and LF. "\t[ other ]" is a header named "other", since blanks around the
    // brackets and inside them do not count, and "[unclosed" is a header even without its ']'. The
    // last line has no line end and must still be read.
    const std::string path = Write("read.ini",
                                   "orphan=before any section\r\n"
                                   "[Main]\r\n"
                                   "  Width = 1024 \r\n"
                                   "width=second\n"
                                   ";comment=hidden\n"
                                   "quoted=\"  kept inside  \"\n"
                                   "single='x'\n"
                                   "mixed=\"x'\n"
                                   "lone=\"\n"
                                   "empty=\n"
                                   "\t[ other ]\n"
                                   "later=1\n"
                                   "[main]\n"
                                   "onlyInSecond=yes\n"
                                   "[" +
                                       kGbkUpper +
                                       "]\n"
                                       "k=upper\n"
                                       "[" +
                                       kGbkLower +
                                       "]\n"
                                       "k=lower\n"
                                       "[" +
                                       kGbkBracket +
                                       "]\n"
                                       "k=bracket\n"
                                       "[unclosed\n"
                                       "k=open header\n"
                                       "[cr]\r\n"
                                       "last=no line end");
    struct Case {
        std::string section, key, expected;
    };
    // The default is a text that no value in the file has, which keeps an absent key ("<default>")
    // apart from a key with an empty value ("").
    const Case cases[] = {
        {"main", "WIDTH", "1024"},              // case, blanks, CRLF, first key wins
        {" Main ", "width", "1024"},            // blanks around the asked names
        {"main", "comment", "<default>"},       // a comment is no key
        {"main", "quoted", "  kept inside  "},  // one pair of quotes removed, nothing more
        {"main", "single", "x"},
        {"main", "mixed", "\"x'"},  // quotes that do not match stay
        {"main", "lone", "\""},
        {"main", "empty", ""},
        {"main", "onlyInSecond", "<default>"},  // a later section of the same name is never read
        {"main", "orphan", "<default>"},
        {"other", "LATER", "1"},
        {"missing", "k", "<default>"},
        {kGbkUpper, "k", "upper"},
        {kGbkLower, "k", "lower"},
        {kGbkBracket, "k", "bracket"},
        {"UNCLOSED", "k", "open header"},
        {"cr", "last", "no line end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadProfileString(c.section, c.key, "<default>", path), c.expected)
            << c.section << "/" << c.key;
    }
    // A file that does not exist reads like one without the key.
    EXPECT_EQ(ReadProfileString("main", "width", "<default>", (m_dir / "none.ini").string()), "<default>");
}

TEST_F(ProfileFileTest, ReadStringCutsLongValuesOnCharacterBoundaries) {
    const std::string ascii(300, 'a');
    // The 258 letters put the two bytes of the character at positions 259 and 260. A cut between
    // them must drop the whole character, so 258 bytes come back and no lone lead byte.
    const std::string gbkAtEdge = std::string(258, 'b') + kGbkUpper + "tail";  // would split at byte 259
    const std::string path = Write("long.ini", "[s]\nascii=" + ascii + "\ngbk=" + gbkAtEdge + "\n");
    EXPECT_EQ(ReadProfileString("s", "ascii", "", path), std::string(kProfileValueMax, 'a'));
    EXPECT_EQ(ReadProfileString("s", "gbk", "", path), std::string(258, 'b'));
}

TEST_F(ProfileFileTest, ReadIntReadsLikeAtoiAndSaturates) {
    const std::string path =
        Write("int.ini",
              "[n]\nplain=42\nsigned= -17 \nplus=+5\ntrailing=12abc\nletters=abc\n"
              "empty=\nquotedEmpty=\"\"\nquoted='33'\nhuge=99999999999\ntiny=-99999999999\n");
    struct Case {
        const char* key;
        int expected;
    };
    // The caller's default is 7, so a 7 here means that no value was found or that it was empty,
    // with or without quotes. "abc" is a value, however, and gives 0. 99999999999 does not fit in
    // an int and stops at INT_MAX instead of wrapping round.
    const Case cases[] = {
        {"plain", 42},     {"signed", -17},   {"plus", 5},        {"trailing", 12},
        {"letters", 0},    {"empty", 7},      {"quotedEmpty", 7}, {"quoted", 33},
        {"huge", INT_MAX}, {"tiny", INT_MIN}, {"missing", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadProfileInt("n", c.key, 7, path), c.expected) << c.key;
}

TEST(ProfileEditTest, SingleEditsChangeOnlyTheirLine) {
    struct Case {
        const char* what;
        std::string content, section, key, value, expected;
    };
    // A replacement drops everything between the first '=' and the line end, blanks included: "
    // Key = old = x \r\n" becomes " Key =new\r\n". A new section takes its line ends from the
    // first line, so "x\n" leads to "\n" even though the next line ends in "\r\n". Where the
    // content has no line end at all, as in "[a]" or "", "\r\n" is used.
    const Case cases[] = {
        {"replace keeps the text up to the first '=' and the line end", "[a]\r\n Key = old = x \r\nz=1\r\n",
         "A", "key", "new", "[a]\r\n Key =new\r\nz=1\r\n"},
        {"replace in the first of two sections of that name", "[a]\nk=1\n[b]\n[A]\nk=2\n", "a", "k", "9",
         "[a]\nk=9\n[b]\n[A]\nk=2\n"},
        {"new key goes after the last non-blank line, before the blank lines",
         "[a]\r\nk=1\r\n;note\r\n\r\n  \r\n[b]\r\n", "a", "n", "2",
         "[a]\r\nk=1\r\n;note\r\nn=2\r\n\r\n  \r\n[b]\r\n"},
        {"new key in a section that is only a header", "[a]\n\n[b]\nx=1\n", "a", "n", "2",
         "[a]\nn=2\n\n[b]\nx=1\n"},
        {"new key after a last line without line end", "[a]\nk=1", "a", "n", "2", "[a]\nk=1\nn=2\n"},
        {"new section completes the last line, using the first line's line end", "x\n[a]\r\nk=1", "b", "n",
         "2", "x\n[a]\r\nk=1\n[b]\nn=2\n"},
        {"new section in a single line file without line end", "[a]", "b", "n", "2", "[a]\r\n[b]\r\nn=2\r\n"},
        {"new file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"a comment with the key's name is not the key", "[a]\n;k=1\n", "a", "k", "2", "[a]\n;k=1\nk=2\n"},
        {"a key before every section does not count", "k=1\n[a]\n", "a", "k", "2", "k=1\n[a]\nk=2\n"},
        {"GBK names whose trail bytes differ in case are different",
         "[" + kGbkUpper + "]\r\n" + kGbkUpper + "=1\r\n", kGbkUpper, kGbkLower, "2",
         "[" + kGbkUpper + "]\r\n" + kGbkUpper + "=1\r\n" + kGbkLower + "=2\r\n"},
        {"GBK section with ']' as trail byte", "[" + kGbkBracket + "]\nk=1\n", kGbkBracket, "K", "2",
         "[" + kGbkBracket + "]\nk=2\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyProfileEdits(c.content, {{c.section, c.key, c.value}}), c.expected) << c.what;
    }
}

TEST(ProfileEditTest, EditsThatWouldNotReadBackAreSkipped) {
    const std::string content = "[a]\nk=1\n";
    // Each of these would change its meaning once written. A line break starts another line, "k=x"
    // with value "v" would read back as key "k" with value "x=v", "[k" would look like a header
    // even after a blank, and ";k" would be a comment.
    const CProfileEdit edits[] = {
        {"a", "k", "two\nlines"}, {"a\nb", "k", "v"}, {"a]b", "k", "v"},
        {"a", "k=x", "v"},        {"a", " [k", "v"},  {"a", ";k", "v"},
    };
    for (const CProfileEdit& edit : edits) {
        EXPECT_FALSE(IsWritableProfileEdit(edit)) << edit.szSection << "/" << edit.szKey;
        // A skipped edit must give the content back byte for byte, with no empty section or
        // completed line end left behind.
        EXPECT_EQ(ApplyProfileEdits(content, {edit}), content) << edit.szSection << "/" << edit.szKey;
    }
}

// The reference for batches: each edit sees the text left by the one before, so a later edit finds
// keys and sections that an earlier one added. A skipped edit passes the text on unchanged.
std::string ApplyOneByOne(std::string content, const std::vector<CProfileEdit>& edits) {
    for (const CProfileEdit& edit : edits) content = ApplyProfileEdits(content, {edit});
    return content;
}

TEST(ProfileEditTest, BatchEqualsOneByOneOnTrickyCases) {
    struct Case {
        const char* what;
        std::string content;
        std::vector<CProfileEdit> edits;
    };
    // In the second case n=1 is added to [a], m=2 goes to [b], and then "N" must find the n just
    // added. The result is "[a]\nx=1\nn=3\n\n[b]\nm=2\n": the key keeps its first spelling, and
    // the insertion into [b] in between does not disturb the position in [a].
    const Case cases[] = {
        {"same key twice, second with other case", "[a]\r\nk=0\r\n", {{"a", "k", "1"}, {"A", "K", "2"}}},
        {"new key then replaced", "[a]\nx=1\n\n[b]\n", {{"a", "n", "1"}, {"b", "m", "2"}, {"a", "N", "3"}}},
        {"section twice in the file",
         "[a]\nk=1\n[b]\n[a]\nk=2\nj=3\n",
         {{"a", "j", "new"}, {"a", "k", "x"}, {"A", "j", "again"}}},
        {"appended section edited again",
         "[a]\nk=1",
         {{"b", "k", "1"}, {"c", "k", "2"}, {"B", "k", "3"}, {"b", "n", "4"}, {"a", "n", "5"}}},
        {"no final line end, edits at the end",
         "[a]\r\nk=1",
         {{"a", "k", "2"}, {"a", "n", "3"}, {"z", "z", "z"}}},
        {"mixed case and blanks in names",
         "[Sec]\nKey=1\n",
         {{" sec ", " KEY ", "2"}, {"SEC", "other", "3"}}},
        {"GBK names whose trail bytes are letters",
         "[" + kGbkUpper + "]\n" + kGbkUpper + "=1\n",
         {{kGbkLower, kGbkUpper, "2"},
          {kGbkUpper, kGbkLower, "3"},
          {kGbkLower, kGbkLower, "4"},
          {kGbkUpper, kGbkUpper, "5"}}},
        {"skipped edits in between", "", {{"a", "k", "1"}, {"a", "k=", "2"}, {"a", "k", "3"}}},
        {"empty file", "", {{"a", "k", "1"}, {"b", "k", "2"}, {"a", "k", "3"}, {"a", "j", "4"}}},
    };
    for (const Case& c : cases) {
        // Only the agreement of the two ways is checked here; the exact texts expected from an
        // edit are in SingleEditsChangeOnlyTheirLine.
        EXPECT_EQ(ApplyProfileEdits(c.content, c.edits), ApplyOneByOne(c.content, c.edits)) << c.what;
    }
}

TEST(ProfileEditTest, BatchEqualsOneByOneOnRandomFiles) {
    // Several entries are the same name once case and blanks are ignored ("a", "A", " a"), so
    // duplicate sections and keys come up often. The two GBK letters must stay distinct, and the
    // empty name is tried too.
    const std::vector<std::string> names = {"a", "A",       " a",      "b",         "B ",
                                            "c", kGbkUpper, kGbkLower, kGbkBracket, ""};
    // The constant seed makes every run produce the same files. The numbers are reduced with %
    // because mt19937's sequence is fixed by the standard, while the results of the standard
    // distributions may differ between libraries.
    std::mt19937 random(20261216);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 500; ++round) {
        std::string content;
        // From 0 to 13 lines, so the empty file is among the inputs.
        const int lines = static_cast<int>(random() % 14);
        for (int i = 0; i < lines; ++i) {
            switch (random() % 6) {
                case 0:
                    content += "[" + pick(names) + "]";
                    break;
                case 1:
                case 2:
                    content += pick(names) + " = v" + std::to_string(i);
                    break;
                case 3:
                    content += (random() % 2) ? "" : "  ";
                    break;
                case 4:
                    content += ";" + pick(names) + "=c";
                    break;
                default:
                    content += "free text";
                    break;
            }
            // Each line but the last gets a line end, two times in three CRLF; the last one gets
            // it only half the time, which exercises completing an open line.
            if (i + 1 < lines || random() % 2) content += (random() % 3) ? "\r\n" : "\n";
        }
        std::vector<CProfileEdit> edits;
        const int editCount = 1 + static_cast<int>(random() % 8);
        // The values e0, e1 and so on differ, so the text shows which edit won. A braced list is
        // evaluated from left to right, which fixes the order in which section and key are drawn.
        for (int i = 0; i < editCount; ++i)
            edits.push_back({pick(names), pick(names), "e" + std::to_string(i)});
        // Stops at the first difference; as the seed is constant, the round number is enough to
        // find the same input again.
        ASSERT_EQ(ApplyProfileEdits(content, edits), ApplyOneByOne(content, edits)) << "round " << round;
    }
}

TEST_F(ProfileFileTest, WritesCreateOrReplaceTheFileAndKeepItsPermissions) {
    const std::string path = (m_dir / "SysCfg.ini").string();
    ASSERT_TRUE(WriteProfileString("check", "check_type", "1", path));
    // The batch adds a section and replaces a key of an existing one. [sysinfo] comes first in the
    // list but ends up last in the file, because new sections are appended.
    ASSERT_TRUE(WriteProfileStrings({{"sysinfo", "max_win", "300"}, {"check", "check_type", "0"}}, path));
    EXPECT_EQ(Read(path), "[check]\r\ncheck_type=0\r\n[sysinfo]\r\nmax_win=300\r\n");
    EXPECT_EQ(ReadProfileInt("SYSINFO", "max_win", 256, path), 300);

    // A mode without group and other bits differs from what a new file usually gets, so a
    // replacement that did not carry the mode over would be noticed.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(WriteProfileString("check", "check_num", "1", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Written through a link, the file behind it changes and the link stays.
    const std::filesystem::path link = m_dir / "link.ini";
    std::filesystem::create_symlink(path, link);
    ASSERT_TRUE(WriteProfileString("check", "check_samk", "0", link.string()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Read through the real path, and with a default of 1, so that only a 0 that reached the
    // target file passes.
    EXPECT_EQ(ReadProfileInt("check", "check_samk", 1, path), 0);
    std::filesystem::remove(link);

    // A skipped edit is reported, the others are written; a file that cannot be written is reported.
    EXPECT_FALSE(WriteProfileStrings({{"check", "bad=key", "1"}, {"check", "check_num", "0"}}, path));
    // The value was 1 from the write above, so 0 shows that the valid edit was applied although
    // the one before it was skipped and the call returned false.
    EXPECT_EQ(ReadProfileInt("check", "check_num", 1, path), 0);
    EXPECT_FALSE(WriteProfileString("s", "k", "v", (m_dir / "no" / "such" / "folder.ini").string()));
    EXPECT_FALSE(WriteProfileString("s", "k", "v", m_dir.string()));
    // Only SysCfg.ini may be left. The link had to be removed earlier for this count, which also
    // shows that the failed writes left no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 1);
}

TEST(ProfileLimitTest, AFileOverTheConfigurationBoundIsNeitherReadNorReplaced) {
    CTempFolder folder;
    const std::string szPath = folder.Write("big.cfg", "[menuinfo]\nwin_number=12\n");
    EXPECT_EQ(ReadProfileInt("menuinfo", "win_number", -1, szPath), 12);
    // Growing the file keeps its first bytes, so the key that just gave 12 is still there, and the
    // -1 that follows comes from the size alone.
    std::filesystem::resize_file(szPath, kMaxConfigFileBytes + 1);  // sparse
    EXPECT_EQ(ReadProfileInt("menuinfo", "win_number", -1, szPath), -1);
    EXPECT_FALSE(WriteProfileString("menuinfo", "win_number", "3", szPath));
    // A writer that took the refused read for an empty file would have replaced this one with a
    // few bytes; the unchanged size rules that out.
    EXPECT_EQ(std::filesystem::file_size(szPath), kMaxConfigFileBytes + 1);
}

}  // namespace
