#pragma once
// A language file holds its values in its language's code page, not in GBK. To show them, the
// program guesses the code page from the file's first line, which names the language in its
// own script ("Русский", "עברית"), and lets the user choose another. Checks still compare bytes.

#include <string>
#include <string_view>
#include <vector>

struct CDisplayCodePage {
    int iCodePage;
    const char* szLabel;  // UTF-8, as a code-page choice shows it
};

// The code pages a language file may be shown in, in the order a choice lists them.
const std::vector<CDisplayCodePage>& DisplayCodePages();

// The code page whose language names itself at the start of the first line (an RTL name also
// in visual order, as a reversed file holds it; a UTF-8 byte-order mark means 65001); 936 when
// no language of the table does.
int GuessCodePageFromFirstLine(std::string_view firstLine);

// The same for a file on disk; 936 when it cannot be read.
int GuessLanguageFileCodePage(const std::string& szPath);
