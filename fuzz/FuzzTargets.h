#pragma once
// The bodies of the fuzz targets, as ordinary functions: the libFuzzer entry points in
// fuzz/*_fuzzer.cpp call them, and the tests replay saved inputs through the same code.
// Each takes arbitrary bytes and must neither crash nor hang on any of them.

#include <string>
#include <string_view>

// Loads the bytes as a configuration file in the given caption mode and copies every section.
void FuzzCfgLoad(std::string_view data, int iCaptionMode);
// Reads and edits the bytes as a profile (INI) file, with section and key names taken from it.
void FuzzProfile(std::string_view data);
// Converts the bytes as a right-to-left language file, and its first line on its own.
void FuzzRightToLeft(std::string_view data);
// Opens the bytes as an .xlsx package, reads every cell's text and saves it as .xlsx and .xls.
void FuzzXlsxReader(std::string_view data);
// Opens the bytes as an .xls compound file and reads every cell's text.
void FuzzXlsReader(std::string_view data);
// First line: a number format code; the rest: a number (and a text) to render with it.
void FuzzNumberFormat(std::string_view data);

// The target of a name as fuzz/<name>_fuzzer.cpp and tests/fuzz-regressions/<name>/ use it;
// false for an unknown name.
bool RunFuzzTarget(std::string_view szTarget, std::string_view data);
