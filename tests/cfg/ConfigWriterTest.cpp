/*
 * Rewrites configuration files and compares the result byte by byte or by loading it again. Main
 * files are written from two models of the same file, one per caption language, while language
 * files need one. The tests cover the normalised layout, a round trip after an edit, the return
 * codes, and what is left on disk after success or failure. Most of them go through
 * RewriteInPlace; those that edit a model or provoke a failure call WriteConfigFile themselves.
 * The last tests rewrite copies of the example files and expect a second rewrite to change
 * nothing.
 */
#include "cfg/ConfigWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <tuple>

#include "cfg/CfgFile.h"
#include "platform/CodePage.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

namespace {

// Texts below are UTF-8 with "\n"; files on disk are GBK with CR LF unless a case says LF.
std::string OnDisk(std::string_view utf8) {
    // The line ends are added after the conversion, as in the loader tests, so the result is the
    // exact byte sequence of a file.
    return WithCrLf(Utf8ToGbk(utf8));
}

const char* const kHeader =
    "# device GUI\n"
    "[systemfont]\n"
    "font=16 # size\n"
    "\n"
    "; colours\n"
    "[menuinfo]\n"
    "win_number=2\n";

std::vector<CSection> SectionsOf(const CCfgFile& file) {
    std::vector<CSection> sections(file.GetSectionCount());
    for (int i = 0; i < file.GetSectionCount(); ++i) file.CopySection(i, sections[i]);
    return sections;
}

// What of a control's rectangle the written layout carries, by the type's class.
std::tuple<int, int, int, int> KeptGeometry(const CControl& c) {
    // Both sides of a comparison pass through here, so losses the layout intends do not count as
    // differences. A type such as "hint_q" also counts as a hint, by its beginning.
    if (c.m_szType.starts_with("hint")) return {0, 0, 0, 0};
    // An item at x=50 with width -20 has edges 50 and 30 before writing, and 0 and -20 after. Only
    // the width -20 survives, and it is not clamped.
    if (c.m_szType == "item") return {0, 0, c.m_rcRect.Width(), 0};
    // For other types a negative size is written as 0, so the original must be clamped too before
    // it can equal the copy read back.
    return {c.m_rcRect.left, c.m_rcRect.top, std::max(c.m_rcRect.Width(), 0),
            std::max(c.m_rcRect.Height(), 0)};
}

// The windows, controls, values and pictures of `before` as `after` must hold them once written.
void ExpectSameWindows(const CCfgFile& before, const CCfgFile& after) {
    const std::vector<CSection> a = SectionsOf(before), b = SectionsOf(after);
    // The loop indexes both lists with the same i, so unequal sizes must end the helper here. This
    // returns from the helper only; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].m_szSectionName);
        EXPECT_EQ(a[i].m_szSectionName, b[i].m_szSectionName);
        EXPECT_EQ(a[i].m_lstPictures, b[i].m_lstPictures);
        ASSERT_EQ(a[i].m_iControlNum, b[i].m_iControlNum);
        for (int j = 0; j < a[i].m_iControlNum; ++j) {
            const CControl& x = a[i].SlotAt(j);
            const CControl& y = b[i].SlotAt(j);
            EXPECT_EQ(x.m_szCaption, y.m_szCaption) << "control " << j;
            EXPECT_EQ(x.m_szType, y.m_szType) << x.m_szCaption;
            EXPECT_EQ(x.m_szValue, y.m_szValue) << x.m_szCaption;
            // Language files hold plain values without positions, so there is no geometry to
            // compare.
            if (before.IsMainFile()) {
                EXPECT_EQ(KeptGeometry(x), KeptGeometry(y)) << x.m_szCaption;
            }
        }
    }
}

class ConfigWriterTest : public ::testing::Test {
  protected:
    // Loads the file as the writer's callers do and writes it back in place.
    int RewriteInPlace(const std::string& szPath) {
        CCfgFile file(szPath, kCaptionChinese);
        // A language file has one text per value, so no second model is needed. A main file
        // carries both captions of a control, and each load keeps just one of them.
        if (!file.IsMainFile()) return WriteConfigFile(file, nullptr, szPath);
        CCfgFile reference(szPath, kCaptionEnglish);
        return WriteConfigFile(file, &reference, szPath);
    }

    CTempFolder m_folder;
    CMessageRecorder m_messages;
};

// ---- the normalised layout --------------------------------------------------------------

struct CLayoutCase {
    const char* name;
    const char* windows;   // everything from the "[preview]" line on
    const char* expected;  // the same part as written
    // True writes the input with bare LF. The expected output has CR LF in either case.
    bool bLfOnly = false;
};
// GoogleTest finds this function by the argument's type and prints the row's name with a failing
// test, not its raw content.
void PrintTo(const CLayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Besides what the row names say, the expected texts fix an order: count, controls, then pictures,
// even where the pictures came first. The English caption precedes the Chinese one although the
// hint_q row has them reversed. "[preview]" is followed by two empty lines, later headers by one.
// In the second row the declared 5 and 3 become the real 1 and 2.
const CLayoutCase kMainLayoutCases[] = {
    {"CommentsAndCaptionLanguageAreDropped",
     "[preview]\ncaption_lang=2\n# note\n// note\nok=button\n; note\nok_cap0=OK\nok_cap1=确定\n"
     "ok_x=1\nok_y=2\nok_w=30\nok_h=40\n",
     "[preview]\n\n\ncontrolnumber=1\n\nok=button\nok_cap0=OK\nok_cap1=确定\n"
     "ok_x=1\nok_y=2\nok_w=30\nok_h=40\n\nbmpnumber=0\n\n"},
    {"CountsAreTheActualOnes",
     "[preview]\ncontrolnumber=5\nbmpnumber=3\nbg_bmp=/home/app/bg.png\nlogo=/home/app/logo.jpg\n"
     "tip=hint\ntip_cap0=Tip\ntip_cap1=提示\n",
     "[preview]\n\n\ncontrolnumber=1\n\ntip=hint\ntip_cap0=Tip\ntip_cap1=提示\n\n"
     "bmpnumber=2\nbg_bmp=/home/app/bg.png\nlogo=/home/app/logo.jpg\n\n"},
    {"ButtonWithoutPositionGetsZeros", "[preview]\nok=button\nok_cap0=OK\nok_cap1=确定\n",
     "[preview]\n\n\ncontrolnumber=1\n\nok=button\nok_cap0=OK\nok_cap1=确定\n"
     "ok_x=0\nok_y=0\nok_w=0\nok_h=0\n\nbmpnumber=0\n\n"},
    {"ItemKeepsANegativeWidth", "[preview]\nrow=item\nrow_cap0=Row\nrow_cap1=行\nrow_x=50\nrow_w=-20\n",
     "[preview]\n\n\ncontrolnumber=1\n\nrow=item\nrow_cap0=Row\nrow_cap1=行\nrow_w=-20\n\nbmpnumber=0\n\n"},
    {"OtherTypesClampWidthAndHeightToZero",
     "[preview]\nt=static\nt_cap0=T\nt_cap1=标\nt_x=-5\nt_y=7\nt_w=-3\nt_h=0\n",
     "[preview]\n\n\ncontrolnumber=1\n\nt=static\nt_cap0=T\nt_cap1=标\nt_x=-5\nt_y=7\nt_w=0\nt_h=0\n\n"
     "bmpnumber=0\n\n"},
    {"HintCarriesNoPosition", "[preview]\nh=hint_q\nh_cap1=问\nh_cap0=Ask %d\nh_x=1\nh_y=2\nh_w=3\nh_h=4\n",
     "[preview]\n\n\ncontrolnumber=1\n\nh=hint_q\nh_cap0=Ask %d\nh_cap1=问\n\nbmpnumber=0\n\n"},
    {"LaterWindowsStartWithTheirHeader",
     "[preview]\n[login]\nname=static\nname_cap0=Name\nname_cap1=名称\n"
     "name_x=1\nname_y=2\nname_w=3\nname_h=4\n[empty]\n",
     "[preview]\n\n\ncontrolnumber=0\n\nbmpnumber=0\n\n"
     "[login]\n\ncontrolnumber=1\n\nname=static\nname_cap0=Name\nname_cap1=名称\n"
     "name_x=1\nname_y=2\nname_w=3\nname_h=4\n\nbmpnumber=0\n\n"
     "[empty]\n\ncontrolnumber=0\n\nbmpnumber=0\n\n"},
    {"LfOnlyFileIsWrittenWithCrLf", "[preview]\ntip=hint\ntip_cap0=Tip\ntip_cap1=提示\n",
     "[preview]\n\n\ncontrolnumber=1\n\ntip=hint\ntip_cap0=Tip\ntip_cap1=提示\n\nbmpnumber=0\n\n", true},
};

class MainLayoutTest : public ConfigWriterTest, public ::testing::WithParamInterface<CLayoutCase> {};

// The header area is copied with its comments and is not brought up to date: win_number=2 stays
// even in the row that writes three windows.
TEST_P(MainLayoutTest, HeaderAreaVerbatimThenWindowsFromTheModel) {
    const CLayoutCase& c = GetParam();
    const std::string input = std::string(kHeader) + c.windows;
    const std::string path = m_folder.Write("1024x768.cfg", c.bLfOnly ? Utf8ToGbk(input) : OnDisk(input));
    ASSERT_EQ(RewriteInPlace(path), kWriteOk);
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), OnDisk(std::string(kHeader) + c.expected));
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which the row names have to respect.
INSTANTIATE_TEST_SUITE_P(Cases, MainLayoutTest, ::testing::ValuesIn(kMainLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty line after "[preview]" is a value and stays, while comments go. Where line one is
// itself "[preview]", copying line one and then writing the window must not give the header twice.
const CLayoutCase kLanguageLayoutCases[] = {
    {"KeepsLineOneAndDropsTheRestBeforePreviewAndComments",
     "Русский\n# translated by\n\n[preview]\n# note\nДа\n\ncontrolnumber=3\n[login]\n// note\nИмя\n",
     "Русский\n[preview]\nДа\n\ncontrolnumber=3\n[login]\nИмя\n"},
    {"PreviewOnLineOneIsWrittenOnce", "[preview]\nДа\n[login]\n", "[preview]\nДа\n[login]\n"},
};

class LanguageLayoutTest : public ConfigWriterTest, public ::testing::WithParamInterface<CLayoutCase> {};

TEST_P(LanguageLayoutTest, LineOneThenWindowsAndValues) {
    const CLayoutCase& c = GetParam();
    // A language file's bytes are its own code page's; the writer copies them unchanged.
    const std::string bytes = Utf8ToCodePage(28595, c.windows).szBytes;
    const std::string path = m_folder.Write("gui_value1.cfg", WithCrLf(bytes));
    ASSERT_EQ(RewriteInPlace(path), kWriteOk);
    EXPECT_EQ(m_folder.Read("gui_value1.cfg"), WithCrLf(Utf8ToCodePage(28595, c.expected).szBytes));
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageLayoutTest, ::testing::ValuesIn(kLanguageLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- round trip after an edit -------------------------------------------------------------

TEST_F(ConfigWriterTest, EditedWindowIsWrittenAndReadsBackTheSame) {
    const std::string path = m_folder.Write(
        "720x576.cfg",
        OnDisk(std::string(kHeader) +
               "[preview]\ncontrolnumber=2\nbg_bmp=/home/app/bg.png\n"
               "a=static\na_cap0=A\na_cap1=甲\na_x=1\na_y=2\na_w=3\na_h=4\n"
               "b=hint\nb_cap0=B %s\nb_cap1=乙 %s\n[next]\nrow=item\nrow_cap0=Row\nrow_cap1=行\nrow_w=9\n"));
    CCfgFile file(path, kCaptionChinese);
    CCfgFile reference(path, kCaptionEnglish);
    ASSERT_TRUE(file.IsLoaded() && reference.IsLoaded());

    // Delete control "a" and append two, in both copies, as the editing tools do; the
    // declared count is left stale on purpose.
    auto edit = [](CCfgFile& f, const std::string& szC, const std::string& szD) {
        // CopySection fills a separate object, so the edit has no effect on the file's model until
        // ReplaceSection puts it back.
        CSection window;
        f.CopySection(0, window);
        CControl controls[3];
        // Control 1, "b", moves to slot 0, which is how "a" gets deleted.
        window.GetControl(1, &controls[0]);
        auto make = [](const char* szName, const std::string& szValue, const char* szType, CRect rc) {
            CControl c;
            c.m_szCaption = szName;
            c.m_szValue = szValue;
            c.m_szType = szType;
            c.m_rcRect = rc;
            return c;
        };
        // The rectangle holds edges, not sizes: 10, 20, 110, 50 means 100 wide and 30 high.
        controls[1] = make("c", szC, "button", {10, 20, 110, 50});
        controls[2] = make("d", szD, "item", {0, 0, 64, 0});
        window.SetControls(controls, 3);
        // The test sets the number of controls itself along with the array, and leaves the
        // declared count at 2.
        window.m_iControlNum = 3;
        f.ReplaceSection(0, window);
    };
    // Both models get the same controls in the same order and differ in the captions alone, so
    // that slot j means the same control in each when they are written together.
    edit(file, Utf8ToGbk("丙"), Utf8ToGbk("丁"));
    edit(reference, "C", "D");

    ASSERT_EQ(WriteConfigFile(file, &reference, path), kWriteOk);
    CCfgFile rereadFile(path, kCaptionChinese);
    CCfgFile rereadReference(path, kCaptionEnglish);
    ExpectSameWindows(file, rereadFile);
    ExpectSameWindows(reference, rereadReference);
    CSection window;
    rereadFile.CopySection(0, window);
    // The writer counts the real controls, so the stale 2 has become 3 in the file.
    EXPECT_EQ(window.m_iControlNumDefine, 3);

    // A declaration is followed by its English and then its Chinese caption line.
    std::vector<std::string> lines;
    const std::string text = GbkToUtf8(m_folder.Read("720x576.cfg"));
    // Each piece ends at a CR LF, and e + 2 steps over those two bytes. Text after the last line
    // end would not be collected.
    for (std::size_t b = 0, e; (e = text.find("\r\n", b)) != std::string::npos; b = e + 2)
        lines.push_back(text.substr(b, e - b));
    // Line numbers start at 1 and the vector at 0, so index iDeclaration - 1 is the declaration
    // itself and iDeclaration is the line after it.
    const int iDeclaration = window.GetControlLine(1);
    ASSERT_GE(iDeclaration, 1);
    ASSERT_LT(iDeclaration + 1, static_cast<int>(lines.size()));
    EXPECT_EQ(lines[iDeclaration - 1], "c=button");
    EXPECT_EQ(lines[iDeclaration], "c_cap0=C");
    EXPECT_EQ(lines[iDeclaration + 1], "c_cap1=丙");
}

// ---- failures leave the original on disk ------------------------------------------------------

TEST_F(ConfigWriterTest, NothingToWriteTouchesNoFile) {
    const std::string content = OnDisk(std::string(kHeader) + "[preview]\nok=button\n");
    const std::string main = m_folder.Write("1024x768.cfg", content);
    const std::string broken = m_folder.Write("720x576.cfg", OnDisk("no windows\n"));
    std::string crowded = std::string(kHeader) + "[preview]\n";
    // One control more than a window can hold is enough: the loaded model lacks it, and writing
    // that model would delete it from the file.
    for (int i = 0; i < 401; ++i) crowded += "c" + std::to_string(i) + "=hint\n";
    const std::string full = m_folder.Write("gui.cfg", OnDisk(crowded));
    CCfgFile loaded(main, kCaptionChinese);
    CCfgFile overfull(full, kCaptionChinese);
    CCfgFile overfullReference(full, kCaptionEnglish);
    CCfgFile notLoaded(broken, kCaptionChinese);
    CCfgFile notLoadedReference(broken, kCaptionEnglish);

    struct Case {
        const char* what;
        const CCfgFile& file;
        const CCfgFile* pReference;
    };
    // Each row breaks one precondition of the writer. All rows aim at the same good file, so a
    // write that happened anyway would show in its bytes.
    const Case cases[] = {
        {"file not loaded", notLoaded, &loaded},
        {"main file without reference", loaded, nullptr},
        {"reference not loaded", loaded, &notLoadedReference},
        {"a window beyond 400 controls", overfull, &overfullReference},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WriteConfigFile(c.file, c.pReference, main), kWriteNothing);
        EXPECT_EQ(m_folder.Read("1024x768.cfg"), content);
        // The list of names shows that the refusal comes before a backup or temporary file is
        // created.
        EXPECT_EQ(m_folder.Names(), (std::vector<std::string>{"1024x768.cfg", "720x576.cfg", "gui.cfg"}));
    }
}

TEST_F(ConfigWriterTest, SuccessLeavesNoBackupOrTemporaryFile) {
    const std::string path = m_folder.Write("1024x768.cfg", OnDisk(std::string(kHeader) + "[preview]\n"));
    ASSERT_EQ(RewriteInPlace(path), kWriteOk);
    // A failed write leaves its backup behind, as the next test shows, so a successful one has to
    // clean up after itself.
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"1024x768.cfg"});
}

TEST_F(ConfigWriterTest, UnwritableOutputKeepsOriginalAndBackup) {
    // The window is empty but declares 9 controls. A rewrite would turn that into 0, so unchanged
    // bytes prove that the file was not rewritten.
    const std::string content = OnDisk(std::string(kHeader) + "[preview]\ncontrolnumber=9\n");
    const std::string path = m_folder.Write("1024x768.cfg", content);
    CCfgFile file(path, kCaptionChinese);
    CCfgFile reference(path, kCaptionEnglish);
    // Permissions do not stop root, a missing folder stops everyone.
    EXPECT_EQ(WriteConfigFile(file, &reference, m_folder.PathOf("missing/1024x768.cfg")), kWriteOpenFailed);
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), content);
    // The backup is made before the output is opened, and it lies beside the loaded file, not in
    // the folder of the output path.
    EXPECT_EQ(m_folder.Read("1024x768BAK.cfg"), content);
}

TEST_F(ConfigWriterTest, BackupThatCannotBeMadeLeavesTheFileUntouched) {
    const std::string content = OnDisk(std::string(kHeader) + "[preview]\ncontrolnumber=9\n");
    const std::string path = m_folder.Write("1024x768.cfg", content);
    std::filesystem::create_directory(m_folder.PathOf("1024x768BAK.cfg"));  // nothing can replace it
    // A failed backup gives the same code as an output that cannot be opened, so callers cannot
    // tell the two apart by it.
    EXPECT_EQ(RewriteInPlace(path), kWriteOpenFailed);
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), content);
}

TEST_F(ConfigWriterTest, FileThatLostItsPreviewLineSinceLoadingIsLeftAsItIs) {
    const std::string path = m_folder.Write("1024x768.cfg", OnDisk(std::string(kHeader) + "[preview]\n"));
    CCfgFile file(path, kCaptionChinese);
    CCfgFile reference(path, kCaptionEnglish);
    const std::string changed = OnDisk("edited elsewhere\n");
    m_folder.Write("1024x768.cfg", changed);
    // Both models still hold "[preview]" from before the change, so this failure comes from
    // looking at the file on disk again at write time.
    EXPECT_EQ(WriteConfigFile(file, &reference, path), kWriteOpenFailed);
    EXPECT_EQ(m_folder.Read("1024x768.cfg"), changed);
    // Here no backup stays behind, unlike after an output that cannot be opened.
    EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"1024x768.cfg"});
}

TEST(BackupPathTest, MarkGoesBeforeTheLastFourCharactersOfTheName) {
    // "1024x768.cfg" has 12 characters, so the mark goes after the eighth. A name of four
    // characters or fewer gets it in front, and both kinds of slash end the folder part. The name
    // 配置文件 is four characters but twelve UTF-8 bytes; counting bytes would put the mark inside the
    // name.
    const std::pair<const char*, const char*> cases[] = {
        {"1024x768.cfg", "1024x768BAK.cfg"},
        {"/data/gui/gui_value1.cfg", "/data/gui/gui_value1BAK.cfg"},
        {"C:\\gui\\720x576.cfg", "C:\\gui\\720x576BAK.cfg"},
        {"/data/gui/abcd", "/data/gui/BAKabcd"},
        {"/data/gui/ab", "/data/gui/BAKab"},  // never reaches into the folder part
        {"ab", "BAKab"},
        {"/data/配置文件", "/data/BAK配置文件"},  // characters, not bytes
        {"/data/新配置.cfg", "/data/新配置BAK.cfg"},
    };
    for (const auto& [path, backup] : cases) EXPECT_EQ(BackupPathOf(path), backup) << path;
}

// ---- the example GUI version --------------------------------------------------------------

class ExampleRewriteTest : public ConfigWriterTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExampleRewriteTest, KeepsHeaderWindowsControlsAndPictures) {
    const std::string name = GetParam();
    const std::string original = std::string(TQ_SOURCE_DIR) + "/examples/" + name;
    // The rewrite works in place, so it is given a copy and the example in the source tree stays
    // as it is.
    std::filesystem::copy_file(original, m_folder.PathOf(name));
    const std::string path = m_folder.PathOf(name);
    CCfgFile before(path, kCaptionChinese);
    CCfgFile beforeReference(path, kCaptionEnglish);
    ASSERT_TRUE(before.IsLoaded());

    ASSERT_EQ(RewriteInPlace(path), kWriteOk);
    const std::string written = m_folder.Read(name);
    ExpectSameWindows(before, CCfgFile(path, kCaptionChinese));
    // Loading in English mode treats any file as a main file, so for a language file this second
    // model would not describe its real content.
    if (before.IsMainFile()) ExpectSameWindows(beforeReference, CCfgFile(path, kCaptionEnglish));

    // Everything up to the "[preview]" line is the original's, byte for byte.
    std::string bytes;
    {
        // Binary mode keeps each CR LF as two bytes, which the byte offsets below depend on.
        std::ifstream in(original, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The searched text is 13 bytes long, 2 + 9 + 2, so the header part ends just after the
    // "[preview]" line. In a language file only line one is kept, hence the 2 for its CR LF.
    const std::size_t nHeader =
        before.IsMainFile() ? bytes.find("\r\n[preview]\r\n") + 13 : bytes.find("\r\n") + 2;
    EXPECT_EQ(written.substr(0, nHeader), bytes.substr(0, nHeader));

    // The normalised layout is a fixed point: a second rewrite changes nothing.
    ASSERT_EQ(RewriteInPlace(path), kWriteOk);
    EXPECT_EQ(m_folder.Read(name), written);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRewriteTest,
                         ::testing::Values("1024x768.cfg", "720x576.cfg", "gui_value1.cfg", "gui_value2.cfg"),
                         [](const auto& info) {
                             // The dot is not allowed in a test name, so "1024x768.cfg" becomes
                             // "1024x768_cfg".
                             std::string s = info.param;
                             std::replace_if(
                                 s.begin(), s.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return s;
                         });

}  // namespace
