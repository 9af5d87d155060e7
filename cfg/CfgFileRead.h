#pragma once
// Reading a configuration or language file whole, within the size bound, and the texts that
// tell the user a file or a line was refused for its size.

#include <cstdint>
#include <string>

#include "platform/InputLimits.h"
#include "platform/Path.h"

// ReadWholeFileWithin with the bound of configuration files; for TooLarge, szWhy gets the
// message (GBK) naming the file, its size and the bound.
EReadResult ReadConfigFile(const std::string& szPath, std::string& content, std::string& szWhy,
                           std::uint64_t nMaxBytes = kMaxConfigFileBytes);

// The GBK messages; the path is native (UTF-8).
std::string FileTooLargeText(const std::string& szPath, std::uint64_t nSize, std::uint64_t nMaxBytes);
std::string LineTooLongText(const std::string& szPath, int iLine, std::uint64_t nLength,
                            std::uint64_t nMaxBytes);

// The first line of a file without its line end, at most kMaxConfigLineBytes of it (a file of
// one endless line is not read whole for it); false when the file cannot be opened.
bool ReadFirstLine(const std::string& szPath, std::string& line);

// For the reads whose failure has its own message: false when the file cannot be read or is
// over the bound of configuration files.
bool ReadConfigFileContent(const std::string& szPath, std::string& content);
