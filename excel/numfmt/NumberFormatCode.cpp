/*
 * Turns a number format code into sections of tokens that can be walked without looking at the
 * code's syntax again. ParseNumberFormat cuts the code at its semicolons and scans each part from
 * left to right; a bracket group may add a token or set the section's condition, locale or numeral
 * style. The meaning of some tokens depends on their neighbours, so a section with date parts goes
 * through a second pass that tells minutes from months and turns number signs into literals. The
 * flags are set around that pass: bDate decides whether it runs, and bDigits is read from its
 * result.
 */
#include "excel/numfmt/NumberFormatCode.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Length in bytes of the UTF-8 character that starts at szCode[i].
std::size_t CharLengthAt(std::string_view szCode, std::size_t i) {
    // The lead byte alone gives the length, so i must be below the size. A stray continuation byte
    // (0x80 to 0xBF) counts as one byte, which keeps the scanners moving forward.
    unsigned char c = static_cast<unsigned char>(szCode[i]);
    std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A character cut off at the end of the code yields only the bytes that are left, so callers
    // can add the result to i without passing the end.
    return std::min(n, szCode.size() - i);
}

// Only szText is folded, so szWord must be given in lower case. i must not exceed the size of
// szText, or the unsigned subtraction wraps around.
bool StartsWithNoCase(std::string_view szText, std::size_t i, std::string_view szWord) {
    if (szText.size() - i < szWord.size()) return false;
    for (std::size_t k = 0; k < szWord.size(); ++k) {
        if (FoldAsciiLetter(szText[i + k]) != szWord[k]) return false;
    }
    return true;
}

// Splits at ";" outside quotes, brackets and escapes.
std::vector<std::string_view> SplitSections(std::string_view szCode) {
    // The skipping rules here have to agree with those of TokenizeSection; otherwise a semicolon
    // that one treats as text would end a section for the other. For example, 0";"0;@ gives two
    // sections, 0";"0 and @.
    std::vector<std::string_view> lstSections;
    std::size_t iStart = 0;
    std::size_t i = 0;
    while (i < szCode.size()) {
        char c = szCode[i];
        if (c == '"') {
            std::size_t iEnd = szCode.find('"', i + 1);
            // An unclosed quote or bracket takes in the rest of the code, so semicolons after it
            // no longer separate sections.
            i = iEnd == std::string_view::npos ? szCode.size() : iEnd + 1;
        } else if (c == '[') {
            std::size_t iEnd = szCode.find(']', i + 1);
            i = iEnd == std::string_view::npos ? szCode.size() : iEnd + 1;
        } else if (c == '\\' || c == '_' || c == '*') {
            i += 1;
            // Steps over the whole escaped character, so an escaped semicolon, quote or bracket
            // has no special meaning.
            if (i < szCode.size()) i += CharLengthAt(szCode, i);
        } else if (c == ';') {
            lstSections.push_back(szCode.substr(iStart, i - iStart));
            iStart = ++i;
        } else {
            ++i;
        }
    }
    // The rest after the last semicolon is added even when empty. Hence n separators give n + 1
    // sections, "0;" gives two, and the result is not empty for any code.
    lstSections.push_back(szCode.substr(iStart));
    return lstSections;
}

// Reads the contents of a [...] group into the section.
void ReadBracket(std::string_view szInside, CFormatSection& section) {
    if (szInside.empty()) return;
    char c0 = szInside[0];
    if (c0 == '$') {
        // Currency and locale: [$¥-804] shows the text before the "-", [$-804] nothing; the
        // locale id's low 16 bits are the language (the bits above choose calendar and digits).
        std::string_view szSymbol = szInside.substr(1);
        // The first dash ends the symbol, so "$¥-804" gives the symbol "¥" and the hexadecimal
        // locale 0x804. Without a dash the whole rest is the symbol and the locale stays as it
        // was.
        std::size_t iDash = szSymbol.find('-');
        if (iDash != std::string_view::npos) {
            std::string szLocale(szSymbol.substr(iDash + 1));
            char* pEnd = nullptr;
            unsigned long iLocale = std::strtoul(szLocale.c_str(), &pEnd, 16);
            // The locale is taken only if the entire text after the dash is a hexadecimal number.
            // The mask drops the upper bits, so 1000804 also gives 0x804.
            if (!szLocale.empty() && *pEnd == '\0')
                section.iLcid = static_cast<std::uint16_t>(iLocale & 0xFFFF);
            szSymbol = szSymbol.substr(0, iDash);
        }
        if (!szSymbol.empty()) section.lstTokens.push_back({EFormatToken::Literal, std::string(szSymbol), 0});
        return;
    }
    if (c0 == '<' || c0 == '>' || c0 == '=') {
        struct COpText {
            std::string_view szText;
            ECompareOp eOp;
        };
        // The first match wins, so the two-character operators must stand before the one-character
        // ones. If "<" were tried first, "<=5" would leave "=5" for strtod, which reads no number
        // there and returns 0.
        static constexpr COpText kOps[] = {
            {"<=", ECompareOp::LessEqual}, {">=", ECompareOp::GreaterEqual}, {"<>", ECompareOp::NotEqual},
            {"<", ECompareOp::Less},       {">", ECompareOp::Greater},       {"=", ECompareOp::Equal},
        };
        for (const COpText& op : kOps) {
            if (szInside.substr(0, op.szText.size()) == op.szText) {
                std::string szNumber(szInside.substr(op.szText.size()));
                // A section holds one condition, so a later comparison bracket in the same section
                // replaces an earlier one. Text that is not a number compares against 0.
                section.condition = {op.eOp, std::strtod(szNumber.c_str(), nullptr)};
                return;
            }
        }
        return;
    }
    if (szInside.size() == 6 && StartsWithNoCase(szInside, 0, "dbnum") && szInside[5] >= '1' &&
        szInside[5] <= '2') {
        section.iDbNum = static_cast<std::uint8_t>(szInside[5] - '0');
        return;
    }
    char cLower = FoldAsciiLetter(c0);
    // Elapsed time needs a group made of one repeated letter: "[hh]" passes with a count of 2,
    // while "[Red]" fails at its second letter and adds nothing.
    bool bRun = std::all_of(szInside.begin(), szInside.end(),
                            [cLower](char c) { return FoldAsciiLetter(c) == cLower; });
    if (bRun && (cLower == 'h' || cLower == 'm' || cLower == 's')) {
        EFormatToken eKind = cLower == 'h'   ? EFormatToken::ElapsedHours
                             : cLower == 'm' ? EFormatToken::ElapsedMinutes
                                             : EFormatToken::ElapsedSeconds;
        section.lstTokens.push_back({eKind, "", static_cast<int>(szInside.size())});
    }
    // Anything else (colours, [DBNum3], ...) changes no character of the text.
}

// Decides which sections count as dates, and which tokens ResolveDateTokens sees as neighbours
// when it looks past literals. SubSecond is not listed because it is created only in sections that
// are already dates.
bool IsDateKind(EFormatToken eKind) {
    switch (eKind) {
        case EFormatToken::Year:
        case EFormatToken::Month:
        case EFormatToken::Day:
        case EFormatToken::Hour:
        case EFormatToken::Minute:
        case EFormatToken::Second:
        case EFormatToken::AmPm:
        case EFormatToken::ElapsedHours:
        case EFormatToken::ElapsedMinutes:
        case EFormatToken::ElapsedSeconds:
        case EFormatToken::WeekdayCjk:
            return true;
        default:
            return false;
    }
}

// Letters of date codes: a run of one letter is one token.
struct CDateLetter {
    char cLetter;
    EFormatToken eKind;
};
// The letter m starts out as a month here; ResolveDateTokens changes it to minutes once the
// surrounding tokens are known.
constexpr CDateLetter kDateLetters[] = {
    {'y', EFormatToken::Year}, {'m', EFormatToken::Month},  {'d', EFormatToken::Day},
    {'h', EFormatToken::Hour}, {'s', EFormatToken::Second},
};

// A character that is a token by itself (digit places, separators, percent, text); false when
// c is none of them.
bool AddSymbolToken(char c, std::vector<CFormatToken>& lstTokens) {
    struct CSymbol {
        char c;
        EFormatToken eKind;
    };
    static constexpr CSymbol kSymbols[] = {
        {'0', EFormatToken::Digit},        {'#', EFormatToken::Digit},     {'?', EFormatToken::Digit},
        {'.', EFormatToken::DecimalPoint}, {',', EFormatToken::Thousands}, {'%', EFormatToken::Percent},
        {'/', EFormatToken::FractionBar},  {'@', EFormatToken::TextAt},
    };
    for (const CSymbol& symbol : kSymbols) {
        if (symbol.c != c) continue;
        // The character is kept in szText although the kind already identifies it: the three digit
        // placeholders share one kind, and a date section later shows these signs as plain text.
        lstTokens.push_back({symbol.eKind, std::string(1, c), 0});
        return true;
    }
    return false;
}

// A word at i (General, AM/PM in its forms): its length, 0 when none starts there.
std::size_t AddWordToken(std::string_view szCode, std::size_t i, std::vector<CFormatToken>& lstTokens) {
    // Words have to be recognised before single letters. Otherwise the "m" of "am/pm" would be
    // read as a month and the "e" of "general" as a year.
    if (StartsWithNoCase(szCode, i, "general")) {
        lstTokens.push_back({EFormatToken::General, "", 0});
        return 7;
    }
    if (StartsWithNoCase(szCode, i, "g/通用格式")) {  // General as Chinese tools write it
        lstTokens.push_back({EFormatToken::General, "", 0});
        return std::string_view("g/通用格式").size();
    }
    if (StartsWithNoCase(szCode, i, "am/pm")) {
        // The marker is copied from the code rather than from the lower-case pattern, so "AM/PM"
        // and "am/pm" each keep their own case when shown.
        lstTokens.push_back({EFormatToken::AmPm, std::string(szCode.substr(i, 5)), 0});
        return 5;
    }
    if (StartsWithNoCase(szCode, i, "a/p")) {
        lstTokens.push_back({EFormatToken::AmPm, std::string(szCode.substr(i, 3)), 0});
        return 3;
    }
    // The length is in bytes: four characters of three UTF-8 bytes each plus the slash make 13.
    if (szCode.substr(i, 13) == "上午/下午") {
        lstTokens.push_back({EFormatToken::AmPm, "上午/下午", 0});
        return 13;
    }
    return 0;
}

// A run of one date letter at i (era years, CJK weekdays, y m d h s), else the character at i
// as a literal: where the token ends.
std::size_t AddLetterToken(std::string_view szCode, std::size_t i, std::vector<CFormatToken>& lstTokens) {
    const char cLower = FoldAsciiLetter(szCode[i]);
    // Returns the position after the last repetition of the letter, in either case, so "yyYY" is
    // one token with a count of 4.
    auto runEnd = [&](char cLetter) {
        std::size_t iEnd = i;
        while (iEnd < szCode.size() && FoldAsciiLetter(szCode[iEnd]) == cLetter) ++iEnd;
        return iEnd;
    };
    if (cLower == 'e') {
        // The year of the era; outside the Japanese and Taiwanese calendars the year itself.
        lstTokens.push_back({EFormatToken::Year, "", 4});
        // The whole run becomes one four-digit year, so "e" and "eee" give the same token.
        return runEnd('e');
    }
    // At least three letters are needed; a shorter run falls through and is added as literal
    // characters.
    if (cLower == 'a' && StartsWithNoCase(szCode, i, "aaa")) {
        const std::size_t iEnd = runEnd('a');
        lstTokens.push_back({EFormatToken::WeekdayCjk, "", static_cast<int>(iEnd - i)});
        return iEnd;
    }
    const CDateLetter* pLetter = std::find_if(std::begin(kDateLetters), std::end(kDateLetters),
                                              [cLower](const CDateLetter& l) { return l.cLetter == cLower; });
    if (pLetter != std::end(kDateLetters)) {
        const std::size_t iEnd = runEnd(cLower);
        lstTokens.push_back({pLetter->eKind, "", static_cast<int>(iEnd - i)});
        return iEnd;
    }
    const std::size_t iLen = CharLengthAt(szCode, i);
    lstTokens.push_back({EFormatToken::Literal, std::string(szCode.substr(i, iLen)), 0});
    return i + iLen;
}

void TokenizeSection(std::string_view szCode, CFormatSection& section) {
    auto& lstTokens = section.lstTokens;
    auto addLiteral = [&lstTokens](std::string_view szText) {
        lstTokens.push_back({EFormatToken::Literal, std::string(szText), 0});
    };
    // The order of the branches matters. Quotes, escapes and brackets come first because they hide
    // what they contain, and single letters come last because they accept whatever is left.
    std::size_t i = 0;
    while (i < szCode.size()) {
        char c = szCode[i];
        char cLower = FoldAsciiLetter(c);
        if (c == '"') {
            std::size_t iEnd = szCode.find('"', i + 1);
            // With no closing quote the literal runs to the end of the code; i then lands past the
            // end and the loop stops.
            if (iEnd == std::string_view::npos) iEnd = szCode.size();
            addLiteral(szCode.substr(i + 1, iEnd - i - 1));
            i = iEnd + 1;
        } else if (c == '\\' || c == '_' || c == '*') {
            std::size_t iNext = i + 1;
            // An escape sign at the very end has no character after it, so the length is 0 and the
            // literal or fill text is empty; "_" still adds its blank.
            std::size_t iLen = iNext < szCode.size() ? CharLengthAt(szCode, iNext) : 0;
            std::string_view szChar = szCode.substr(std::min(iNext, szCode.size()), iLen);
            if (c == '\\')
                addLiteral(szChar);
            else if (c == '_')
                addLiteral(" ");  // a blank as wide as the character
            else
                lstTokens.push_back({EFormatToken::Fill, std::string(szChar), 0});
            i = iNext + iLen;
        } else if (c == '[') {
            std::size_t iEnd = szCode.find(']', i + 1);
            if (iEnd == std::string_view::npos) iEnd = szCode.size();
            ReadBracket(szCode.substr(i + 1, iEnd - i - 1), section);
            i = iEnd + 1;
        } else if (AddSymbolToken(c, lstTokens)) {
            // A sign must follow directly for "e" to be an exponent: "0.0E+0" has one, whereas the
            // "e" in "e/m/d" is left for AddLetterToken to read as a year.
            ++i;
        } else if (cLower == 'e' && i + 1 < szCode.size() && (szCode[i + 1] == '+' || szCode[i + 1] == '-')) {
            lstTokens.push_back({EFormatToken::Exponent, std::string(szCode.substr(i, 2)), 0});
            i += 2;
        } else if (const std::size_t iWord = AddWordToken(szCode, i, lstTokens)) {
            i += iWord;
        } else {
            i = AddLetterToken(szCode, i, lstTokens);
        }
    }
}

// In a date section: "m"/"mm" right after hours or right before seconds are minutes;
// ".0" after seconds is a fraction of a second; number signs are plain characters.
void ResolveDateTokens(CFormatSection& section) {
    auto& lstTokens = section.lstTokens;
    // Finds the nearest date token in one direction, skipping separators and other text. Literal
    // stands for "none found". The index is signed so that stepping left of 0 ends the loop.
    auto neighbourDateKind = [&lstTokens](std::size_t i, int iStep) {
        for (long k = static_cast<long>(i) + iStep; k >= 0 && k < static_cast<long>(lstTokens.size());
             k += iStep) {
            EFormatToken eKind = lstTokens[static_cast<std::size_t>(k)].eKind;
            if (IsDateKind(eKind)) return eKind;
        }
        return EFormatToken::Literal;
    };
    for (std::size_t i = 0; i < lstTokens.size(); ++i) {
        CFormatToken& token = lstTokens[i];
        // In "yyyy-mm-dd hh:mm:ss" the first "mm" lies between a year and a day and stays a month;
        // the second follows hours and becomes minutes. Three or more letters ask for a month name
        // and are left alone.
        if (token.eKind == EFormatToken::Month && token.iCount <= 2) {
            EFormatToken ePrev = neighbourDateKind(i, -1);
            EFormatToken eNext = neighbourDateKind(i, +1);
            if (ePrev == EFormatToken::Hour || ePrev == EFormatToken::ElapsedHours ||
                eNext == EFormatToken::Second || eNext == EFormatToken::ElapsedSeconds) {
                token.eKind = EFormatToken::Minute;
            }
        }
    }
    // The second pass needs the minutes settled and builds a new list, because several tokens may
    // collapse into one while neighbourDateKind still reads the old list.
    std::vector<CFormatToken> lstResolved;
    for (std::size_t i = 0; i < lstTokens.size(); ++i) {
        CFormatToken token = lstTokens[i];
        if (token.eKind == EFormatToken::DecimalPoint) {
            std::size_t iEnd = i + 1;
            // Only "0" placeholders count as fraction digits; "#" and "?" end the run.
            while (iEnd < lstTokens.size() && lstTokens[iEnd].eKind == EFormatToken::Digit &&
                   lstTokens[iEnd].szText == "0")
                ++iEnd;
            EFormatToken ePrev = neighbourDateKind(i, -1);
            bool bAfterSeconds = ePrev == EFormatToken::Second || ePrev == EFormatToken::ElapsedSeconds;
            if (bAfterSeconds && iEnd > i + 1) {
                lstResolved.push_back(
                    {EFormatToken::SubSecond, "", static_cast<int>(std::min<std::size_t>(iEnd - i - 1, 3))});
                i = iEnd - 1;
                continue;
            }
        }
        switch (token.eKind) {
            case EFormatToken::Digit:
            case EFormatToken::DecimalPoint:
            case EFormatToken::Thousands:
            case EFormatToken::Percent:
            case EFormatToken::Exponent:
            case EFormatToken::FractionBar:
                // Only the kind changes; szText still holds the character, so the slashes of
                // "yyyy/m/d" come out as written.
                token.eKind = EFormatToken::Literal;
                break;
            case EFormatToken::AmPm:
                // The marker may stand anywhere in the section and still affects hours placed
                // before it, since the flag is complete before rendering starts.
                section.bTwelveHour = true;
                break;
            default:
                break;
        }
        lstResolved.push_back(std::move(token));
    }
    lstTokens = std::move(lstResolved);
}

}  // namespace

// Compares exactly, without tolerance, so [>=100] takes 100 but not 99.999. An unset condition
// accepts every value.
bool CFormatCondition::Matches(double dX) const {
    switch (eOp) {
        case ECompareOp::None:
            return true;
        case ECompareOp::Less:
            return dX < dValue;
        case ECompareOp::LessEqual:
            return dX <= dValue;
        case ECompareOp::Greater:
            return dX > dValue;
        case ECompareOp::GreaterEqual:
            return dX >= dValue;
        case ECompareOp::Equal:
            return dX == dValue;
        case ECompareOp::NotEqual:
            return dX != dValue;
    }
    return true;
}

std::vector<CFormatSection> ParseNumberFormat(std::string_view szCode) {
    std::vector<CFormatSection> lstSections;
    // The parts are views into szCode, but the tokens copy their text, so the result may outlive
    // the code string.
    for (std::string_view szPart : SplitSections(szCode)) {
        CFormatSection section;
        TokenizeSection(szPart, section);
        for (const CFormatToken& token : section.lstTokens) {
            section.bDate = section.bDate || IsDateKind(token.eKind);
            section.bText = section.bText || token.eKind == EFormatToken::TextAt;
        }
        // This has to run after bDate is known and before digits are counted. In "yyyy.00" the
        // zeros become literals, so the section does not report digit placeholders.
        if (section.bDate) ResolveDateTokens(section);
        for (const CFormatToken& token : section.lstTokens) {
            section.bDigits = section.bDigits || token.eKind == EFormatToken::Digit;
        }
        lstSections.push_back(std::move(section));
    }
    return lstSections;
}
