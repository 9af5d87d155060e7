/*
 * Checks the conversion of right-to-left text from reading order to the order in which it is
 * drawn, mostly on raw CP1255 bytes. The tests climb from a single line, through a text with
 * headers and overlong lines, to files on disk, so a change to ReverseRtlLine shows in the later
 * tests as well. The file tests work in temporary folders and look at the outcome together with
 * what the output file then holds.
 */
#include "tools/ReverseRtl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/CodePage.h"
#include "platform/InputLimits.h"
#include "platform/Path.h"
#include "support/TempFolder.h"

namespace {

// Hebrew letters in CP1255: alef, bet, gimel.
const std::string kAlef = "\xE0", kBet = "\xE1", kGimel = "\xE2";

struct CLineCase {
    // Streamed into the assertion, so a failure names its case instead of showing CP1255 bytes
    // alone.
    const char* szWhat;
    std::string szIn;
    std::string szOut;
};

class ReverseRtlLineTest : public ::testing::TestWithParam<CLineCase> {};

TEST_P(ReverseRtlLineTest, GivesTheLineInVisualOrder) {
    EXPECT_EQ(ReverseRtlLine(GetParam().szIn), GetParam().szOut) << GetParam().szWhat;
}

// Words change places while their letters keep their order, except in Hebrew, where the letters
// turn round too. In the worked example "10" and "%s" are two words, so "10%s" becomes "%s10", yet
// "%d GB" and "0x%x" travel as one piece. A tab splits the line into stretches converted
// separately. Turned brackets would face the wrong way, so they are exchanged for their partners.
// In "GMT-5:ab" the ordinary swap round the colon gives "ab:GMT-5".
INSTANTIATE_TEST_SUITE_P(
    Lines, ReverseRtlLineTest,
    ::testing::Values(
        CLineCase{"empty", "", ""}, CLineCase{"one byte", "a", "a"}, CLineCase{"blanks", "   ", "   "},
        CLineCase{"Hebrew only", kAlef + kBet + kGimel, kGimel + kBet + kAlef},
        CLineCase{"worked example", kAlef + kBet + kGimel + " 10%s", "%s10 " + kGimel + kBet + kAlef},
        CLineCase{"a number's dot joins nothing", "1.5", "5.1"},
        CLineCase{"dotted name and pair stay words", "abc.def.ghi a/b", "a/b abc.def.ghi"},
        CLineCase{"hex specifier", kAlef + " 0x%x", "0x%x " + kAlef},
        CLineCase{"size specifier", kAlef + " %d GB", "%d GB " + kAlef},
        CLineCase{"brackets mirror", kAlef + " (" + kBet + ")", "(" + kBet + ") " + kAlef},
        CLineCase{"a value ending in ] begins with [", kAlef + "]", "[" + kAlef},
        CLineCase{"tabs keep their places", kAlef + kBet + "\t" + kGimel + " x",
                  kBet + kAlef + "\tx " + kGimel},
        CLineCase{"time zone east", "(GMT+08:00) " + kAlef + kBet, kBet + kAlef + " (GMT+08:00)"},
        CLineCase{"time zone west", "(GMT-05:00) " + kAlef, kAlef + " (GMT-05:00)"},
        // Labels at the line's edge: the repair keeps inside the line and loses only the ")"
        // it would have put after the last byte.
        CLineCase{"east label ends the line", "GMT+08:00", "GMT+08:00"},
        CLineCase{"west label ends the line", "GMT-05:00", "GMT-05:00"},
        CLineCase{"west label without its hours is left alone", "GMT-5:ab", "ab:GMT-5"},
        CLineCase{"bare label", "GMT", "GMT"}));

TEST(ReverseRtlTest, NoLengthOrRepairReachesPastTheLine) {
    // Every prefix of a line full of labels, brackets and specifiers, each byte placed at the
    // line's edge once: the result always has exactly the line's length.
    const std::string szLine = "(GMT+08:00) " + kAlef + " (GMT-05:00) [x] %s 0x%x 5 GB %d" + kBet + "GMT-";
    // The bound is inclusive: n = 0 tries the empty line and n = szLine.size() the whole one.
    for (std::size_t n = 0; n <= szLine.size(); ++n) {
        const std::string szPrefix = szLine.substr(0, n);
        EXPECT_EQ(ReverseRtlLine(szPrefix).size(), n) << szPrefix;
        // Suffixes put the cut at the front, so a label can begin halfway, as in "MT+08:00) ...",
        // which no prefix shows.
        EXPECT_EQ(ReverseRtlLine(szLine.substr(szLine.size() - n)).size(), n);
    }
}

TEST(ReverseRtlTest, KeepsHeadersAndAsciiLogLinesAndEndsLinesWithCrLf) {
    // The same ASCII line stands under two headers: below [logdetail] it is kept, below [next] its
    // words swap. The Hebrew line in [logdetail] is still converted, so the section alone does not
    // exempt a line. LF and CR LF both come out as CR LF, and the last line, which has no end,
    // gets none.
    const std::string szIn = "[abc]\n" + kAlef + kBet + "\r\n[logdetail]\nplain ascii\n" + kAlef +
                             " x\n[next]\n" + "plain ascii\n" + kAlef + "]\nlast " + kBet;
    std::vector<int> lstBracketLines;
    EXPECT_EQ(ReverseRtlText(szIn, &lstBracketLines),
              "[abc]\r\n" + kBet + kAlef + "\r\n[logdetail]\r\nplain ascii\r\nx " + kAlef + "\r\n[next]\r\n" +
                  "ascii plain\r\n[" + kAlef + "\r\n" + kBet + " last");
    EXPECT_EQ(lstBracketLines, std::vector<int>{8});
}

TEST(ReverseRtlTest, LongLinesAreConvertedInPiecesOfTheLineBuffer) {
    // Runs through the 27 byte values 0xE0 to 0xFA, so neighbouring bytes differ and a cut at the
    // wrong place changes the result.
    auto hebrew = [](std::size_t n) {
        std::string text(n, ' ');
        for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(0xE0 + i % 27);
        return text;
    };
    // Takes its argument by value, so the input strings stay usable after the call.
    auto reversed = [](std::string text) {
        std::reverse(text.begin(), text.end());
        return text;
    };
    const std::string fits = hebrew(kReverseLinePiece - 1), full = hebrew(kReverseLinePiece),
                      longer = hebrew(1500);
    EXPECT_EQ(ReverseRtlText(fits + "\n"), reversed(fits) + "\r\n");
    // The line end takes the last byte of the buffer: a full piece is followed by an empty one.
    EXPECT_EQ(ReverseRtlText(full + "\n"), reversed(full) + "\r\n");
    // The pieces are reversed one by one and keep their order, so this is not the reversal of the
    // whole line. With a piece of four bytes, "abcdef" would give "dcbafe".
    EXPECT_EQ(ReverseRtlText(longer + "\n"), reversed(longer.substr(0, kReverseLinePiece)) +
                                                 reversed(longer.substr(kReverseLinePiece)) + "\r\n");
    // Without a line end in the input none is added, even when the piece is exactly full.
    EXPECT_EQ(ReverseRtlText(full), reversed(full));
}

TEST(ReverseRtlTest, ConvertsTheHebrewExampleFile) {
    CTempFolder folder;
    const std::string szIn = std::string(TQ_SOURCE_DIR) + "/examples/gui_value2.cfg";
    const std::string szOut = folder.PathOf("gui_value2.cfg");
    const CReverseRtlResult result = ReverseRtlFile(szIn, szOut);
    ASSERT_EQ(result.outcome, EReverseRtlOutcome::Written);
    EXPECT_TRUE(result.lstBracketLines.empty());

    std::string original, converted;
    ASSERT_TRUE(ReadWholeFile(szIn, original));
    ASSERT_TRUE(ReadWholeFile(szOut, converted));
    std::vector<std::string> lstIn, lstOut;
    // Both files are cut at CR LF in the same way. Empty lines are kept, so an index means the
    // same line in both lists; bytes after the last CR LF are left out.
    for (auto [text, lines] : {std::pair{&original, &lstIn}, std::pair{&converted, &lstOut}}) {
        std::size_t pos = 0;
        for (std::size_t end; (end = text->find("\r\n", pos)) != std::string::npos; pos = end + 2)
            lines->push_back(text->substr(pos, end - pos));
    }
    // Stops the test on a mismatch, because the fixed indexes below assume that the lists run in
    // parallel.
    ASSERT_EQ(lstOut.size(), lstIn.size());
    EXPECT_EQ(lstOut[0], "\xFA\xE9\xF8\xE1\xF2");  // the language's own name, reversed
    EXPECT_EQ(lstOut[1], "[preview]");
    // Line 171: (GMT+08:00) and the city's name; the label reads the same after reversal.
    ASSERT_EQ(lstIn[170], "(GMT+08:00) \xE1\xE9\xE9\xE2'\xE9\xF0\xE2");
    EXPECT_EQ(lstOut[170], "\xE2\xF0\xE9'\xE2\xE9\xE9\xE1 (GMT+08:00)");
    // Converting twice gives the first order back wherever no repair moved a byte.
    EXPECT_EQ(ReverseRtlLine(lstOut[2]), lstIn[2]);
}

TEST(ReverseRtlTest, WritesNothingWhenTheInputCannotBeRead) {
    CTempFolder folder;
    // The output already has content, so a file left alone can be told from one emptied by a
    // failed run.
    const std::string szOut = folder.Write("out.cfg", "kept");
    EXPECT_EQ(ReverseRtlFile(folder.PathOf("missing.cfg"), szOut).outcome,
              EReverseRtlOutcome::InputNotOpened);
    EXPECT_EQ(folder.Read("out.cfg"), "kept");
    // The input may be the output: it is read whole before the output is written.
    const std::string szSame = folder.Write("same.cfg", kAlef + kBet + "\n");
    EXPECT_EQ(ReverseRtlFile(szSame, szSame).outcome, EReverseRtlOutcome::Written);
    EXPECT_EQ(folder.Read("same.cfg"), kBet + kAlef + "\r\n");
}

TEST(ReverseRtlTest, ProposesTheOutputNameFromTheFirstLine) {
    // Kept as a string of its own because a hex escape takes in all the hex digits that follow:
    // "\xA9" written directly before "2" would be read as one longer escape.
    const std::string szClose = "\xA3\xA9";  // "）" in GBK
    // The part between the closing bracket and the underscore after it, here "2", goes into the
    // name. Without the bracket, or with the underscore only before it, the plain name is
    // proposed.
    EXPECT_EQ(ProposeReversedFileName("name\xA3\xA8x" + szClose + "2_CP1255"), "gui_value2.cfg");
    EXPECT_EQ(ProposeReversedFileName("no bracket_here"), "gui_value.cfg");
    EXPECT_EQ(ProposeReversedFileName("under_score before" + szClose + "x"), "gui_value.cfg");
}

TEST(ReverseRtlTest, RefusesAnInputOverTheSizeBoundNamingIt) {
    CTempFolder folder;
    const std::string szIn = folder.Write("raw.cfg", kAlef + "\n");
    // One byte over the bound is the smallest size that must be refused.
    std::filesystem::resize_file(szIn, kMaxConfigFileBytes + 1);  // sparse
    const std::string szOut = folder.Write("out.cfg", "kept");
    const CReverseRtlResult result = ReverseRtlFile(szIn, szOut);
    EXPECT_EQ(result.outcome, EReverseRtlOutcome::InputTooLarge);
    EXPECT_EQ(GbkToUtf8(result.szMessage), "文件" + szIn + "过大(" + std::to_string(kMaxConfigFileBytes + 1) +
                                               "字节)，超过上限" + std::to_string(kMaxConfigFileBytes) +
                                               "字节，未读入!");
    EXPECT_EQ(folder.Read("out.cfg"), "kept");
}

}  // namespace
