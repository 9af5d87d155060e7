#pragma once
// The languages of the large benchmark workbooks and stand-in translations for them: each
// English word becomes a made-up word of syllables in the language's own script, the same word
// always the same way, so that a caption's translation repeats wherever the caption does.
// Format specifiers, digits, punctuation and abbreviations stay as they are; every text is
// representable in the language's code page.

#include <string>
#include <string_view>
#include <vector>

struct CBenchLanguage {
    const char* szHeader;  // the workbook header: native name（Chinese name）encoding name
    bool bHasCase;         // capital letters exist in its script
    std::vector<const char*> lstSyllables;
};

// Simplified Chinese and English first, then the other languages.
const std::vector<CBenchLanguage>& BenchLanguages();
inline constexpr int kFirstTranslatedLanguage = 2;

// The translation of an English caption into language iLanguage (an index of BenchLanguages()
// from kFirstTranslatedLanguage on); another iVariant gives another wording of the same text.
std::string PseudoTranslate(std::string_view szEnglish, int iLanguage, unsigned iVariant = 0);
