// Replays every saved fuzz input (tests/fuzz-regressions/<target>/*) through the fuzz target
// of its folder: inputs that once crashed, hung or leaked must now be read quietly, and a few
// inputs from each target's fuzzing corpus (corpus-*) keep every target replayed.

#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::filesystem::path kRegressionsDir =
    std::filesystem::path(TQ_SOURCE_DIR) / "tests" / "fuzz-regressions";

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzRegressionTest : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzRegressionTest, SavedInputsRunThroughTheTarget) {
    std::filesystem::path dir = kRegressionsDir / GetParam();
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no saved inputs for " << GetParam();
    int iReplayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_TRUE(RunFuzzTarget(GetParam(), ReadBytes(entry.path())));
        ++iReplayed;
    }
    EXPECT_GT(iReplayed, 0) << dir << " holds no inputs";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest,
                         ::testing::Values("cfg", "profile", "rtl", "xlsx", "xls", "numfmt"));

TEST(FuzzRegressionFolders, EachFolderNamesATarget) {
    if (!std::filesystem::is_directory(kRegressionsDir)) GTEST_SKIP();
    for (const auto& entry : std::filesystem::directory_iterator(kRegressionsDir)) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(RunFuzzTarget(entry.path().filename().string(), ""))
            << entry.path().filename() << " is not the name of a fuzz target";
    }
}

}  // namespace
