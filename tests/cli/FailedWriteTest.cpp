// Every kind of file the tool replaces, made to fail part-way in each way users meet: the
// original keeps its bytes, nothing is left beside it, and the user is told why.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "platform/WriteError.h"
#include "support/FailingWrites.h"
#include "support/RunCommand.h"
#include "support/TempFolder.h"

namespace {

const std::string kExamples = std::string(TQ_SOURCE_DIR) + "/examples/";

// Small enough that every new file below passes it, large enough for every original and backup.
constexpr rlim_t kSizeLimit = 1024;

enum class EFailure { DiskFull, FolderNotWritable, ReadOnlyFile };

struct CFailureCase {
    const char* szName;
    EFailure failure;
    const char* szEnglish;  // the cause as the command line and the workbook engine name it
    const char* szChinese;  // as the desktop program's texts name it
};

const CFailureCase kFailures[] = {
    {"DiskFull", EFailure::DiskFull, "disk full", "磁盘已满"},
    {"FolderNotWritable", EFailure::FolderNotWritable, "permission denied", "没有写入权限"},
    {"ReadOnlyFile", EFailure::ReadOnlyFile, "read-only file", "只读"},
};

// A main file whose rewrite is longer than the file: the writer adds every button's four
// geometry lines.
std::string CompactMainFile() {
    std::string szText = "[screeninfo]\nwidth=1024\n[preview]\n";
    for (int i = 0; i < 18; ++i) {
        const std::string szName = "b" + std::to_string(i);
        szText +=
            szName + "=button\n" + szName + "_cap0=B" + std::to_string(i) + "\n" + szName + "_cap1=钮\n";
    }
    return szText;
}

struct CWriteCase {
    const char* szName;
    const char* szTarget;    // the file replaced, in the test's folder
    bool bChinese;           // the caller reports in the desktop program's texts
    bool bBackup;            // the writer copies the original first: it must fit under the size limit
    std::string szOriginal;  // UTF-8 with "\n", written in GBK with CR LF
    // The command line's arguments after "tolvaquist --settings ... --format tsv"; empty: the
    // settings file is written through the profile functions in this process.
    std::string szArgs;
};

// Paths in the arguments are relative to the test's folder, which the commands run in.
const CWriteCase kWrites[] = {
    {"SettingsFile", "SysCfg.ini", false, false, "[set]\nautoopenfolder=0\n", ""},
    {"ConfigFileEdit", "1024x768.cfg", true, true, CompactMainFile(),
     "add-control 1024x768.cfg --window preview --after 0 --name n --type button --english N --chinese N"},
    {"LanguageFileExport", "ru.cfg", true, false, "old\n",
     "excel-export translations.xls --language 俄语 --out ru.cfg"},
    {"KeyFileExport", "keys.txt", true, false, "old\n", "excel-export-keys translations.xlsx --out keys.txt"},
    {"XlsxSave", "saved.xlsx", false, false, "an older workbook",
     "excel-convert translations.xls saved.xlsx"},
    {"XlsxSaveInPlace", "translations.xlsx", false, false, "", "excel-normalize translations.xlsx --save"},
    {"XlsSave", "saved.xls", false, false, "an older workbook", "excel-convert translations.xlsx saved.xls"},
};

void PrintTo(const CWriteCase& write, std::ostream* os) {
    *os << write.szName;
}
void PrintTo(const CFailureCase& failure, std::ostream* os) {
    *os << failure.szName;
}

// "F" or "S" for failed or succeeded, then the message the user saw.
std::string AttemptWrite(const CWriteCase& write, const CTempFolder& folder,
                         const std::string& szCli = TQ_CLI_PATH) {
    if (write.szArgs.empty()) {
        const bool bOk = WriteProfileString("check", "note", std::string(4 * kSizeLimit, 'x'),
                                            folder.PathOf(write.szTarget));
        return (bOk ? "S" : "F") + LastWriteErrorText();
    }
    const CCommandOutput output = RunCommand("cd " + ShellQuote(folder.Path()) + " && " + ShellQuote(szCli) +
                                             " --settings SysCfg.ini --format tsv " + write.szArgs + " 2>&1");
    return (output.iExitCode == 0 ? "S" : "F") + output.szOut;
}

// The workbooks the commands read, the settings, and the original of the file to replace (the
// in-place save replaces one of the workbooks).
void PrepareFolder(const CWriteCase& write, const CTempFolder& folder) {
    for (const char* szName : {"translations.xlsx", "translations.xls"})
        std::filesystem::copy_file(kExamples + szName, folder.PathOf(szName));
    if (write.szTarget != std::string("SysCfg.ini")) folder.Write("SysCfg.ini", "[set]\nautoopenfolder=0\n");
    if (!write.szOriginal.empty()) folder.Write(write.szTarget, WithCrLf(Utf8ToGbk(write.szOriginal)));
}

class FailedWriteTest : public ::testing::TestWithParam<std::tuple<CWriteCase, CFailureCase>> {
  protected:
    void SetUp() override { PrepareFolder(std::get<0>(GetParam()), m_folder); }

    std::string Attempt(EFailure failure) {
        const CWriteCase& write = std::get<0>(GetParam());
        const std::string szTarget = m_folder.PathOf(write.szTarget);
        switch (failure) {
            case EFailure::DiskFull: {
                CFileSizeLimit limit(kSizeLimit);
                if (!limit.IsSet()) return "the file size limit could not be set";
                return AttemptWrite(write, m_folder);
            }
            case EFailure::FolderNotWritable: {
                const CChildReport report = RunWithoutWriteRight(
                    m_folder.Path(), TQ_CLI_PATH,
                    [&](const std::string& szCli) { return AttemptWrite(write, m_folder, szCli); });
                return report.bRan ? report.szReport : "the unprivileged child did not run";
            }
            case EFailure::ReadOnlyFile: {
                ::chmod(szTarget.c_str(), 0444);
                std::string szResult = AttemptWrite(write, m_folder);
                struct stat st {};
                ::stat(szTarget.c_str(), &st);
                EXPECT_EQ(st.st_mode & 07777, 0444u) << "the read-only file was replaced";
                ::chmod(szTarget.c_str(), 0644);
                return szResult;
            }
        }
        return {};
    }

    CTempFolder m_folder;
};

TEST_P(FailedWriteTest, OriginalStaysWholeNothingIsLeftAndTheCauseIsNamed) {
    const auto& [write, failure] = GetParam();
    const std::string szOriginal = m_folder.Read(write.szTarget);
    if (write.bBackup) {
        ASSERT_LT(szOriginal.size(), kSizeLimit) << "the backup would fail, not the write";
    }
    const std::vector<std::string> lstBefore = m_folder.Names();

    const std::string szResult = Attempt(failure.failure);
    ASSERT_FALSE(szResult.empty());
    EXPECT_EQ(szResult[0], 'F') << "the write was said to succeed: " << szResult;
    const std::string szCause = write.bChinese ? failure.szChinese : failure.szEnglish;
    EXPECT_NE(szResult.find(szCause), std::string::npos) << szResult;
    EXPECT_EQ(m_folder.Read(write.szTarget), szOriginal);
    EXPECT_EQ(m_folder.Names(), lstBefore);
}

std::string CaseName(const ::testing::TestParamInfo<FailedWriteTest::ParamType>& info) {
    return std::string(std::get<0>(info.param).szName) + "_" + std::get<1>(info.param).szName;
}

INSTANTIATE_TEST_SUITE_P(EveryWriteEveryFailure, FailedWriteTest,
                         ::testing::Combine(::testing::ValuesIn(kWrites), ::testing::ValuesIn(kFailures)),
                         CaseName);

// The same writes succeed without the failure, so each case above fails for its cause alone.
class UnhinderedWriteTest : public ::testing::TestWithParam<CWriteCase> {};

TEST_P(UnhinderedWriteTest, ReplacesTheFileAndLeavesNothingElse) {
    CTempFolder folder;
    const CWriteCase& write = GetParam();
    PrepareFolder(write, folder);
    const std::string szOriginal = folder.Read(write.szTarget);
    const std::vector<std::string> lstExpected = folder.Names();

    const std::string szResult = AttemptWrite(write, folder);
    ASSERT_FALSE(szResult.empty());
    EXPECT_EQ(szResult[0], 'S') << szResult;
    EXPECT_NE(folder.Read(write.szTarget), szOriginal);
    EXPECT_GT(folder.Read(write.szTarget).size(), kSizeLimit) << "too small to reach the limit";
    EXPECT_EQ(folder.Names(), lstExpected);
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, UnhinderedWriteTest, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace
