/*
 * Loads small configuration files into CCfgFile and checks the resulting model: sections,
 * controls, pictures, declared counts, rectangles, and the messages shown on refusal. Load writes
 * a text to disk and returns the object built from it; Section then copies out one window for
 * closer checks. Folder and message recorder belong to the fixture, so they are new for each test
 * and message counts start at zero. Chinese captions are converted to GBK before a load and back
 * to UTF-8 before a comparison. Further tests pin the limits on controls, empty lines, line length
 * and file size.
 */
#include "cfg/CfgFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/CodePage.h"
#include "platform/InputLimits.h"
#include "platform/ProgressState.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

namespace {

// A main file: header area, two windows; Chinese captions in UTF-8 here, GBK on disk.
const char* const kMainFile =
    "[systemfont]\n"
    "font=16\n"
    "[menuinfo]\n"
    "win_number=2\n"
    "[preview]\n"  // line 5
    "controlnumber=0\n"
    "controlnumber=2\n"
    "bmpnumber=1\n"
    "bg_bmp=/home/app/bg.png\n"
    "# a comment\n"  // line 10
    "caption_lang=1\n"
    "ok=button\n"
    "ok_cap0=OK\n"
    "ok_cap1=确定 # note\n"
    "ok_x=10\n"  // line 15
    "ok_y=20\n"
    "ok_w=80\n"
    "ok_h=30\n"
    "title=static\n"
    "title_cap1=\n"  // line 20
    "title_cap1=标题\n"
    "title_cap0=logo.png\n"
    "TITLE_x=5\n"
    "[win_two]\n"
    "hint1=hint\n"  // line 25
    "hint1_cap0=Channel %d\n"
    "hint1_cap1=通道%d\n";

class CfgLoaderTest : public ::testing::Test {
  protected:
    // The default name makes the file a main one whatever it contains, so a test that needs
    // another kind must pass its own name. Two loads with the same name in one test write to the
    // same file.
    CCfgFile Load(const std::string& content, int iMode, const std::string& name = "1024x768.cfg") {
        return CCfgFile(m_folder.Write(name, content), iMode);
    }
    // A failed copy is reported but does not stop the test; the caller then gets a default
    // section. GetSectionCount gives the range of valid indexes, from 0.
    static CSection Section(const CCfgFile& file, int i) {
        CSection section;
        EXPECT_EQ(file.CopySection(i, section), 1);
        return section;
    }

    CTempFolder m_folder;
    // Collects the messages a load raises, so that a test can compare their number, text and icon.
    CMessageRecorder m_messages;
};

TEST_F(CfgLoaderTest, MainFileGivesSectionsControlsPicturesAndTotals) {
    CCfgFile file = Load(WithCrLf(Utf8ToGbk(kMainFile)), kCaptionChinese);
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetFileKind(), kMainConfigFile);
    EXPECT_EQ(file.GetLineCount(), 27);
    EXPECT_EQ(file.GetSectionCount(), 2);
    // Two controls come from "[preview]" and one from "[win_two]". The declared totals below are
    // summed separately: the file declares one picture but holds two.
    EXPECT_EQ(file.GetControlTotal(), 3);
    EXPECT_EQ(file.GetPictureTotal(), 2);
    EXPECT_EQ(file.GetControlNumDefineTotal(), 2);
    EXPECT_EQ(file.GetPictureNumDefineTotal(), 1);

    CSection preview = Section(file, 0);
    EXPECT_EQ(preview.m_szSectionName, "[preview]");
    EXPECT_EQ(preview.m_iLineNum, 5);
    EXPECT_EQ(preview.m_iControlNum, 2);
    EXPECT_EQ(preview.m_iControlNumDefine, 2);  // a 0 does not close the count
    // The English caption ending in ".png" is a picture line, not a caption.
    EXPECT_EQ(preview.m_lstPictures,
              (std::vector<std::string>{"bg_bmp=/home/app/bg.png", "title_cap0=logo.png"}));

    CControl ok;
    ASSERT_EQ(preview.GetControl(0, &ok), 1);
    EXPECT_EQ(ok.m_szCaption, "ok");
    EXPECT_EQ(ok.m_szType, "button");
    EXPECT_EQ(ok.m_szSection, "[preview]");
    EXPECT_EQ(ok.m_iCtrlLineNum, 12);
    EXPECT_EQ(GbkToUtf8(ok.m_szValue), "确定 # note");  // classified cut at "#", stored whole
    // Width and height become edges: right is 10 + 80 = 90 and bottom is 20 + 30 = 50.
    EXPECT_EQ(ok.m_rcRect, (CRect{10, 20, 90, 50}));
    EXPECT_EQ(ok.m_bHasRect, 1);
    // This follows ok_w, the 90 - 10 of the rectangle, and not the length of the caption text.
    EXPECT_EQ(ok.m_iValueLenght, 80);

    CControl title;
    ASSERT_EQ(preview.GetControl(1, &title), 1);
    EXPECT_EQ(GbkToUtf8(title.m_szValue), "标题");  // an empty first caption does not block
    // "TITLE_x" is an attribute line by letter-case-blind classification, but not stored.
    EXPECT_EQ(title.m_rcRect, CRect{});
    EXPECT_EQ(title.m_bHasRect, 0);
    EXPECT_EQ(title.m_iIndex, 1);
}

TEST_F(CfgLoaderTest, DeclaredTotalsWrapAsTheDevicesIntegersDo) {
    // Each count saturates on its own; their sum wraps like the edges do instead of overflowing.
    CCfgFile file = Load(
        "[preview]\ncontrolnumber=2147483647\nbmpnumber=2147483647\n"
        "[two]\ncontrolnumber=16\nbmpnumber=1\n",
        kCaptionChinese);
    ASSERT_TRUE(file.IsLoaded());
    // 2147483647 + 16 is 15 past the smallest int once it wraps. The smallest int is spelled as
    // -2147483647 - 1 because 2147483648 does not fit an int literal.
    EXPECT_EQ(file.GetControlNumDefineTotal(), -2147483647 - 1 + 15);
    EXPECT_EQ(file.GetPictureNumDefineTotal(), -2147483647 - 1);
}

TEST_F(CfgLoaderTest, CaptionModesDifferOnlyInValuesAndKind) {
    std::string content = Utf8ToGbk(kMainFile);
    CCfgFile chinese = Load(content, kCaptionChinese, "lang_named.cfg");
    // The same bytes are written again under the same name, so the two models differ by the
    // caption mode alone.
    CCfgFile english = Load(content, kCaptionEnglish, "lang_named.cfg");
    ASSERT_TRUE(chinese.IsLoaded() && english.IsLoaded());
    EXPECT_EQ(chinese.GetFileKind(), kMainConfigFile);  // it has "[systemfont]"
    EXPECT_EQ(english.GetFileKind(), kMainConfigFile);
    ASSERT_EQ(chinese.GetSectionCount(), english.GetSectionCount());
    CSection a = Section(chinese, 1), b = Section(english, 1);
    EXPECT_EQ(GbkToUtf8(a.GetControlValue(0)), "通道%d");
    EXPECT_EQ(b.GetControlValue(0), "Channel %d");
    CControl ca, cb;
    a.GetControl(0, &ca);
    b.GetControl(0, &cb);
    // With the one expected difference evened out, comparing the whole controls shows that the
    // other compared fields agree in both modes.
    ca.m_szValue = cb.m_szValue;
    EXPECT_EQ(ca, cb);

    // Mode 1 makes any file a main file.
    CCfgFile forced = Load("[preview]\nok=button\nok_cap0=OK\n", kCaptionEnglish, "gui_value3.cfg");
    EXPECT_EQ(forced.GetFileKind(), kMainConfigFile);
    EXPECT_EQ(Section(forced, 0).GetControlValue(0), "OK");
}

TEST_F(CfgLoaderTest, PositionLinesFollowTheirOrderAndFirstValue) {
    struct Case {
        const char* lines;
        CRect rect;
        int bHasRect;
    };
    // Edges are worked out as the lines arrive. In the second row b_w=30 is read while left is
    // still 0, so right becomes 30 and stays there when b_x later sets left to 10; bottom stays 40
    // in the same way. The first value that is not empty wins, so b_x=99 after b_x=10 changes
    // nothing.
    const Case cases[] = {
        {"b_x=10\nb_y=20\nb_w=30\nb_h=40\n", {10, 20, 40, 60}, 1},
        {"b_w=30\nb_x=10\nb_h=40\nb_y=20\n", {10, 20, 30, 40}, 1},  // right from a left still 0
        {"b_x=10\nb_x=99\nb_y=1\nb_w=5\nb_h=5\n", {10, 1, 15, 6}, 1},
        {"b_x=\nb_x=7\nb_y=1\nb_w=5\nb_h=5\n", {7, 1, 12, 6}, 1},  // an empty value is skipped
        {"b_x=10\nb_y=20\nb_w=30\n", {10, 20, 40, 0}, 0},
        {"", {0, 0, 0, 0}, 0},
        {"b_x=2147483647\nb_y=1\nb_w=1\nb_h=1\n", {2147483647, 1, -2147483647 - 1, 2}, 1},  // wraps
    };
    for (const Case& c : cases) {
        CCfgFile file = Load(std::string("[preview]\nb=button\n") + c.lines, kCaptionChinese);
        CControl control;
        ASSERT_EQ(Section(file, 0).GetControl(0, &control), 1) << c.lines;
        EXPECT_EQ(control.m_rcRect, c.rect) << c.lines;
        // The flag needs all four positions. Without b_h the other three values are still stored
        // in the rectangle, but the flag stays 0.
        EXPECT_EQ(control.m_bHasRect, c.bHasRect) << c.lines;
    }
}

TEST_F(CfgLoaderTest, LinesThatOnlyLookLikeAttributesDeclareControls) {
    // "ok_x =10": the key keeps its blank, so it is a new control named "ok_x " of type "10".
    CCfgFile file = Load("[preview]\nok=button\nok_x =10\nstray line\n", kCaptionChinese);
    CSection section = Section(file, 0);
    ASSERT_EQ(section.m_iControlNum, 3);
    EXPECT_EQ(section.GetControlCaption(1), "ok_x ");
    CControl stray;
    section.GetControl(2, &stray);
    // A line without "=" has no key, so the caption is empty and the whole line becomes the type.
    EXPECT_EQ(stray.m_szCaption, "");
    EXPECT_EQ(stray.m_szType, "stray line");
}

TEST_F(CfgLoaderTest, LanguageFileKeepsEveryValueLineWithItsNumber) {
    CCfgFile file = Load(WithCrLf("header\n[preview]\nOK\n\n# comment\n  Cancel  \n[win]\ncontrolnumber=3\n"),
                         kCaptionChinese, "gui_value1.cfg");
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetFileKind(), kLanguageFile);
    CSection preview = Section(file, 0);
    // "OK", the empty line and "  Cancel  " are the three values. An empty line must count,
    // because a value is known by its position alone, without a key.
    ASSERT_EQ(preview.m_iControlNum, 3);
    EXPECT_EQ(preview.GetControlValue(1), "");
    EXPECT_EQ(preview.GetControlValue(2), "  Cancel  ");
    EXPECT_EQ(preview.GetControlLine(2), 6);
    CControl value;
    preview.GetControl(0, &value);
    EXPECT_EQ(value.m_szCaption, "");
    EXPECT_EQ(value.m_szType, "");
    EXPECT_EQ(value.m_bHasRect, 0);
    // In a language file this text is an ordinary value and declares no count, which is why the
    // declared number below is 0.
    EXPECT_EQ(Section(file, 1).GetControlValue(0), "controlnumber=3");
    EXPECT_EQ(Section(file, 1).m_iControlNumDefine, 0);
    EXPECT_EQ(file.GetControlTotal(), 4);
}

TEST_F(CfgLoaderTest, ContentEndsAtARunOf101EmptyLines) {
    // A run of 100 empty lines is still content, so "[second]" is found; one more empty line ends
    // the file for the loader.
    std::string content = "[preview]\na=static\n" + std::string(100, '\n') + "[second]\nb=static\n" +
                          std::string(101, '\n') + "[invisible]\nc=static\n";
    CCfgFile file = Load(content, kCaptionChinese);
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetSectionCount(), 2);
    // Two lines, 100 empty ones and two more give 104. The closing run and what follows it are not
    // counted.
    EXPECT_EQ(file.GetLineCount(), 104);
    EXPECT_EQ(file.GetControlTotal(), 2);
}

TEST_F(CfgLoaderTest, SectionsFollowHeadersEvenWithNotesAfterThem) {
    CCfgFile file = Load("[preview]\n[empty]\n[noted] # note\na=static\n", kCaptionChinese);
    ASSERT_TRUE(file.IsLoaded());
    ASSERT_EQ(file.GetSectionCount(), 3);
    EXPECT_EQ(Section(file, 0).m_iControlNum, 0);
    EXPECT_EQ(Section(file, 1).m_iControlNum, 0);
    // The name is the whole header line, with its note. Code that looks up a window by name has to
    // expect this.
    EXPECT_EQ(Section(file, 2).m_szSectionName, "[noted] # note");
    EXPECT_EQ(Section(file, 2).GetControlCaption(0), "a");

    CCfgFile last = Load("[systemfont]\n[preview]", kCaptionChinese);
    ASSERT_TRUE(last.IsLoaded());
    // "[systemfont]" stands before "[preview]" and so belongs to the header area, not to the
    // windows. The last line also counts without a line end.
    EXPECT_EQ(last.GetSectionCount(), 1);
    EXPECT_EQ(Section(last, 0).m_iControlNum, 0);
}

TEST_F(CfgLoaderTest, FilesWithoutPreviewAreRefusedWithAMessage) {
    // The binary case passes its length of 8, since its first byte is zero and a plain C string
    // would end there. The long line has no "[preview]" either, so this message appears and not
    // the one about line length.
    const std::string cases[] = {
        "[preview] \na=static\n",                            // a trailing blank: not the line
        std::string("\x00\x01\xff\xfe[pre", 8) + "\x89PNG",  // binary
        "", std::string(10 * 1024 * 1024, 'x') + "\n",       // one 10 MB line
    };
    for (const std::string& content : cases) {
        std::size_t nBefore = m_messages.Messages().size();
        CCfgFile file = Load(content, kCaptionChinese);
        EXPECT_FALSE(file.IsLoaded());
        EXPECT_EQ(file.GetSectionCount(), 0);
        // Each refusal adds exactly one message, so after the four cases the total checked at the
        // end is 4.
        ASSERT_EQ(m_messages.Messages().size(), nBefore + 1);
        EXPECT_EQ(m_messages.Messages().back().szText, "配置文件非法!");
        EXPECT_EQ(m_messages.Messages().back().szCaption, "");
        EXPECT_EQ(m_messages.Messages().back().icon, EMessageIcon::Exclamation);
    }
    CCfgFile missing(m_folder.PathOf("missing.cfg"), kCaptionChinese);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(m_messages.Messages().size(), 4u);  // a file that cannot be opened is silent
}

TEST_F(CfgLoaderTest, AWindowKeepsItsFirst400ControlsAndSaysSo) {
    std::string content = "[preview]\n";
    // Every control gets its own caption line, so a caption belonging to a dropped control would
    // show up if it were attached to another one.
    for (int i = 0; i < 500; ++i) {
        content += "c" + std::to_string(i) + "=button\n";
        content += "c" + std::to_string(i) + "_cap1=v" + std::to_string(i) + "\n";
    }
    content += "[next]\nlast=static\nlast_cap1=fine\n";
    CCfgFile file = Load(content, kCaptionChinese);
    ASSERT_TRUE(file.IsLoaded());
    CSection full = Section(file, 0);
    EXPECT_EQ(full.m_iControlNum, 400);
    EXPECT_EQ(full.GetControlValue(399), "v399");
    // Index 400 is one past the last stored control and gives an empty string.
    EXPECT_EQ(full.GetControlValue(400), "");
    EXPECT_EQ(full.m_iControlOverflow, 100);
    EXPECT_EQ(file.GetControlOverflowTotal(), 100);
    EXPECT_EQ(file.GetControlTotal(), 401);
    EXPECT_EQ(Section(file, 1).GetControlValue(0), "fine");  // the extra lines leak nowhere
    // There is one message for the window, not one for each of its 100 dropped controls.
    ASSERT_EQ(m_messages.Messages().size(), 1u);
    EXPECT_EQ(m_messages.Messages()[0].szText, "窗口[preview]的控件超过400个，多出的100个未读入!");
}

TEST_F(CfgLoaderTest, LoadingAdvancesTheProgressCounterPerSection) {
    std::string content = "[preview]\n";
    for (int i = 1; i < 7; ++i) content += "[w" + std::to_string(i) + "]\n";
    // The progress state is reached through a function and outlives a single load, so the counter
    // must start from a known value.
    Progress().Reset();
    Progress().RequestCancel();  // cleared by the load's start
    CCfgFile file = Load(content, kCaptionChinese);
    ASSERT_TRUE(file.IsLoaded());
    int iExpected = 0;
    // The division is done for each section, so remainders are lost seven times: 0 + 7 + 14 + 21 +
    // 28 + 35 + 42 = 147, where dividing the sum once would give 150.
    for (int i = 0; i < 7; ++i) iExpected += i * 50 / 7;
    EXPECT_EQ(Progress().GetCounter(), iExpected);
}

TEST_F(CfgLoaderTest, CrLfAndLfGiveTheSameModel) {
    CCfgFile lf = Load(Utf8ToGbk(kMainFile), kCaptionChinese, "gui.cfg");
    // Both names mark a main file, and they differ so that the second load does not overwrite the
    // first file.
    CCfgFile crlf = Load(WithCrLf(Utf8ToGbk(kMainFile)), kCaptionChinese, "gui_en.cfg");
    ASSERT_EQ(lf.GetSectionCount(), crlf.GetSectionCount());
    for (int i = 0; i < lf.GetSectionCount(); ++i) {
        CSection a = Section(lf, i), b = Section(crlf, i);
        // Stopping on unequal counts keeps the loop below from asking the second section for slots
        // it does not have.
        ASSERT_EQ(a.m_iControlNum, b.m_iControlNum);
        for (int j = 0; j < a.m_iControlNum; ++j) EXPECT_EQ(a.SlotAt(j), b.SlotAt(j));
        EXPECT_EQ(a.m_lstPictures, b.m_lstPictures);
    }
}

TEST_F(CfgLoaderTest, AFileOverTheSizeBoundIsRefusedNamingItsSize) {
    // Sparse, so that nothing of it is written or read: the refusal comes before the read.
    const std::string szPath = m_folder.Write("1024x768.cfg", "[preview]\nok=button\n");
    // The 7 extra bytes make the size in the message differ from the bound, so swapping the two
    // numbers would be noticed.
    std::filesystem::resize_file(szPath, kMaxConfigFileBytes + 7);
    CCfgFile file(szPath, kCaptionChinese);
    EXPECT_FALSE(file.IsLoaded());
    EXPECT_EQ(file.GetSectionCount(), 0);
    ASSERT_EQ(m_messages.Messages().size(), 1u);
    EXPECT_EQ(m_messages.Messages().back().szText,
              "文件" + szPath + "过大(" + std::to_string(kMaxConfigFileBytes + 7) + "字节)，超过上限" +
                  std::to_string(kMaxConfigFileBytes) + "字节，未读入!");
    // The icon sets this refusal apart from that of a file without "[preview]", which uses
    // Exclamation.
    EXPECT_EQ(m_messages.Messages().back().icon, EMessageIcon::Stop);
}

TEST_F(CfgLoaderTest, ALineOverTheLengthBoundIsRefusedNamingItsNumber) {
    struct CCase {
        const char* szWhat;
        std::string szContent;
        int iLongLine;  // 0: loads
        std::size_t nLength;
    };
    // "ok_cap1=" is 8 bytes long, so the cases cut 8 bytes from the filler and the complete line
    // has exactly the wanted length.
    const std::string szAtBound(kMaxConfigLineBytes, 'v');
    const std::string szOver(kMaxConfigLineBytes + 1, 'v');
    // The second case ends in CR LF and still reports szOver.size(), so the line end is not part
    // of the length. In the third, "=button" adds 7 bytes.
    const CCase cases[] = {
        {"a caption just at the bound", "[preview]\nok=button\nok_cap1=" + szAtBound.substr(8) + "\n", 0, 0},
        {"a caption one byte over", "[preview]\nok=button\nok_cap1=" + szOver.substr(8) + "\r\n", 3,
         szOver.size()},
        {"a name over, in the second window", "[preview]\nok=button\n[two]\n" + szOver + "=button\n", 4,
         szOver.size() + 7},
        {"the last line, without a line end", "[preview]\nok=button\n" + szOver, 3, szOver.size()},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        const std::size_t nBefore = m_messages.Messages().size();
        CCfgFile file = Load(c.szContent, kCaptionChinese);
        EXPECT_EQ(file.IsLoaded(), c.iLongLine == 0);
        if (c.iLongLine == 0) {
            EXPECT_EQ(m_messages.Messages().size(), nBefore);
            EXPECT_EQ(Section(file, 0).m_iControlNum, 1);
            continue;
        }
        // One long line refuses the whole file: even when it is in the second window, the first is
        // not kept.
        EXPECT_EQ(file.GetSectionCount(), 0);
        ASSERT_EQ(m_messages.Messages().size(), nBefore + 1);
        EXPECT_EQ(m_messages.Messages().back().szText,
                  "文件" + m_folder.PathOf("1024x768.cfg") + "的第" + std::to_string(c.iLongLine) +
                      "行过长(" + std::to_string(c.nLength) + "字节)，超过上限" +
                      std::to_string(kMaxConfigLineBytes) + "字节，未读入!");
    }
}

}  // namespace
