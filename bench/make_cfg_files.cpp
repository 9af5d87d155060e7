// Writes a large main configuration file and its language file for trying the tool at scale:
//   make_cfg_files OUT_FOLDER [MEGABYTES]   (default 20)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "CfgGenerator.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_cfg_files OUT_FOLDER [MEGABYTES]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const long megabytes = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 20;
    if (megabytes <= 0 || megabytes > 4096) {
        std::fprintf(stderr, "make_cfg_files: MEGABYTES must be 1 .. 4096\n");
        return 2;
    }
    std::filesystem::create_directories(folder);
    CConfigPair pair = GenerateConfigPair(static_cast<std::size_t>(megabytes) << 20);
    std::ofstream(folder / "1024x768.cfg", std::ios::binary) << pair.szMain;
    std::ofstream(folder / "gui_value1.cfg", std::ios::binary) << pair.szLanguage;
    std::printf("%s: %zu bytes, %zu bytes\n", folder.c_str(), pair.szMain.size(), pair.szLanguage.size());
    return 0;
}
