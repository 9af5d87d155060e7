/*
 * Writes numbers with Chinese numerals, either read out with units or digit by digit.
 * NativeNumberText scans an already formatted number, sends integer runs to ChineseCountingNumber
 * and digits after the point to ChineseDigits, and copies the rest. Both get their numerals from
 * NumeralsOf, where 2 selects the second set and any other value the first. No state is kept
 * between calls.
 */
#include "excel/numfmt/NumberFormatNative.h"

#include <array>

namespace {

struct CNumerals {
    std::array<const char*, 10> digits;
    std::array<const char*, 4> units;  // of a group of four digits: ones, tens, hundreds, thousands
};
constexpr CNumerals kLowerNumerals = {{"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
                                      {"", "十", "百", "千"}};
constexpr CNumerals kUpperNumerals = {{"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"},
                                      {"", "拾", "佰", "仟"}};
// Units of the groups of four digits, from the lowest.
constexpr std::array<const char*, 5> kGroupUnits = {"", "万", "亿", "万亿", "亿亿"};

const CNumerals& NumeralsOf(int iDbNum) {
    return iDbNum == 2 ? kUpperNumerals : kLowerNumerals;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool IsChineseLocale(std::uint16_t iLcid) {
    // The primary language is the low ten bits; Chinese is 0x04 in every region.
    return (iLcid & 0x3FF) == 0x04;
}

std::string ChineseCountingNumber(unsigned long long iValue, int iDbNum, bool bShortTen) {
    const CNumerals& numerals = NumeralsOf(iDbNum);
    if (iValue == 0) return numerals.digits[0];
    std::array<int, kGroupUnits.size()> groups{};
    int iTop = 0;
    // Splits the value into groups of four digits, lowest first; five groups hold the 20 digits a
    // 64-bit value can have. The loop ends at v == 0, so the top group is never zero.
    for (unsigned long long v = iValue; v > 0 && iTop < static_cast<int>(groups.size()); v /= 10000)
        groups[static_cast<std::size_t>(iTop++)] = static_cast<int>(v % 10000);

    std::string szText;
    bool bZeroPending = false;  // zeros were skipped since the last digit said
    for (int g = iTop - 1; g >= 0; --g) {
        int iGroup = groups[static_cast<std::size_t>(g)];
        if (iGroup == 0) {
            // An empty group says neither digits nor unit, but leaves one zero to say before the
            // next digit: 100000005 is "一亿〇五".
            bZeroPending = !szText.empty();
            continue;
        }
        static constexpr int kPowers[] = {1000, 100, 10, 1};
        for (int p = 0; p < 4; ++p) {
            int iDigit = iGroup / kPowers[p] % 10;
            if (iDigit == 0) {
                // A run of zeros is said once, and not at all when no digit follows: 1005 has one
                // "〇", 1000 has none.
                bZeroPending = bZeroPending || !szText.empty();
                continue;
            }
            if (bZeroPending) szText += numerals.digits[0];
            bZeroPending = false;
            // Only a ten that opens the whole text loses its "一": 15 is "十五", but 115 keeps it as
            // "一百一十五".
            bool bBareTen = bShortTen && szText.empty() && iDigit == 1 && p == 2;
            if (!bBareTen) szText += numerals.digits[static_cast<std::size_t>(iDigit)];
            szText += numerals.units[static_cast<std::size_t>(3 - p)];
        }
        szText += kGroupUnits[static_cast<std::size_t>(g)];
    }
    return szText;
}

std::string ChineseDigits(std::string_view szDigits, int iDbNum) {
    const CNumerals& numerals = NumeralsOf(iDbNum);
    std::string szText;
    for (char c : szDigits) {
        if (IsDigit(c))
            szText += numerals.digits[static_cast<std::size_t>(c - '0')];
        else
            szText += c;
    }
    return szText;
}

std::string NativeNumberText(std::string_view szText, int iDbNum) {
    std::string szShown;
    bool bAfterPoint = false;
    std::size_t i = 0;
    while (i < szText.size()) {
        char c = szText[i];
        if (!IsDigit(c)) {
            // The state after a point lasts through other characters until a space, so digits
            // after that space are read with units again.
            bAfterPoint = c == '.' || (bAfterPoint && c != ' ');
            szShown += c;
            ++i;
            continue;
        }
        std::size_t iEnd = i;
        std::string szDigits;
        // In the integer part commas belong to the run, so "1,234" is collected as 1234. After the
        // point a comma ends it.
        while (iEnd < szText.size() && (IsDigit(szText[iEnd]) || (!bAfterPoint && szText[iEnd] == ','))) {
            if (szText[iEnd] != ',') szDigits += szText[iEnd];
            ++iEnd;
        }
        // A comma that ends the run is a literal, not grouping.
        while (iEnd > i && szText[iEnd - 1] == ',') --iEnd;
        // Nineteen digits always fit in the 64-bit value below, twenty may not, so longer runs are
        // shown digit by digit.
        if (bAfterPoint || szDigits.size() > 19) {
            szShown += ChineseDigits(szDigits, iDbNum);
        } else {
            unsigned long long iValue = 0;
            for (char d : szDigits) iValue = iValue * 10 + static_cast<unsigned long long>(d - '0');
            szShown += ChineseCountingNumber(iValue, iDbNum, false);
        }
        // Continues after the run; a trailing comma given back above is then copied as an ordinary
        // character.
        i = iEnd;
    }
    return szShown;
}
