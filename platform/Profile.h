#pragma once
// INI profile functions: read and edit "key=value" files the way the device's tools
// and the settings file expect (first section of a name wins, names compared without
// regard to letter case, in-place edits that keep every other byte of the file).
// Section, key and value texts are byte strings (GBK for configuration files).

#include <string>
#include <string_view>
#include <vector>

// Longest value a read gives back; longer values are cut (a 260-byte buffer).
inline constexpr std::size_t kProfileValueMax = 259;

// Value of szKey in the first section named szSection, with blanks around it and one pair
// of enclosing quotes removed, at most kProfileValueMax bytes; szDefault when the file,
// the section or the key is missing.
std::string ReadProfileString(std::string_view szSection, std::string_view szKey, std::string_view szDefault,
                              const std::string& szPath);

// The value read as atoi reads it; iDefault when the key is missing or its value empty.
int ReadProfileInt(std::string_view szSection, std::string_view szKey, int iDefault,
                   const std::string& szPath);

// One edit: set szKey of section szSection to szValue.
struct CProfileEdit {
    std::string szSection;
    std::string szKey;
    std::string szValue;
};

// Sets the value of the first key of that name in the first section of that name; a missing
// key is appended at the end of its section, a missing section (with the key) at the end of
// the file, which is created when absent. Every other byte stays as it was, line ends included.
// The file is replaced atomically (temporary file + rename). False when it cannot be written.
bool WriteProfileString(std::string_view szSection, std::string_view szKey, std::string_view szValue,
                        const std::string& szPath);

// Applies many edits in one pass over the file, with exactly the result that calling
// WriteProfileString once per edit, in order, would give.
bool WriteProfileStrings(const std::vector<CProfileEdit>& edits, const std::string& szLinkedPath);

// The same edits applied to file content in memory (the engine behind both writers).
std::string ApplyProfileEdits(std::string_view content, const std::vector<CProfileEdit>& edits);

// False for an edit that cannot be written as one "key=value" line of its section: a line
// break in any of the texts, a "]" in the section name, or a key that contains "=" or begins
// with "[" or ";" (it would read back as another key, a section header or a comment).
// The writers skip such edits and report false.
bool IsWritableProfileEdit(const CProfileEdit& edit);
