/*
 * Produces made-up translations that look like the target language and are the same on each call
 * for the same text, language and variant. PseudoTranslate cuts a caption into format specifiers,
 * words and other characters, and only words are changed. Each word is hashed with a salt made of
 * language and variant, and the hash picks syllables from the language's table. Nothing random is
 * involved, so a caption that repeats gets the same translation unless the caller asks for another
 * variant.
 */
#include "PseudoTranslation.h"

#include <cctype>
#include <cstdint>

#include "platform/CodePage.h"

// The position in the list is the language index that callers pass and that enters the salt, so
// moving an entry changes the translations. The list is built on the first call and lives until
// the program ends. The first two languages have no syllables because their texts come from the
// captions.
const std::vector<CBenchLanguage>& BenchLanguages() {
    static const std::vector<CBenchLanguage> kLanguages = {
        {"简体中文（简体中文）GB2312-0", false, {}},
        {"English（英文）ISO8859-1", true, {}},
        {"Русский（俄语）ISO8859-5", true, {"ка", "на", "ро",  "ст",  "ни",  "ве",  "ль", "то", "ме",
                                            "ся", "ор", "жи",  "пы",  "зо",  "ду",  "ха", "ще", "ют",
                                            "ый", "ие", "пре", "сво", "обр", "зап", "ись"}},
        {"Deutsch（德语）ISO8859-1",
         true,
         {"ein",   "stel", "lun",  "gen",  "ber",  "kan", "al",  "zei", "tung", "grö", "aße", "wä", "hl",
          "schal", "tur",  "über", "spei", "cher", "bil", "der", "au",  "fü",   "ne",  "rk",  "ung"}},
        {"Français（法语）ISO8859-1", true, {"pa",   "ra", "mè",  "tre",  "ré", "seau", "en",  "re", "gis",
                                             "ment", "ca", "nal", "vi",   "dé", "o",    "ché", "ma", "ç",
                                             "ais",  "ou", "ver", "tion", "é",  "cran", "œu"}},
        {"Español（西班牙）ISO8859-1", true, {"con", "fi", "gu", "ra", "ción", "gra", "ba", "ña", "dí",
                                              "as",  "re", "cá", "ma", "vi",   "de",  "o",  "al", "ar",
                                              "sis", "te", "ú",  "mo", "lí",   "ne",  "da"}},
        {"Polski（波兰）ISO8859-2", true, {"usta", "wie", "nia", "się", "ć",    "na",   "gry", "wa", "nie",
                                           "ka",   "nał", "ob",  "raz", "czas", "prze", "ło",  "żę", "ść",
                                           "źr",   "dź",  "ą",   "ę",   "ń",    "ó",    "sz"}},
        {"Türkçe（土耳其语）ISO8859-9", true, {"ay",  "ar", "lar", "ler", "ka",  "yıt", "ğı",  "şi", "ı",
                                               "ç",   "ö",  "ü",   "gö",  "rün", "tü",  "nal", "za", "man",
                                               "kul", "la", "nı",  "cı",  "şif", "re",  "İş"}},
        {"עברית（希伯来语）ISO8859-8", false, {"הג", "דר", "ות", "רש", "ת",   "הק", "לט", "ה",  "ער",
                                               "וץ", "תמ", "ונ", "זמ", "ן",   "מש", "ש",  "סי", "סמ",
                                               "א",  "יש", "ור", "בי", "טול", "כנ", "יס"}},
        {"ไทย（泰文）ISO8859-11", false, {"การ",  "ตั้ง", "ค่า", "เครือ", "ข่าย",  "บัน",   "ทึก",   "ช่อง", "ภาพ",
                                          "เวลา", "ผู้",  "ใช้", "รหัส",  "ผ่าน",  "เสียง", "กล้อง", "วัน",  "ที่",
                                          "ระบบ", "ข้อ", "มูล", "แจ้ง",  "เตือน", "ดิสก์",  "เล่น"}},
    };
    return kLanguages;
}

namespace {

// Letters are lowered before they are mixed in, so "Start" and "start" get the same syllables and
// differ only in the capital.
std::uint64_t Hash(std::string_view text, std::uint64_t iSalt) {
    std::uint64_t h = 1469598103934665603ull ^ (iSalt * 0x9E3779B97F4A7C15ull);
    for (char c : text) {
        h ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        h *= 1099511628211ull;
    }
    return h ^ (h >> 29);
}

// The capital of the first character for the scripts of the table: ASCII, Latin-1, the Latin
// letters of Polish and Turkish, and Cyrillic.
std::string CapitalizeFirst(const std::string& szWord) {
    // Works on UTF-16 because the accented and Cyrillic letters take several bytes in UTF-8 but a
    // single unit here.
    std::u16string text = Utf8ToUtf16(szWord);
    if (text.empty()) return szWord;
    // In the last range small and capital letters are neighbours. Mostly the capital is the even
    // code (0x107 to 0x106), but from 0x139 to 0x148 and from 0x179 on it is the odd one (0x142 to
    // 0x141). The dotless 0x131 needs its own case before that, as the even rule would turn it
    // into the dotted capital 0x130.
    char16_t& c = text[0];
    if (c >= u'a' && c <= u'z')
        c = static_cast<char16_t>(c - 0x20);
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        c = static_cast<char16_t>(c - 0x20);
    else if (c >= 0x430 && c <= 0x44F)
        c = static_cast<char16_t>(c - 0x20);
    else if (c == 0x131)
        c = u'I';
    else if (c == 0x153)
        c = 0x152;  // œ
    else if (c >= 0x100 && c <= 0x17F && c != 0x138 && c != 0x149)
        c = static_cast<char16_t>((c >= 0x139 && c <= 0x148) || c >= 0x179 ? ((c & 1) ? c : c - 1)
                                                                           : (c & ~1));
    return Utf16ToUtf8(text);
}

std::string FirstCharacter(const std::string& szText) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are taken along and the cut
    // never splits one. An empty text stays empty.
    std::size_t n = 1;
    while (n < szText.size() && (static_cast<unsigned char>(szText[n]) & 0xC0) == 0x80) ++n;
    return szText.substr(0, n);
}

bool KeepsItsForm(std::string_view szWord) {
    // Abbreviations and model names ("OK", "DNS", "H", "720P") are not translated.
    int iUpper = 0;
    // A single digit anywhere is enough to keep the word.
    for (char c : szWord) {
        if (std::isdigit(static_cast<unsigned char>(c))) return true;
        if (std::isupper(static_cast<unsigned char>(c))) ++iUpper;
    }
    // Every character has to be a capital: "PTZ" is kept, "PPPoE" is not. A lone letter fails the
    // size test and is translated.
    return szWord.size() > 1 && iUpper == static_cast<int>(szWord.size());
}

std::string TranslateWord(std::string_view szWord, const CBenchLanguage& language, std::uint64_t iSalt) {
    if (KeepsItsForm(szWord)) return std::string(szWord);
    std::uint64_t h = Hash(szWord, iSalt);
    // Longer words get more syllables, up to four: "Max" has 1 + 3/4 = 1, "Time" 2 and
    // "Resolution" 1 + 10/4 = 3.
    const std::size_t nSyllables = szWord.size() == 1 ? 1 : std::min<std::size_t>(1 + szWord.size() / 4, 4);
    std::string word;
    for (std::size_t n = 0; n < nSyllables; ++n) {
        // The hash is used up like a number in base list size: the remainder picks a syllable and
        // the quotient serves the next one. An empty list would divide by zero.
        word += language.lstSyllables[h % language.lstSyllables.size()];
        h /= language.lstSyllables.size();
    }
    // Keeps a one-letter caption at one character. It comes before the capital is set, so that
    // applies to the character that remains.
    if (szWord.size() == 1) word = FirstCharacter(word);
    if (language.bHasCase && std::isupper(static_cast<unsigned char>(szWord[0])))
        word = CapitalizeFirst(word);
    return word;
}

// Letters and digits, and a point inside a model name ("H.264").
bool IsWordCharacter(std::string_view text, std::size_t n) {
    const auto IsDigitAt = [&](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    // A point counts only before a digit, so "H.264" stays one word and the full stop in "saved."
    // does not join it.
    return std::isalnum(static_cast<unsigned char>(text[n])) || (text[n] == '.' && n > 0 && IsDigitAt(n + 1));
}

}  // namespace

// The language needs syllables, so its index must be 2 or more for ordinary words. "Channel %d:"
// becomes two syllables for the seven letters, with the space, "%d" and the colon as they were.
std::string PseudoTranslate(std::string_view szEnglish, int iLanguage, unsigned iVariant) {
    const CBenchLanguage& language = BenchLanguages()[iLanguage];
    // The factor keeps languages and small variants apart: language 2 has 1954 and 1955 for
    // variants 0 and 1, language 3 starts at 2931.
    const std::uint64_t iSalt = static_cast<std::uint64_t>(iLanguage) * 977 + iVariant;
    std::string out;
    std::size_t n = 0;
    while (n < szEnglish.size()) {
        const unsigned char c = static_cast<unsigned char>(szEnglish[n]);
        if (c == '%') {  // a format specifier goes over whole: "%d", "%02d", "%%"
            std::size_t nEnd = n + 1;
            while (nEnd < szEnglish.size() && !std::isalpha(static_cast<unsigned char>(szEnglish[nEnd])) &&
                   szEnglish[nEnd] != '%')
                ++nEnd;
            // With a '%' that has no end, substr stops at the end of the text and n moves past it,
            // which ends the loop.
            out.append(szEnglish.substr(n, nEnd + 1 - n));
            n = nEnd + 1;
        } else if (std::isalnum(c)) {
            std::size_t nEnd = n;
            while (nEnd < szEnglish.size() && IsWordCharacter(szEnglish, nEnd)) ++nEnd;
            out += TranslateWord(szEnglish.substr(n, nEnd - n), language, iSalt);
            n = nEnd;
        } else {
            out += static_cast<char>(c);
            ++n;
        }
    }
    return out;
}
