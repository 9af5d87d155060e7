#include "excel/numfmt/NumberFormat.h"

#include "excel/numfmt/NumberFormatCode.h"
#include "excel/numfmt/NumberFormatDate.h"
#include "excel/numfmt/NumberFormatDigits.h"
#include "excel/numfmt/NumberFormatNative.h"
#include "excel/numfmt/NumberFormatNumeric.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

struct CBuiltinFormat {
    int iId;
    std::string_view szCode;
};

// The formats a workbook names by id alone. Where the text depends on the language, these
// are the zh-CN ones the users' spreadsheet shows.
constexpr CBuiltinFormat kBuiltinFormats[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "¥#,##0;¥\\-#,##0"},
    {6, "¥#,##0;[Red]¥\\-#,##0"},
    {7, "¥#,##0.00;¥\\-#,##0.00"},
    {8, "¥#,##0.00;[Red]¥\\-#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "yyyy/m/d"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "yyyy/m/d h:mm"},
    {27, "yyyy\"年\"m\"月\""},
    {28, "m\"月\"d\"日\""},
    {29, "m\"月\"d\"日\""},
    {30, "m-d-yy"},
    {31, "yyyy\"年\"m\"月\"d\"日\""},
    {32, "h\"时\"mm\"分\""},
    {33, "h\"时\"mm\"分\"ss\"秒\""},
    {34, "上午/下午h\"时\"mm\"分\""},
    {35, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
    {36, "yyyy\"年\"m\"月\""},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {41, "_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "},
    {42, "_ ¥* #,##0_ ;_ ¥* \\-#,##0_ ;_ ¥* \"-\"_ ;_ @_ "},
    {43, "_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ "},
    {44, "_ ¥* #,##0.00_ ;_ ¥* \\-#,##0.00_ ;_ ¥* \"-\"??_ ;_ @_ "},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
    {50, "yyyy\"年\"m\"月\""},
    {51, "m\"月\"d\"日\""},
    {52, "yyyy\"年\"m\"月\""},
    {53, "m\"月\"d\"日\""},
    {54, "m\"月\"d\"日\""},
    {55, "上午/下午h\"时\"mm\"分\""},
    {56, "上午/下午h\"时\"mm\"分\"ss\"秒\""},
    {57, "yyyy\"年\"m\"月\""},
    {58, "m\"月\"d\"日\""},
};

struct CSystemFormat {
    std::string_view szTag;
    std::string_view szCode;
};

// Codes that stand for the system's long date or time whatever follows the tag; shown as
// the users' zh-CN system writes them.
constexpr CSystemFormat kSystemFormats[] = {
    {"[$-f800]", "yyyy\"年\"m\"月\"d\"日\""},
    {"[$-x-sysdate]", "yyyy\"年\"m\"月\"d\"日\""},
    {"[$-f400]", "h:mm:ss"},
    {"[$-x-systime]", "h:mm:ss"},
};

bool StartsWithNoCase(std::string_view szText, std::string_view szPrefix) {
    return szText.size() >= szPrefix.size() &&
           std::equal(szPrefix.begin(), szPrefix.end(), szText.begin(),
                      [](char a, char b) { return a == FoldAsciiLetter(b); });
}

std::string_view ResolveSystemFormat(std::string_view szCode) {
    for (const CSystemFormat& format : kSystemFormats) {
        if (StartsWithNoCase(szCode, format.szTag)) return format.szCode;
    }
    return szCode;
}

bool IsGeneralCode(std::string_view szCode) {
    if (szCode.empty()) return true;
    if (szCode.size() != 7) return false;
    return std::equal(szCode.begin(), szCode.end(), "general",
                      [](char a, char b) { return FoldAsciiLetter(a) == b; });
}

std::string FormatGeneral(double dValue) {
    // Whole numbers that fit the General width are their digits: most numbers in sheets are
    // such, and they need no decimal expansion and rounding.
    if (std::fabs(dValue) < 1e11 && std::trunc(dValue) == dValue) {
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(dValue));
        return std::string(digits, end);
    }
    std::string szDigits = FormatGeneralDigits(dValue);
    return dValue < 0 ? "-" + szDigits : szDigits;
}

// The sections that numbers use: all but the text section (the fourth, or one made of "@"
// and literals only).
std::vector<const CFormatSection*> NumberSectionsOf(const std::vector<CFormatSection>& lstSections) {
    std::vector<const CFormatSection*> lstNumber;
    for (std::size_t i = 0; i < std::min<std::size_t>(lstSections.size(), 3); ++i) {
        const CFormatSection& section = lstSections[i];
        if (section.bText && !section.bDigits && !section.bDate) break;
        lstNumber.push_back(&section);
    }
    return lstNumber;
}

// Which number section shows dValue: by the conditions where the code has them, else
// positive (and zero with two sections), negative, zero. Nothing when no section takes it.
std::optional<std::size_t> ChooseSection(const std::vector<const CFormatSection*>& lstNumber, double dValue) {
    const std::size_t n = lstNumber.size();
    bool bConditions = lstNumber[0]->condition.IsSet() || (n > 1 && lstNumber[1]->condition.IsSet());
    if (!bConditions) {
        if (n == 1 || dValue > 0 || (n == 2 && dValue == 0)) return 0;
        if (dValue < 0) return 1;
        return 2;
    }
    CFormatCondition first = lstNumber[0]->condition;
    if (!first.IsSet()) first = {n >= 3 ? ECompareOp::Greater : ECompareOp::GreaterEqual, 0};
    if (first.Matches(dValue)) return 0;
    if (n == 1) return std::nullopt;
    CFormatCondition second = lstNumber[1]->condition;
    if (!second.IsSet() && n >= 3) second = {ECompareOp::Less, 0};
    if (second.Matches(dValue)) return 1;
    if (n >= 3) return 2;
    return std::nullopt;
}

// A section shows the minus sign of a negative value unless it only ever receives negative
// values (the negative section, or one whose condition admits nothing else: [<0], [<=-25]).
// Its share of the values is a union of intervals bounded by the condition values, so
// trying zero, those values and just above them decides it.
bool ShowsMinusSign(const std::vector<const CFormatSection*>& lstNumber, std::size_t iChosen) {
    std::vector<double> lstProbes = {0.0, std::numeric_limits<double>::min(),
                                     std::numeric_limits<double>::max()};
    for (const CFormatSection* pSection : lstNumber) {
        if (!pSection->condition.IsSet()) continue;
        double dBound = pSection->condition.dValue;
        lstProbes.push_back(dBound);
        lstProbes.push_back(std::nextafter(dBound, std::numeric_limits<double>::infinity()));
    }
    return std::any_of(lstProbes.begin(), lstProbes.end(), [&](double dProbe) {
        return dProbe >= 0 && ChooseSection(lstNumber, dProbe) == iChosen;
    });
}

std::string RenderTextSection(const CFormatSection& section, std::string_view szText) {
    std::string szShown;
    for (const CFormatToken& token : section.lstTokens) {
        if (token.eKind == EFormatToken::TextAt || token.eKind == EFormatToken::General)
            szShown += szText;
        else if (token.eKind == EFormatToken::Literal || token.eKind == EFormatToken::Fill)
            szShown += token.szText;
    }
    return szShown;
}

}  // namespace

std::string_view BuiltinNumberFormat(int iFormatId) {
    for (const CBuiltinFormat& format : kBuiltinFormats) {
        if (format.iId == iFormatId) return format.szCode;
    }
    return "";
}

std::string FormatNumber(double dValue, std::string_view szFormatCode, bool b1904Dates) {
    if (!std::isfinite(dValue)) return "#NUM!";  // a sheet holds no such number
    if (dValue == 0) dValue = 0;                 // -0 shows as 0
    if (IsGeneralCode(szFormatCode)) return FormatGeneral(dValue);
    std::vector<CFormatSection> lstSections = ParseNumberFormat(ResolveSystemFormat(szFormatCode));
    std::vector<const CFormatSection*> lstNumber = NumberSectionsOf(lstSections);
    if (lstNumber.empty()) return FormatGeneral(dValue);

    std::optional<std::size_t> iChosen = ChooseSection(lstNumber, dValue);
    if (!iChosen) return std::string(kNumberFormatOverflow);
    const CFormatSection& section = *lstNumber[*iChosen];
    bool bMinus = dValue < 0 && ShowsMinusSign(lstNumber, *iChosen);
    double dShown = std::fabs(dValue);
    if (section.bDate) {
        // A negative date exists only where the section strips the sign, or in the 1904 system,
        // which shows it with a minus sign ("-12:00").
        if (bMinus && !b1904Dates) return std::string(kNumberFormatOverflow);
        std::optional<std::string> szDate = RenderDateSection(section, dShown, b1904Dates);
        if (!szDate) return std::string(kNumberFormatOverflow);
        return bMinus ? "-" + *szDate : *szDate;
    }
    CNumberText number = RenderNumberSection(section, dShown);
    // A code of one section shows a value that rounds to nothing without its sign: -0.001
    // under "0.00" is "0.00". With more sections the sign stays.
    if (number.bOnlyZeros && lstSections.size() == 1) bMinus = false;
    if (section.iDbNum) number.szText = NativeNumberText(number.szText, section.iDbNum);
    return bMinus ? "-" + number.szText : number.szText;
}

std::string FormatText(std::string_view szText, std::string_view szFormatCode) {
    std::vector<CFormatSection> lstSections = ParseNumberFormat(szFormatCode);
    if (lstSections.size() >= 4) return RenderTextSection(lstSections[3], szText);
    for (const CFormatSection& section : lstSections) {
        if (section.bText) return RenderTextSection(section, szText);
    }
    return std::string(szText);
}

bool IsDateFormat(std::string_view szFormatCode) {
    if (IsGeneralCode(szFormatCode)) return false;
    return ParseNumberFormat(szFormatCode).front().bDate;
}
