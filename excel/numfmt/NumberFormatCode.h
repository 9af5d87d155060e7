#pragma once
// A number format code taken apart: sections separated by ";", each a list of tokens with
// its condition. The number, date and text renderers walk these tokens.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class EFormatToken : std::uint8_t {
    Literal,         // shown as written: quoted text, escaped characters, the blank of "_x"
    Fill,            // "*x": x repeats to fill the cell; shown once
    Digit,           // digit placeholder "0", "#" or "?" (szText)
    DecimalPoint,    // "."
    Thousands,       // ",": grouping or scaling by 1000, decided by its neighbours
    Percent,         // "%": value times 100
    Exponent,        // "E+", "E-", "e+", "e-" as written
    FractionBar,     // "/"
    General,         // the word General inside a code
    TextAt,          // "@": the cell's text
    Year,            // iCount letters y; "e" (the year of the era: the year itself here) as 4
    Month,           // iCount letters m that are not minutes
    Day,             // iCount letters d
    Hour,            // iCount letters h
    Minute,          // m or mm after an hour or before seconds
    Second,          // iCount letters s
    SubSecond,       // ".0", ".00", ".000" after seconds: iCount digits
    AmPm,            // "AM/PM", "A/P", "上午/下午" as written: morning text "/" afternoon text
    ElapsedHours,    // [h], [hh]
    ElapsedMinutes,  // [m], [mm]
    ElapsedSeconds,  // [s], [ss]
    WeekdayCjk,      // "aaa" (一) or "aaaa" (星期一)
};

struct CFormatToken {
    EFormatToken eKind = EFormatToken::Literal;
    std::string szText;
    int iCount = 0;
};

enum class ECompareOp : std::uint8_t { None, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

// A section's condition such as [>=100]; None matches every value.
struct CFormatCondition {
    ECompareOp eOp = ECompareOp::None;
    double dValue = 0;

    bool IsSet() const { return eOp != ECompareOp::None; }
    bool Matches(double dX) const;
};

struct CFormatSection {
    std::vector<CFormatToken> lstTokens;
    CFormatCondition condition;
    bool bDate = false;        // has date or time parts: the value is a serial date
    bool bTwelveHour = false;  // has AM/PM: hours count 1-12
    bool bText = false;        // has "@"
    bool bDigits = false;      // has digit placeholders
    std::uint16_t iLcid = 0;   // locale of a [$-804] tag: day and month names, AM/PM; 0 none
    std::uint8_t iDbNum = 0;   // [DBNum1] Chinese numerals, [DBNum2] their financial forms; 0 none
};

// The sections of a code in order; one empty section for an empty code.
std::vector<CFormatSection> ParseNumberFormat(std::string_view szCode);
