/*
 * Reads files within a byte bound and words the size refusals in GBK. Files are opened by the path
 * as given; only the message text uses its GBK form.
 */
#include "cfg/CfgFileRead.h"

#include <cstdio>
#include <fstream>

#include "cfg/CfgMessages.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"

namespace {

// The format holds a path of any length: measured first, then written.
template <typename... TArgs>
std::string FormatGbk(const char* szUtf8Format, TArgs... args) {
    const std::string& szFormat = GbkText(szUtf8Format);
    const int iLength = std::snprintf(nullptr, 0, szFormat.c_str(), args...);
    // Zero or a negative length (an encoding error) gives an empty text.
    if (iLength <= 0) return {};
    std::string szText(static_cast<std::size_t>(iLength), '\0');
    // snprintf also writes a terminating null, which the first pass did not count; without the + 1
    // the last character would be cut off.
    std::snprintf(szText.data(), szText.size() + 1, szFormat.c_str(), args...);
    return szText;
}

}  // namespace

EReadResult ReadConfigFile(const std::string& szPath, std::string& content, std::string& szWhy,
                           std::uint64_t nMaxBytes) {
    std::uint64_t nSize = 0;
    const EReadResult result = ReadWholeFileWithin(szPath, nMaxBytes, content, nSize);
    szWhy = result == EReadResult::TooLarge ? FileTooLargeText(szPath, nSize, nMaxBytes) : std::string();
    return result;
}

std::string FileTooLargeText(const std::string& szPath, std::uint64_t nSize, std::uint64_t nMaxBytes) {
    // The result of Utf8ToGbk lasts until this statement ends, so its c_str() pointer holds
    // through both snprintf passes.
    return FormatGbk(kMsgFileTooLarge, Utf8ToGbk(szPath).c_str(), static_cast<unsigned long long>(nSize),
                     static_cast<unsigned long long>(nMaxBytes));
}

std::string LineTooLongText(const std::string& szPath, int iLine, std::uint64_t nLength,
                            std::uint64_t nMaxBytes) {
    return FormatGbk(kMsgLineTooLong, Utf8ToGbk(szPath).c_str(), iLine,
                     static_cast<unsigned long long>(nLength), static_cast<unsigned long long>(nMaxBytes));
}

bool ReadFirstLine(const std::string& szPath, std::string& line) {
    line.clear();
    std::ifstream in(szPath, std::ios::binary);
    if (!in) return false;
    char c = 0;
    while (line.size() < kMaxConfigLineBytes && in.get(c) && c != '\n') line += c;
    // Binary mode keeps the CR of a CR LF end, so "abc\r\n" arrives here as "abc\r" and leaves as
    // "abc".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An empty file also succeeds, with an empty line.
    return true;
}

bool ReadConfigFileContent(const std::string& szPath, std::string& content) {
    std::uint64_t nSize = 0;
    return ReadWholeFileWithin(szPath, kMaxConfigFileBytes, content, nSize) == EReadResult::Ok;
}
