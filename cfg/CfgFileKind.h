#pragma once
// Main configuration files against language files.

#include <string>
#include <string_view>

// Configuration files are chosen by their ".cfg" ending.
inline bool HasConfigExtension(std::string_view szPath) {
    return szPath.ends_with(".cfg");
}

// "1024x768.cfg", "720x576.cfg", "gui.cfg" or "gui_en.cfg", compared with letter case.
bool IsMainConfigFileName(std::string_view szFileName);
// A "[systemfont]" line (trimmed) among the first 400 lines.
bool HasSystemFontLine(std::string_view content);
// The kind decision on a path: the name first, then the 400-line probe of the file;
// a file that cannot be opened is a language file.
bool IsMainConfigFile(const std::string& szPath);
// The same decision for a file already in memory.
bool IsMainConfigContent(const std::string& szPath, std::string_view content);

// 1-based number of the first line that is exactly szText, up to the content end; -1 when
// there is none or the file cannot be opened.
int FindLine(const std::string& szPath, std::string_view szText);
int FindLineInContent(std::string_view content, std::string_view szText);
