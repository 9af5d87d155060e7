/*
 * Turns a double into decimal digits, then rounds and splits those digits as text, so the rounding
 * never works on the binary value. ToDecimalDigits comes first; the two Round functions shorten
 * its result in place through KeepDigits, which moves the point when a carry adds a digit.
 * IntegerDigitsOf and FractionDigitsOf only read and cut, so a caller has to round before reading.
 * FormatGeneralDigits runs this chain for the General format and picks plain or scientific text by
 * exponent and width.
 */
#include "excel/numfmt/NumberFormatDigits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kKeptDigits = 15;
constexpr std::size_t kGeneralWidth = 11;  // characters of a General number, sign not counted

void StripTrailingZeros(CDecimalDigits& number) {
    std::size_t iEnd = number.szDigits.find_last_not_of('0');
    // With nothing but zeros left, the digits become empty, which is how zero is represented.
    number.szDigits.erase(iEnd == std::string::npos ? 0 : iEnd + 1);
}

// Keeps the first iKeep digits, rounding half up on the digit after them.
void KeepDigits(CDecimalDigits& number, int iKeep) {
    if (number.IsZero() || iKeep >= static_cast<int>(number.szDigits.size())) return;
    // The cut lies above the first digit's neighbour, so the value is below half a unit: 0.004 to
    // one decimal gives iKeep -1 and becomes zero.
    if (iKeep < 0) {
        number.szDigits.clear();
        return;
    }
    bool bUp = number.szDigits[static_cast<std::size_t>(iKeep)] >= '5';
    number.szDigits.resize(static_cast<std::size_t>(iKeep));
    if (bUp) {
        // The carry runs left over nines. 9.995 to two decimals keeps "999", turns it into "000",
        // then gets a leading 1 and a point one place further right: 10. With iKeep 0 the loop is
        // skipped, so 0.006 becomes 0.01.
        int i = iKeep - 1;
        while (i >= 0 && number.szDigits[static_cast<std::size_t>(i)] == '9') {
            number.szDigits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++number.szDigits[static_cast<std::size_t>(i)];
        } else {
            number.szDigits.insert(number.szDigits.begin(), '1');
            ++number.iPointPos;
        }
    }
    StripTrailingZeros(number);
}

std::string ScientificGeneral(CDecimalDigits number) {
    int iExponent = number.iPointPos - 1;
    // Three exponent digits leave room for one mantissa digit less.
    RoundToSignificantDigits(number, std::abs(iExponent) >= 100 ? 5 : 6);
    // Read again because rounding may carry: 999999999999 becomes a single digit 1 with exponent
    // 12, not 11.
    iExponent = number.iPointPos - 1;
    std::string szText(1, number.szDigits[0]);
    if (number.szDigits.size() > 1) szText += "." + number.szDigits.substr(1);
    char szExponent[16];
    std::snprintf(szExponent, sizeof szExponent, "E%c%02d", iExponent < 0 ? '-' : '+', std::abs(iExponent));
    return szText + szExponent;
}

}  // namespace

CDecimalDigits ToDecimalDigits(double dValue) {
    CDecimalDigits number;
    if (dValue == 0 || !std::isfinite(dValue)) return number;
    char szBuffer[40];
    std::snprintf(szBuffer, sizeof szBuffer, "%.*e", kKeptDigits - 1, std::fabs(dValue));
    // "d.dddddddddddddde+XX"
    for (const char* p = szBuffer; *p != 'e' && *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') number.szDigits += *p;
    }
    const char* pExponent = std::strchr(szBuffer, 'e');
    number.iPointPos = (pExponent ? std::atoi(pExponent + 1) : 0) + 1;
    StripTrailingZeros(number);
    return number;
}

void RoundToFractionDigits(CDecimalDigits& number, int iCount) {
    KeepDigits(number, number.iPointPos + iCount);
}

void RoundToSignificantDigits(CDecimalDigits& number, int iCount) {
    KeepDigits(number, iCount);
}

std::string IntegerDigitsOf(const CDecimalDigits& number) {
    if (number.IsZero() || number.iPointPos <= 0) return "";
    std::string szDigits = number.szDigits.substr(0, static_cast<std::size_t>(number.iPointPos));
    // Stripped zeros come back here: digits "12" with iPointPos 5 give "12000".
    szDigits.append(static_cast<std::size_t>(number.iPointPos) - szDigits.size(), '0');
    return szDigits;
}

std::string FractionDigitsOf(const CDecimalDigits& number, int iCount) {
    std::string szDigits;
    for (int i = 0; i < iCount; ++i) {
        // Negative for zeros right after the point: 0.004 has iPointPos -2, so the digits read are
        // 0, 0, 4.
        int iIndex = number.iPointPos + i;
        bool bInside = iIndex >= 0 && iIndex < static_cast<int>(number.szDigits.size());
        szDigits += bInside ? number.szDigits[static_cast<std::size_t>(iIndex)] : '0';
    }
    return szDigits;
}

std::string FormatGeneralDigits(double dValue) {
    CDecimalDigits number = ToDecimalDigits(dValue);
    if (number.IsZero()) return "0";
    int iExponent = number.iPointPos - 1;
    if (iExponent < -4 || iExponent > 10) return ScientificGeneral(number);

    // Plain decimal: as many fraction digits as fit beside the integer digits and the point.
    int iIntegerChars = iExponent >= 0 ? iExponent + 1 : 1;
    // For 1234.5678 there are 4 integer characters and the point, leaving 6 fraction digits.
    int iFraction = std::max(0, static_cast<int>(kGeneralWidth) - iIntegerChars - 1);
    CDecimalDigits rounded = number;
    RoundToFractionDigits(rounded, iFraction);
    std::string szInteger = IntegerDigitsOf(rounded);
    // Rounding can add an integer digit: 99999999999.5 becomes 12 digits long and is shown as
    // 1E+11, built from the unrounded digits.
    if (szInteger.size() > kGeneralWidth) return ScientificGeneral(number);
    std::string szFraction = FractionDigitsOf(rounded, iFraction);
    szFraction.erase(szFraction.find_last_not_of('0') + 1);
    std::string szText = szInteger.empty() ? "0" : szInteger;
    if (!szFraction.empty()) szText += "." + szFraction;
    return szText;
}
