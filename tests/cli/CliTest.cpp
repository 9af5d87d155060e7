/*
 * Covers argument handling in two layers and then the info command as a whole. ParseInvocation
 * first takes out the options common to all commands and finds the command word; what remains goes
 * to CCliArgs, which checks it against the options that command declares. The info tests run the
 * built program and look at its exit status and JSON output.
 */
#include "cli/CliArgs.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

TEST(CliArgsTest, GlobalOptionsAreTakenOutBeforeAndAfterTheCommand) {
    struct Case {
        std::vector<std::string> words;
        std::string command, settings, format;
        std::vector<std::string> args;
    };
    // A value may follow as the next word or after "=". Options that are not global, such as
    // --caption-mode, stay in the arguments with their values and order. A "--" ends the search,
    // so the "--settings" behind it remains an ordinary word, and the "--" itself is kept for the
    // next parser.
    const Case cases[] = {
        {{"--settings", "my.ini", "check", "a.cfg"}, "check", "my.ini", "", {"a.cfg"}},
        {{"check", "a.cfg", "--settings", "my.ini"}, "check", "my.ini", "", {"a.cfg"}},
        {{"info", "--format=json", "--caption-mode", "1", "x.cfg"},
         "info",
         "",
         "json",
         {"--caption-mode", "1", "x.cfg"}},
        {{"info", "--", "--settings"}, "info", "", "", {"--", "--settings"}},
    };
    for (const Case& c : cases) {
        CCliInvocation invocation;
        std::string szError;
        ASSERT_TRUE(ParseInvocation(c.words, invocation, szError)) << szError;
        EXPECT_EQ(invocation.szCommand, c.command);
        EXPECT_EQ(invocation.szSettingsPath, c.settings);
        EXPECT_EQ(invocation.szFormat, c.format);
        EXPECT_EQ(invocation.lstArgs, c.args);
    }
    CCliInvocation invocation;
    std::string szError;
    // The option is the last word and has no value, so parsing must fail.
    EXPECT_FALSE(ParseInvocation({"info", "--settings"}, invocation, szError));
}

TEST(CliArgsTest, CommandOptionsAreCheckedAgainstTheirSpecs) {
    CCliArgs args;
    std::string szError;
    // The second member of a spec tells whether the option takes a value. "--yes" takes none, so
    // "f1" after it is a positional, while "o.txt" belongs to "--out".
    ASSERT_TRUE(args.Parse({"--out", "o.txt", "--yes", "f1", "--code-page=1255", "f2"},
                           {{"--out", true}, {"--yes", false}, {"--code-page", true}}, szError));
    EXPECT_EQ(args.Value("--out"), "o.txt");
    EXPECT_EQ(args.Value("--code-page"), "1255");
    EXPECT_TRUE(args.Flag("--yes"));
    EXPECT_EQ(args.Positionals(), (std::vector<std::string>{"f1", "f2"}));
    CCliArgs bad;
    EXPECT_FALSE(bad.Parse({"--nope"}, {{"--out", true}}, szError));
    EXPECT_EQ(szError, "unknown option --nope");
    // The option is declared this time, but the value it requires is absent.
    EXPECT_FALSE(bad.Parse({"--out"}, {{"--out", true}}, szError));
}

class InfoCommandTest : public ::testing::Test {
  protected:
    // Error text is dropped, so szOut can be parsed as JSON. The settings path lies in the test's
    // own folder.
    CCommandOutput Run(const std::string& args) {
        return RunCommand(std::string(TQ_CLI_PATH) + " --settings " +
                          ShellQuote(m_folder.PathOf("SysCfg.ini")) + " " + args + " 2>/dev/null");
    }
    CTempFolder m_folder;
};

TEST_F(InfoCommandTest, JsonDescribesTheLoadedFileInUtf8) {
    std::string path = m_folder.Write("1024x768.cfg", Utf8ToGbk("[preview]\r\nok=button\r\nok_cap1=确定\r\n"
                                                                "ok_x=1\r\nok_y=2\r\nok_w=3\r\nok_h=4\r\n"));
    CCommandOutput result = Run("info " + ShellQuote(path) + " --format json");
    EXPECT_EQ(result.iExitCode, 0);
    EXPECT_NE(result.szOut.find("\"kind\": \"main\""), std::string::npos);
    // The rectangle is given as edges, not as a size: x 1 and width 3 make the right edge 4, y 2
    // and height 4 make the bottom edge 6.
    EXPECT_NE(result.szOut.find("{\"name\": \"ok\", \"type\": \"button\", \"value\": \"确定\", \"line\": 2, "
                                "\"rect\": [1, 2, 4, 6], \"hasRect\": true}"),
              std::string::npos)
        << result.szOut;
    // An independent reader accepts it.
    m_folder.Write("out.json", result.szOut);
    EXPECT_EQ(RunCommand("/usr/bin/python3 -c 'import json,sys; json.load(open(sys.argv[1]))' " +
                         ShellQuote(m_folder.PathOf("out.json")))
                  .iExitCode,
              0);
}

TEST_F(InfoCommandTest, BadInputEndsWithStatus2) {
    std::string illegal = m_folder.Write("bad.cfg", "no preview here\n");
    CCommandOutput result = Run("info " + ShellQuote(illegal) + " --format json");
    // A file that cannot be loaded still produces JSON on stdout, with "loaded" false, so a script
    // can read the outcome as well as the status.
    EXPECT_EQ(result.iExitCode, 2);
    EXPECT_NE(result.szOut.find("\"loaded\": false"), std::string::npos);
    EXPECT_EQ(Run("info " + ShellQuote(m_folder.PathOf("missing.cfg"))).iExitCode, 2);
    EXPECT_EQ(Run("info").iExitCode, 2);
    EXPECT_EQ(Run("info x.cfg --caption-mode 7").iExitCode, 2);
    EXPECT_EQ(Run("no-such-command").iExitCode, 2);
    // This needs no command word and counts as success.
    EXPECT_EQ(Run("--version").iExitCode, 0);
}

}  // namespace
