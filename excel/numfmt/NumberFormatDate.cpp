/*
 * Renders a serial day number with a time fraction as text, following the tokens of one date
 * section. RenderDateSection rounds the value once to whole units of the smallest time shown,
 * splits the result into a day and a time of day, and derives every field from those integers, so
 * the fields cannot disagree about a carry. SheetDateOf turns the day into a calendar date and
 * weekday, including the days that exist only in the 1900 system. The section's locale and numeral
 * style then choose between English and Chinese names and between plain and Chinese digits.
 */
#include "excel/numfmt/NumberFormatDate.h"

#include "excel/numfmt/NumberFormatNative.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long kLastSerial1900 = 2958465;  // 9999-12-31
// The same last day counted from the later start: 2958465 - 1462 = 2957003.
constexpr long kLastSerial1904 = 2957003;
constexpr long kDaysFrom1900To1904 = 1462;

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
constexpr const char* kWeekdaysCjk[] = {"日", "一", "二", "三", "四", "五", "六"};

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, counted in 400-year
// eras so that every year is handled by the same arithmetic.
long DaysFromCivil(int iYear, int iMonth, int iDay) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end of its year, where it shifts no other month.
    int y = iYear - (iMonth <= 2 ? 1 : 0);
    long iEra = (y >= 0 ? y : y - 399) / 400;
    long iYearOfEra = y - iEra * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0 for March,
    // 31 for April, 61 for May.
    long iDayOfYear = (153 * (iMonth + (iMonth > 2 ? -3 : 9)) + 2) / 5 + iDay - 1;
    long iDayOfEra = iYearOfEra * 365 + iYearOfEra / 4 - iYearOfEra / 100 + iDayOfYear;
    // A 400-year era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, so
    // 1970-01-01 itself gives 0.
    return iEra * 146097 + iDayOfEra - 719468;
}

void CivilFromDays(long iDays, int& iYear, int& iMonth, int& iDay) {
    // Reverses DaysFromCivil step by step, so both must keep the same March-based year and the
    // same offset. Day 0 becomes 719468, which is era 4, year of era 369 and day of year 306, and
    // so 1970-01-01.
    iDays += 719468;
    // Division truncates toward zero; subtracting 146096 first makes it round down for days before
    // the first era.
    long iEra = (iDays >= 0 ? iDays : iDays - 146096) / 146097;
    long iDayOfEra = iDays - iEra * 146097;
    long iYearOfEra = (iDayOfEra - iDayOfEra / 1460 + iDayOfEra / 36524 - iDayOfEra / 146096) / 365;
    long iDayOfYear = iDayOfEra - (365 * iYearOfEra + iYearOfEra / 4 - iYearOfEra / 100);
    long iMonthIndex = (5 * iDayOfYear + 2) / 153;
    iDay = static_cast<int>(iDayOfYear - (153 * iMonthIndex + 2) / 5 + 1);
    iMonth = static_cast<int>(iMonthIndex < 10 ? iMonthIndex + 3 : iMonthIndex - 9);
    iYear = static_cast<int>(iYearOfEra + iEra * 400 + (iMonth <= 2 ? 1 : 0));
}

// The width is a minimum and longer numbers are not cut: 7 at width 2 gives "07", 125 gives "125".
// Elapsed hours rely on this.
std::string Padded(long iValue, int iWidth) {
    std::string szText = std::to_string(iValue);
    if (static_cast<int>(szText.size()) < iWidth)
        szText.insert(0, static_cast<std::size_t>(iWidth) - szText.size(), '0');
    return szText;
}

// The morning or afternoon half of "AM/PM", "A/P", "上午/下午"; a Chinese locale says AM/PM
// in Chinese.
std::string DayHalfText(const std::string& szMarker, bool bAfternoon, bool bChinese) {
    // Among the markers the parser produces, only "AM/PM" has five bytes, so "A/P" keeps its
    // letters under a Chinese locale.
    std::string szShown = bChinese && szMarker.size() == 5 ? std::string("上午/下午") : szMarker;
    std::size_t iSlash = szShown.find('/');
    return bAfternoon ? szShown.substr(iSlash + 1) : szShown.substr(0, iSlash);
}

// How one section shows the numbers of a date: digits, or Chinese numerals under [DBNum1/2].
struct CDateNumbers {
    int iDbNum = 0;

    std::string Number(long iValue, int iWidth) const {
        // Chinese numerals ignore the width, so "d" and "dd" look alike under them. Year pads
        // first and converts the padded digits, so the width still counts there.
        return iDbNum ? ChineseCountingNumber(static_cast<unsigned long long>(iValue), iDbNum, true)
                      : Padded(iValue, iWidth);
    }
    std::string Year(long iYear, int iWidth) const {
        std::string szDigits = Padded(iYear, iWidth);
        return iDbNum ? ChineseDigits(szDigits, iDbNum) : szDigits;
    }
};

std::string MonthName(const CSheetDate& date, int n, bool bChinese) {
    if (bChinese) {
        // "3月", "三月", "三"
        std::string szLong =
            ChineseCountingNumber(static_cast<unsigned long long>(date.iMonth), 1, true) + "月";
        if (n == 3) return std::to_string(date.iMonth) + "月";
        // Cuts after the bytes of one Chinese character, since a cut by character count would
        // split the UTF-8 sequence.
        if (n == 5) return szLong.substr(0, std::string_view("一").size());
        return szLong;
    }
    if (n == 3) return std::string(kMonthNames[date.iMonth - 1]).substr(0, 3);
    // Five letters give the initial only, so January, June and July all show "J". Four letters, or
    // more than five, give the full name.
    if (n == 5) return std::string(1, kMonthNames[date.iMonth - 1][0]);
    return kMonthNames[date.iMonth - 1];
}

std::string WeekdayName(const CSheetDate& date, int n, bool bChinese) {
    if (bChinese)
        return n == 3 ? kWeekdaysCjk[date.iWeekday] : std::string("星期") + kWeekdaysCjk[date.iWeekday];
    if (n == 3) return std::string(kWeekdayNames[date.iWeekday]).substr(0, 3);
    return kWeekdayNames[date.iWeekday];
}

}  // namespace

CSheetDate SheetDateOf(long iSerial, bool b1904Dates) {
    CSheetDate date;
    long iSerial1900 = b1904Dates ? iSerial + kDaysFrom1900To1904 : iSerial;
    // Serial 1 is a Sunday in the 1900 system; the phantom 29 February keeps that count.
    date.iWeekday = static_cast<int>((iSerial1900 + 6) % 7);
    if (b1904Dates) {
        CivilFromDays(DaysFromCivil(1904, 1, 1) + iSerial, date.iYear, date.iMonth, date.iDay);
    } else if (iSerial == 0) {
        // Serial 0 is shown as day 0 of January 1900, which no calendar arithmetic would give. The
        // weekday computed above is carried over here and for serial 60.
        date = {1900, 1, 0, date.iWeekday};
    } else if (iSerial == 60) {
        date = {1900, 2, 29, date.iWeekday};
    } else {
        // The epoch moves back one day after the phantom date, so real dates continue without a
        // gap: serial 59 is 28 February 1900 and serial 61 is 1 March 1900.
        long iEpoch = iSerial < 60 ? DaysFromCivil(1899, 12, 31) : DaysFromCivil(1899, 12, 30);
        CivilFromDays(iEpoch + iSerial, date.iYear, date.iMonth, date.iDay);
    }
    return date;
}

std::optional<std::string> RenderDateSection(const CFormatSection& section, double dValue, bool b1904Dates) {
    // Written as a negated comparison so that NaN is rejected along with negative values.
    if (!(dValue >= 0) || !std::isfinite(dValue)) return std::nullopt;
    int iSubDigits = 0;
    for (const CFormatToken& token : section.lstTokens) {
        if (token.eKind == EFormatToken::SubSecond) iSubDigits = std::max(iSubDigits, token.iCount);
    }
    // Round once to the smallest unit shown, so 23:59:59.6 becomes the next day's 0:00:00.
    long iUnitsPerSecond = 1;
    for (int k = 0; k < iSubDigits; ++k) iUnitsPerSecond *= 10;
    const long long iUnitsPerDay = 86400LL * iUnitsPerSecond;
    // A coarse limit that keeps the product below within the range of llround. The exact limit is
    // tested after rounding, because rounding can carry the last day past the end.
    if (dValue > static_cast<double>(kLastSerial1900 + 1)) return std::nullopt;
    // For 1.75 without second fractions this is 151200 units: serial 1 and 64800 seconds of the
    // day, or 18:00.
    long long iUnits = std::llround(dValue * static_cast<double>(iUnitsPerDay));
    long iSerial = static_cast<long>(iUnits / iUnitsPerDay);
    if (iSerial > (b1904Dates ? kLastSerial1904 : kLastSerial1900)) return std::nullopt;
    long long iUnitsOfDay = iUnits % iUnitsPerDay;
    long iSubSecond = static_cast<long>(iUnitsOfDay % iUnitsPerSecond);
    long iSecondOfDay = static_cast<long>(iUnitsOfDay / iUnitsPerSecond);
    long long iTotalSeconds = static_cast<long long>(iSerial) * 86400 + iSecondOfDay;
    int iHour = static_cast<int>(iSecondOfDay / 3600);
    CSheetDate date = SheetDateOf(iSerial, b1904Dates);

    const CDateNumbers numbers{section.iDbNum};
    const bool bChinese = IsChineseLocale(section.iLcid);
    std::string szText;
    for (const CFormatToken& token : section.lstTokens) {
        int n = token.iCount;
        switch (token.eKind) {
            case EFormatToken::Year:
                // One or two letters show the last two digits, so 2005 becomes "05"; three or more
                // show four.
                szText += n <= 2 ? numbers.Year(date.iYear % 100, 2) : numbers.Year(date.iYear, 4);
                break;
            case EFormatToken::Month:
                szText += n <= 2 ? numbers.Number(date.iMonth, n) : MonthName(date, n, bChinese);
                break;
            case EFormatToken::Day:
                szText += n <= 2 ? numbers.Number(date.iDay, n) : WeekdayName(date, n, bChinese);
                break;
            case EFormatToken::WeekdayCjk:
                szText += WeekdayName(date, n, true);
                break;
            case EFormatToken::Hour: {
                // On a 12-hour clock both 0 and 12 show as 12, and 13 shows as 1.
                int iShown = section.bTwelveHour ? (iHour % 12 == 0 ? 12 : iHour % 12) : iHour;
                szText += numbers.Number(iShown, std::min(n, 2));
                break;
            }
            case EFormatToken::Minute:
                // At second 5025 of the day, 5025 / 60 = 83 and 83 % 60 = 23, the minutes of
                // 1:23:45.
                szText += numbers.Number(iSecondOfDay / 60 % 60, std::min(n, 2));
                break;
            case EFormatToken::Second:
                szText += numbers.Number(iSecondOfDay % 60, std::min(n, 2));
                break;
            case EFormatToken::SubSecond:
                // Padding to the finest precision comes before the cut: 45 thousandths become
                // "045", and a one-digit token then shows ".0". Without the padding it would show
                // ".4".
                szText += "." + Padded(iSubSecond, iSubDigits).substr(0, static_cast<std::size_t>(n));
                break;
            case EFormatToken::ElapsedHours:
                // Whole days are included, so 1.5 shows 36 under [h]. The number of letters is
                // only a minimum width.
                szText += Padded(static_cast<long>(iTotalSeconds / 3600), n);
                break;
            case EFormatToken::ElapsedMinutes:
                szText += Padded(static_cast<long>(iTotalSeconds / 60), n);
                break;
            case EFormatToken::ElapsedSeconds:
                szText += Padded(static_cast<long>(iTotalSeconds), n);
                break;
            case EFormatToken::AmPm:
                // Uses the 24-hour value, since the hour shown on a 12-hour clock no longer tells
                // morning from afternoon.
                szText += DayHalfText(token.szText, iHour >= 12, bChinese);
                break;
            case EFormatToken::Literal:
            case EFormatToken::Fill:
                szText += token.szText;
                break;
            default:
                // General and "@" can still occur in a date section and add no text.
                break;
        }
    }
    return szText;
}
