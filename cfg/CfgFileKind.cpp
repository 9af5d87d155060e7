#include "cfg/CfgFileKind.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "cfg/CfgFileRead.h"
#include "cfg/CfgLines.h"
#include "cfg/CfgText.h"
#include "platform/Path.h"

namespace {

constexpr std::array<std::string_view, 4> kMainFileNames = {"1024x768.cfg", "720x576.cfg", "gui.cfg",
                                                            "gui_en.cfg"};
constexpr int kSystemFontProbeLines = 400;

}  // namespace

bool IsMainConfigFileName(std::string_view szFileName) {
    return std::find(kMainFileNames.begin(), kMainFileNames.end(), szFileName) != kMainFileNames.end();
}

bool HasSystemFontLine(std::string_view content) {
    CLineCursor cursor(content);
    std::string_view line;
    while (cursor.Next(line) && cursor.LineNumber() <= kSystemFontProbeLines) {
        if (TrimView(line) == "[systemfont]") return true;
    }
    return false;
}

bool IsMainConfigContent(const std::string& szPath, std::string_view content) {
    return IsMainConfigFileName(FileNameOf(szPath)) || HasSystemFontLine(content);
}

bool IsMainConfigFile(const std::string& szPath) {
    if (IsMainConfigFileName(FileNameOf(szPath))) return true;
    // Only the head of the file is probed; a large file is not read whole for it. One over the
    // size bound is taken as a main file unprobed, so that its load refuses it with the reason
    // at once instead of a language file's question for its main file first.
    std::uint64_t nSize = 0;
    if (FileSizeOf(szPath, nSize) && nSize > kMaxConfigFileBytes) return true;
    std::ifstream in(szPath, std::ios::binary);
    std::string line;
    for (int i = 0; i < kSystemFontProbeLines && std::getline(in, line); ++i) {
        if (TrimView(line) == "[systemfont]") return true;
    }
    return false;
}

int FindLineInContent(std::string_view content, std::string_view szText) {
    CLineCursor cursor(content);
    std::string_view line;
    int iEmptyRun = 0;
    int iEmptyCandidate = -1;  // an empty line counts only if content follows it
    while (cursor.Next(line)) {
        if (line.empty()) {
            if (++iEmptyRun >= kContentEndEmptyRun) break;
            if (szText.empty() && iEmptyCandidate < 0) iEmptyCandidate = cursor.LineNumber();
            continue;
        }
        iEmptyRun = 0;
        if (iEmptyCandidate > 0) return iEmptyCandidate;
        if (line == szText) return cursor.LineNumber();
    }
    return -1;
}

int FindLine(const std::string& szPath, std::string_view szText) {
    std::string content;
    if (!ReadConfigFileContent(szPath, content)) return -1;
    return FindLineInContent(content, szText);
}
