// Loading a 20 MB main configuration file (and its language file), in both caption modes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "CfgGenerator.h"
#include "cfg/CfgFile.h"

namespace {

// Holds the paths and sizes of the generated files, not their text, so each timed load reads from
// disk.
struct CBenchFiles {
    std::string szMain, szLanguage;
    std::size_t nMainBytes = 0, nLanguageBytes = 0;

    CBenchFiles() {
        const auto folder = std::filesystem::temp_directory_path() / "tq_cfg_bench";
        std::filesystem::create_directories(folder);
        // The shift turns megabytes into bytes: 20 << 20 is 20,971,520.
        CConfigPair pair = GenerateConfigPair(20u << 20);
        szMain = (folder / "1024x768.cfg").string();
        szLanguage = (folder / "gui_value1.cfg").string();
        // The unnamed stream is destroyed at the semicolon, which flushes and closes the file
        // before any benchmark opens it.
        std::ofstream(szMain, std::ios::binary) << pair.szMain;
        std::ofstream(szLanguage, std::ios::binary) << pair.szLanguage;
        nMainBytes = pair.szMain.size();
        nLanguageBytes = pair.szLanguage.size();
    }
};

// Generates the files on the first call only. The benchmarks call it while preparing the arguments
// of LoadFile, so generation stays outside the timed loop.
const CBenchFiles& Files() {
    static const CBenchFiles s_files;
    return s_files;
}

void LoadFile(benchmark::State& state, const std::string& szPath, std::size_t nBytes, int iMode) {
    for (auto _ : state) {
        // The object lives for one iteration, so freeing the loaded file is timed together with
        // loading it.
        CCfgFile file(szPath, iMode);
        if (!file.IsLoaded()) state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(file.GetControlTotal());
    }
    // Iterations times file size lets the library report throughput in bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nBytes));
}

void BM_LoadMainChineseCaptions(benchmark::State& state) {
    LoadFile(state, Files().szMain, Files().nMainBytes, kCaptionChinese);
}
void BM_LoadMainEnglishCaptions(benchmark::State& state) {
    LoadFile(state, Files().szMain, Files().nMainBytes, kCaptionEnglish);
}
void BM_LoadLanguageFile(benchmark::State& state) {
    LoadFile(state, Files().szLanguage, Files().nLanguageBytes, kCaptionChinese);
}

BENCHMARK(BM_LoadMainChineseCaptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMainEnglishCaptions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLanguageFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
