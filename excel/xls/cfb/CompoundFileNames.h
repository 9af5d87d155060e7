#pragma once
// Names inside a compound file: stored as UTF-16, shown and looked up as UTF-8, and ordered the
// way the directory tree requires (shorter names first, then by upper-cased code units). Two
// names that differ only in letter case are the same name to the format.

#include <string>
#include <string_view>

std::string CompoundNameToUtf8(std::u16string_view szName);
// False when szName is not valid UTF-8.
bool CompoundNameFromUtf8(std::string_view szName, std::u16string& out);
// Negative, zero or positive, as a sorts before, equal to or after b in a directory tree.
int CompareCompoundNames(std::u16string_view a, std::u16string_view b);
// Empty when the name may be stored; otherwise why not, for the user.
std::string CheckCompoundName(std::u16string_view szName);
