/*
 * Exercises path splitting, whole-file reads, atomic writes and a progress counter, with real
 * files in scratch folders. A write is judged by its result, by the bytes and mode left on disk,
 * and by the last-error state, which has to be read before another write changes it. Temporary
 * files left behind are found by counting the entries of the folder.
 */
#include "platform/InputLimits.h"
#include "platform/Path.h"
#include "platform/ProgressState.h"
#include "platform/WriteError.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

#include "support/TempFolder.h"

namespace {

// Both kinds of slash separate, and whichever comes last decides: "dir\\sub/x.cfg" splits at the
// '/', leaving "dir\\sub". A file directly under the root keeps "/" as its folder, since ""
// already stands for a path without any separator.
TEST(PathTest, FileNameAndFolderSplitAtTheLastSeparator) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
    };
    const Case cases[] = {
        {"/a/b/1024x768.cfg", "1024x768.cfg", "/a/b"},
        {"C:\\gui\\gui.cfg", "gui.cfg", "C:\\gui"},
        {"dir\\sub/x.cfg", "x.cfg", "dir\\sub"},
        {"plain.cfg", "plain.cfg", ""},
        {"/top.cfg", "top.cfg", "/"},
        {"/a/b/", "", "/a/b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    }
}

TEST(PathTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    auto dir = std::filesystem::temp_directory_path() / "tq_path_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string file = (dir / "f.txt").string();

    ASSERT_TRUE(WriteFileAtomically(file, "first version, longer"));
    // Shorter than the first text, so bytes left over from it would show. The explicit length of 9
    // (5 + NUL + 3) is needed because a string built from the bare literal would end at the NUL.
    ASSERT_TRUE(WriteFileAtomically(file, std::string("short\0bin", 9)));
    std::string content;
    ASSERT_TRUE(ReadWholeFile(file, content));
    EXPECT_EQ(content, std::string("short\0bin", 9));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);

    // A folder that does not exist: failure, nothing created.
    EXPECT_FALSE(WriteFileAtomically((dir / "missing" / "f.txt").string(), "x"));
    EXPECT_FALSE(ReadWholeFile((dir / "nothing.txt").string(), content));
    // On Linux a folder can be opened for reading and fails only at the read, so a successful open
    // is not enough to report success.
    EXPECT_FALSE(ReadWholeFile(dir.string(), content));
    std::filesystem::remove_all(dir);
}

// Gives the permission bits together with setuid, setgid and sticky, or -1 when stat fails; -1
// equals no mode, so a vanished file fails the comparison.
int ModeOf(const std::string& szPath) {
    struct stat st {};
    return ::stat(szPath.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Whether a file may be replaced is read from its mode alone: root, for whom access(2) always
// says yes, is refused a file kept read-only too. Any write bit makes it replaceable, and the
// new file keeps the old one's mode.
TEST(PathTest, AtomicWriteRefusesAFileWithoutWriteBitsAndKeepsTheModeOfOthers) {
    CTempFolder folder;
    const std::string file = folder.Write("f.cfg", "original");
    // 0464 and 0446 are the telling rows: the owner has no write bit, but 0464 & 0222 is 0020 and
    // 0446 & 0222 is 0002, so both files are replaced.
    const struct {
        int iMode;
        bool bReplaced;
    } cases[] = {{0444, false}, {0400, false}, {0000, false}, {0600, true}, {0464, true}, {0446, true}};
    for (const auto& c : cases) {
        // The trace prints the mode in decimal: 0464 appears as 308.
        SCOPED_TRACE(c.iMode);
        // An accepted round leaves "new" behind, so the content is set again; the 0644 at the end
        // of each round makes the file writable for this.
        folder.Write("f.cfg", "original");
        ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.iMode)), 0);
        EXPECT_EQ(WriteFileAtomically(file, "new"), c.bReplaced);
        EXPECT_EQ(folder.Read("f.cfg"), c.bReplaced ? "new" : "original");
        EXPECT_EQ(ModeOf(file), c.iMode);
        EXPECT_EQ(LastWriteError(), c.bReplaced ? EWriteError::None : EWriteError::ReadOnlyFile);
        if (!c.bReplaced) {
            EXPECT_EQ(LastWriteErrorText(), "read-only file");
        }
        ::chmod(file.c_str(), 0644);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    }
}

TEST(PathTest, FailedWriteNamesItsCauseInTheSystemsWordsWhenNoneOfOurOwnFits) {
    CTempFolder folder;
    EXPECT_FALSE(WriteFileAtomically(folder.PathOf("missing/f.txt"), "x"));
    EXPECT_EQ(LastWriteError(), EWriteError::Other);
    EXPECT_EQ(LastWriteErrorText(), std::strerror(ENOENT));
    EXPECT_EQ(LastWriteErrorRemark(), "");
}

TEST(ProgressStateTest, SharesDivideByWorkerCountAndZeroWorkersShowNothing) {
    CProgressState state;
    // Without a worker count there is nothing to divide by, and -1 lies outside the range of
    // percentages. With three workers, 3 * 100 / 3 gives 100.
    EXPECT_EQ(state.GetPercent(), -1);
    state.SetWorkerCount(3);
    for (int i = 0; i < 3; ++i) state.AddShare(100);
    EXPECT_EQ(state.GetPercent(), 100);
    state.RequestCancel();
    state.Reset();
    EXPECT_FALSE(state.IsCancelRequested());
    EXPECT_EQ(state.GetCounter(), 0);
}

TEST(PathTest, BoundedReadRefusesAFileOverTheBoundBeforeReadingIt) {
    CTempFolder folder;
    const std::string szSmall = folder.Write("small.cfg", "12345");
    // Sparse: the size is there without the bytes, so only a refusal before reading is quick.
    const std::string szHuge = folder.PathOf("huge.cfg");
    std::ofstream(szHuge).close();
    std::filesystem::resize_file(szHuge, kMaxConfigFileBytes + 1);
    struct CCase {
        const char* szWhat;
        std::string szPath;
        std::uint64_t nBound;
        EReadResult result;
        std::uint64_t nSize;
        std::string szContent;
    };
    const CCase cases[] = {
        {"exactly the bound", szSmall, 5, EReadResult::Ok, 5, "12345"},
        {"one byte over", szSmall, 4, EReadResult::TooLarge, 5, ""},
        {"far over, sparse", szHuge, kMaxConfigFileBytes, EReadResult::TooLarge, kMaxConfigFileBytes + 1, ""},
        {"missing", folder.PathOf("missing.cfg"), 100, EReadResult::Failed, 0, ""},
        {"a folder", folder.Path(), 100, EReadResult::Failed, 0, ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Both outputs start with wrong values, so a call that leaves them alone is noticed. A
        // refusal must empty the content yet still report the real size: 5 bytes against a bound
        // of 4 gives TooLarge, "" and 5.
        std::string content = "stale";
        std::uint64_t nSize = 99;
        EXPECT_EQ(ReadWholeFileWithin(c.szPath, c.nBound, content, nSize), c.result);
        EXPECT_EQ(content, c.szContent);
        if (c.result != EReadResult::Failed) {
            EXPECT_EQ(nSize, c.nSize);
        }
    }
}

}  // namespace
