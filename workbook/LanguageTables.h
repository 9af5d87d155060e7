#pragma once
// The language tables of the translation workbooks: a language's Windows code page, and its
// English name for the names of files made per language. Names are GBK (Chinese language
// names as the header cells give them, or charset names).

#include <string>
#include <string_view>

// The code page of a language, its name trimmed of surrounding blanks and compared exactly
// with the table in order; 936 for a name in no row.
int CodePageOfLanguage(std::string_view szName);

// The English name of a Chinese language name, exactly compared, first match; "" when the
// table has none (the caller decides what to use).
std::string EnglishLanguageName(std::string_view szName);

// The languages the device writes right to left (code page 1255): their exported files are
// reversed after writing.
bool IsRightToLeftCodePage(int iCodePage);
