/*
 * Shows a non-negative value under a number section in two passes: placeholders first get their
 * text, then the tokens are written out in order. AnalyzeLayout finds the point, exponent,
 * fraction bar, grouping and scaling, and RenderNumberSection uses that to choose the decimal,
 * scientific or fraction renderer. Each renderer rounds before it splits the digits, fills a text
 * table indexed like the token list, and hands it to EmitTokens. Sections without digit
 * placeholders go straight to EmitTokens.
 */
#include "excel/numfmt/NumberFormatNumeric.h"

#include "excel/numfmt/NumberFormatDigits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Being the largest size_t, a missing position acts as "past the end" in std::min and in range
// limits, so many callers need no separate test.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

using CTokenList = std::vector<CFormatToken>;

bool IsDigitAt(const CTokenList& lstTokens, std::size_t i) {
    return i < lstTokens.size() && lstTokens[i].eKind == EFormatToken::Digit;
}

bool IsFixedDenominatorAt(const CTokenList& lstTokens, std::size_t i) {
    return i < lstTokens.size() && lstTokens[i].eKind == EFormatToken::Literal &&
           lstTokens[i].szText.size() == 1 && lstTokens[i].szText[0] >= '0' && lstTokens[i].szText[0] <= '9';
}

// What a placeholder shows where the number has no digit: "0" a zero, "?" a blank, "#" nothing.
std::string EmptySlotText(const std::string& szPlaceholder) {
    if (szPlaceholder == "0") return "0";
    if (szPlaceholder == "?") return " ";
    return "";
}

// The placeholders of a fraction around its bar: the run of digit placeholders nearest
// before it and the run (or the fixed number, "?/8") nearest after it; text may stand
// between them and the bar ("? \"a\" / \"b\" ?").
struct CFractionParts {
    std::size_t iNumeratorStart = kNone, iNumeratorEnd = kNone;
    std::size_t iDenominatorStart = kNone, iDenominatorEnd = kNone;
    bool bFixed = false;
};

// Either side stays kNone when no placeholder is found there; the caller then does not take the
// bar as a fraction. End positions are one past the last token of the run.
CFractionParts FindFractionParts(const CTokenList& lstTokens, std::size_t iBar) {
    CFractionParts parts;
    std::size_t i = iBar;
    while (i > 0 && lstTokens[i - 1].eKind == EFormatToken::Literal) --i;
    if (i > 0 && IsDigitAt(lstTokens, i - 1)) {
        parts.iNumeratorEnd = i;
        while (i > 0 && IsDigitAt(lstTokens, i - 1)) --i;
        parts.iNumeratorStart = i;
    }
    std::size_t k = iBar + 1;
    while (k < lstTokens.size() && lstTokens[k].eKind == EFormatToken::Literal &&
           !IsFixedDenominatorAt(lstTokens, k))
        ++k;
    // Decides how the run after the bar is read, so it has to be known before the loop below. A
    // run that starts with a digit placeholder is not fixed.
    parts.bFixed = IsFixedDenominatorAt(lstTokens, k);
    if (parts.bFixed || IsDigitAt(lstTokens, k)) {
        parts.iDenominatorStart = k;
        // A fixed denominator is a number: "?/10" reads its "0" as a digit of it.
        while (parts.bFixed ? IsFixedDenominatorAt(lstTokens, k) ||
                                  (IsDigitAt(lstTokens, k) && lstTokens[k].szText == "0")
                            : IsDigitAt(lstTokens, k))
            ++k;
        parts.iDenominatorEnd = k;
    }
    return parts;
}

// Where the parts of a number section are.
struct CNumberLayout {
    std::size_t iPoint = kNone;     // the decimal point
    std::size_t iExponent = kNone;  // "E+" / "E-"
    std::size_t iBar = kNone;       // a fraction bar with placeholders on both sides
    bool bGrouping = false;         // a comma between integer placeholders
    int iShift = 0;                 // decimal places the value moves: +2 per "%", -3 per scaling comma
    std::vector<bool> lstHidden;    // commas that group or scale show nothing themselves
};

// One pass over the tokens finds the marks, and a second one judges the commas, because their
// meaning depends on where the point and the exponent are.
CNumberLayout AnalyzeLayout(const CTokenList& lstTokens) {
    CNumberLayout layout;
    const std::size_t n = lstTokens.size();
    layout.lstHidden.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        EFormatToken eKind = lstTokens[i].eKind;
        if (eKind == EFormatToken::Exponent && layout.iExponent == kNone) layout.iExponent = i;
        // Only the first point counts, and only before the exponent; a later one is written as
        // plain text by EmitTokens.
        if (eKind == EFormatToken::DecimalPoint && layout.iPoint == kNone && layout.iExponent == kNone)
            layout.iPoint = i;
        if (eKind == EFormatToken::Percent) layout.iShift += 2;
        if (eKind == EFormatToken::FractionBar && layout.iBar == kNone) {
            CFractionParts fraction = FindFractionParts(lstTokens, i);
            if (fraction.iNumeratorStart != kNone && fraction.iDenominatorStart != kNone) layout.iBar = i;
        }
    }
    // An exponent wins over a fraction bar, which is then shown as an ordinary character.
    if (layout.iExponent != kNone) layout.iBar = kNone;
    // Without an exponent this is the token count. Commas after the exponent mark are not
    // examined, so they stay visible.
    const std::size_t iMantissaEnd = std::min(layout.iExponent, n);
    for (std::size_t a = 0; a < iMantissaEnd; ++a) {
        if (lstTokens[a].eKind != EFormatToken::Thousands) continue;
        std::size_t b = a;
        while (b < iMantissaEnd && lstTokens[b].eKind == EFormatToken::Thousands) ++b;
        bool bAfterDigit = a > 0 && IsDigitAt(lstTokens, a - 1);
        bool bBeforeDigit = IsDigitAt(lstTokens, b);
        bool bInIntegerPart = layout.iPoint == kNone || a < layout.iPoint;
        // Three cases for a run of commas. In "#,##0" it stands between integer placeholders and
        // groups. In "0.0,," it follows a placeholder and scales by 3 places per comma, here a
        // shift of -6. With no placeholder before it, it is plain text. "#,##0," both groups and
        // scales, as the two runs are judged apart.
        if (bAfterDigit && bBeforeDigit && bInIntegerPart) {
            layout.bGrouping = true;
        } else if (bAfterDigit) {
            layout.iShift -= 3 * static_cast<int>(b - a);  // each trailing comma divides by 1000
        } else {
            // Leaves a on the last comma of the run, so the loop's increment moves to the token
            // after it.
            a = b - 1;
            continue;  // a plain comma, shown as written
        }
        for (std::size_t k = a; k < b; ++k) layout.lstHidden[k] = true;
        a = b - 1;
    }
    return layout;
}

std::vector<std::size_t> DigitSlotsIn(const CTokenList& lstTokens, std::size_t iBegin, std::size_t iEnd) {
    std::vector<std::size_t> lstSlots;
    // iEnd may be kNone, in which case the range goes to the last token.
    for (std::size_t i = iBegin; i < std::min(iEnd, lstTokens.size()); ++i) {
        if (lstTokens[i].eKind == EFormatToken::Digit) lstSlots.push_back(i);
    }
    return lstSlots;
}

// Puts integer digits into placeholders from the right; the leftmost placeholder takes all
// the digits left over, so no digit is ever lost.
void FillIntegerSlots(const CTokenList& lstTokens, const std::vector<std::size_t>& lstSlots,
                      const std::string& szDigits, bool bGrouping, std::vector<std::string>& lstSlotText) {
    // Digits not placed yet. With "#,##0" and 1234567 the three right placeholders take 7, 6 and
    // 5, and the leftmost takes "1,234," with its grouping commas.
    std::size_t iLeft = szDigits.size();
    int iPosition = 0;  // digits shown so far, counted from the decimal point
    for (std::size_t k = lstSlots.size(); k-- > 0;) {
        std::string szSlot;
        auto prepend = [&](char c) {
            // The comma goes to the right of the new digit, into the same slot, because the comma
            // tokens of the format are hidden. It is added only once a further digit exists, so
            // 123 gets no leading comma.
            if (bGrouping && iPosition > 0 && iPosition % 3 == 0) szSlot.insert(szSlot.begin(), ',');
            szSlot.insert(szSlot.begin(), c);
            ++iPosition;
        };
        const std::string& szPlaceholder = lstTokens[lstSlots[k]].szText;
        if (iLeft > 0) {
            do {
                prepend(szDigits[--iLeft]);
            } while (k == 0 && iLeft > 0);
        } else if (szPlaceholder == "0") {
            // A padding zero counts as a shown digit and is grouped too: 5 under "0,000" is
            // "0,005". Blanks of "?" do not count and bring no comma.
            prepend('0');
        } else {
            szSlot = EmptySlotText(szPlaceholder);
        }
        lstSlotText[lstSlots[k]] = szSlot;
    }
}

// Puts fraction digits into placeholders from the left; trailing zeros follow the placeholder.
void FillFractionSlots(const CTokenList& lstTokens, const std::vector<std::size_t>& lstSlots,
                       const std::string& szDigits, std::vector<std::string>& lstSlotText) {
    // Zeros before the last nonzero digit are real digits and are shown even under "#": 1.05 under
    // "0.###" is "1.05", while the third placeholder shows nothing.
    std::size_t iLastSignificant = szDigits.find_last_not_of('0');
    for (std::size_t k = 0; k < lstSlots.size(); ++k) {
        bool bSignificant = iLastSignificant != std::string::npos && k <= iLastSignificant;
        lstSlotText[lstSlots[k]] =
            bSignificant ? std::string(1, szDigits[k]) : EmptySlotText(lstTokens[lstSlots[k]].szText);
    }
}

// Walks the tokens once the placeholders know their text.
struct CEmitParts {
    // Borrowed from the renderer, whose table has to outlive the EmitTokens call. Null means that
    // digit placeholders show nothing.
    const std::vector<std::string>* pSlotText = nullptr;
    std::string szBeforePoint;  // integer digits when the code has no integer placeholder
    std::string szExponent;     // the whole exponent, shown at the "E"
    std::size_t iSkipFrom = kNone, iSkipTo = kNone;  // tokens replaced by blanks (a whole-number fraction)
    std::string szSkipped;
};

std::string EmitTokens(const CTokenList& lstTokens, const CNumberLayout& layout, const CEmitParts& parts,
                       double dAbs) {
    // dAbs is used for General tokens alone; every other number text is ready when this runs.
    std::string szText;
    for (std::size_t i = 0; i < lstTokens.size(); ++i) {
        const CFormatToken& token = lstTokens[i];
        // Grouping and scaling commas have already done their work in the slot texts and in the
        // shift, so they are dropped here.
        if (layout.lstHidden[i]) continue;
        if (i == parts.iSkipFrom) szText += parts.szSkipped;
        if (parts.iSkipFrom != kNone && i >= parts.iSkipFrom && i < parts.iSkipTo) continue;
        switch (token.eKind) {
            case EFormatToken::Digit:
                if (parts.pSlotText) szText += (*parts.pSlotText)[i];
                break;
            case EFormatToken::DecimalPoint:
                // A code such as ".00" has no placeholder for the integer digits, so they go in
                // front of the point: 12.5 is shown as "12.50".
                if (i == layout.iPoint) szText += parts.szBeforePoint;
                szText += '.';
                break;
            case EFormatToken::Exponent:
                // The first exponent mark carries the sign and all exponent digits; a further mark
                // shows its own text.
                szText += i == layout.iExponent ? parts.szExponent : token.szText;
                break;
            case EFormatToken::General:
                szText += FormatGeneralDigits(dAbs);
                break;
            case EFormatToken::TextAt:
                break;
            default:
                szText += token.szText;
                break;
        }
    }
    return szText;
}

CNumberText RenderDecimal(const CTokenList& lstTokens, const CNumberLayout& layout, CDecimalDigits number,
                          double dAbs) {
    // Without a point the range ends at kNone, so every placeholder is an integer one.
    std::vector<std::size_t> lstIntegerSlots = DigitSlotsIn(lstTokens, 0, layout.iPoint);
    std::vector<std::size_t> lstFractionSlots =
        layout.iPoint == kNone ? std::vector<std::size_t>{}
                               : DigitSlotsIn(lstTokens, layout.iPoint + 1, lstTokens.size());
    // Comes before either part is read, so that a carry reaches the integer digits: 9.995 under
    // "0.00" is "10.00", not "9.00".
    RoundToFractionDigits(number, static_cast<int>(lstFractionSlots.size()));
    std::string szInteger = IntegerDigitsOf(number);
    std::vector<std::string> lstSlotText(lstTokens.size());
    FillIntegerSlots(lstTokens, lstIntegerSlots, szInteger, layout.bGrouping, lstSlotText);
    FillFractionSlots(lstTokens, lstFractionSlots,
                      FractionDigitsOf(number, static_cast<int>(lstFractionSlots.size())), lstSlotText);
    CEmitParts parts;
    parts.pSlotText = &lstSlotText;
    if (lstIntegerSlots.empty()) parts.szBeforePoint = szInteger;
    // Tested after rounding, so 0.004 under "0.00" counts as all zeros as well.
    return {EmitTokens(lstTokens, layout, parts, dAbs), number.IsZero()};
}

// C++ division cuts towards zero, but small values need the lower multiple: -4 by 3 gives -2 here,
// not -1.
int FloorDivide(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

std::string RenderScientific(const CTokenList& lstTokens, const CNumberLayout& layout, CDecimalDigits number,
                             double dAbs) {
    // The integer placeholders end at the point or, without one, at the exponent mark.
    std::size_t iMantissaIntEnd = std::min(layout.iPoint, layout.iExponent);
    std::vector<std::size_t> lstIntegerSlots = DigitSlotsIn(lstTokens, 0, iMantissaIntEnd);
    std::vector<std::size_t> lstFractionSlots =
        layout.iPoint == kNone ? std::vector<std::size_t>{}
                               : DigitSlotsIn(lstTokens, layout.iPoint + 1, layout.iExponent);
    std::vector<std::size_t> lstExponentSlots =
        DigitSlotsIn(lstTokens, layout.iExponent + 1, lstTokens.size());
    const int iIntegerCount = std::max(1, static_cast<int>(lstIntegerSlots.size()));
    const int iFractionCount = static_cast<int>(lstFractionSlots.size());
    // "##0.0E+0": with optional integer placeholders the exponent is a multiple of their count.
    bool bEngineering =
        lstIntegerSlots.size() > 1 && std::any_of(lstIntegerSlots.begin(), lstIntegerSlots.end(),
                                                  [&](std::size_t i) { return lstTokens[i].szText != "0"; });
    int iExponent = 0;
    if (!number.IsZero()) {
        int iMagnitude = number.iPointPos - 1;
        // 12345 has magnitude 4. Under "##0.0E+0" the exponent is 3 and the mantissa 12.3; under
        // "0.00E+00" it is 4 and 1.23. For 0.0001 under "##0.0E+0" magnitude -4 gives exponent -6
        // and mantissa 100.0.
        iExponent = bEngineering ? FloorDivide(iMagnitude, iIntegerCount) * iIntegerCount
                                 : iMagnitude - (iIntegerCount - 1);
        number.iPointPos -= iExponent;
        RoundToFractionDigits(number, iFractionCount);
        int iStep = bEngineering ? iIntegerCount : 1;
        // 9.996 under "0.00E+00" rounds to 10.00, so the exponent goes up by 1 and the mantissa
        // becomes 1.00. In the multiple form 999.96 under "##0.0E+0" becomes 1.0E+3, a step of 3.
        if (number.iPointPos > iIntegerCount) {  // rounding carried into a new digit
            iExponent += iStep;
            number.iPointPos -= iStep;
        }
    }
    std::vector<std::string> lstSlotText(lstTokens.size());
    std::string szInteger = IntegerDigitsOf(number);
    FillIntegerSlots(lstTokens, lstIntegerSlots, szInteger, layout.bGrouping, lstSlotText);
    FillFractionSlots(lstTokens, lstFractionSlots, FractionDigitsOf(number, iFractionCount), lstSlotText);

    // The mark is the letter followed by its sign. A minus is shown for any negative exponent, a
    // plus only when the mark has one.
    const std::string& szMark = lstTokens[layout.iExponent].szText;
    std::string szExponent(1, szMark[0]);
    if (iExponent < 0)
        szExponent += '-';
    else if (szMark[1] == '+')
        szExponent += '+';
    std::string szDigits = std::to_string(std::abs(iExponent));
    // Only "0" placeholders pad the exponent: 4 under "E+00" is "E+04", under "E+##" it is "E+4".
    // Longer exponents are shown in full.
    std::size_t iWidth =
        static_cast<std::size_t>(std::count_if(lstExponentSlots.begin(), lstExponentSlots.end(),
                                               [&](std::size_t i) { return lstTokens[i].szText == "0"; }));
    if (szDigits.size() < iWidth) szDigits.insert(0, iWidth - szDigits.size(), '0');
    szExponent += szDigits;
    // The exponent digits are written at the mark, so their placeholders show nothing.
    for (std::size_t i : lstExponentSlots) lstSlotText[i].clear();

    CEmitParts parts;
    parts.pSlotText = &lstSlotText;
    parts.szExponent = szExponent;
    if (lstIntegerSlots.empty()) parts.szBeforePoint = szInteger;
    return EmitTokens(lstTokens, layout, parts, dAbs);
}

// The fraction shown for dValue: the last continued-fraction convergent whose denominator
// fits in iMaxDenominator, stopping early once one is as good as equal to the value.
// Convergents only: 0.01 under "##/##" is 0, not 1/99. The expansion runs on the exact
// ratio of the value's kept decimal digits, so 0.3 stays 1/3 under "?/?" and does not
// drift to 2/7 through rounding errors.
void ApproximateFraction(double dValue, long long iMaxDenominator, double& dNumerator, double& dDenominator) {
    dNumerator = std::round(dValue);
    dDenominator = 1;
    // Larger values stay whole numbers. This limit and the cut to 17 decimals below keep both a
    // and b at no more than about 1e17, well inside 128 bits.
    if (dValue >= 1e17) return;
    CDecimalDigits number = ToDecimalDigits(dValue);
    RoundToFractionDigits(number, 17);
    if (number.IsZero()) return;
    using CWide = __int128;
    CWide a = 0;
    for (char c : number.szDigits) a = a * 10 + (c - '0');
    CWide b = 1;
    // How far the digits, read as a whole number, are from the value: 0.3125 gives a = 3125 with
    // scale -4, so b = 10000.
    int iScale = number.iPointPos - static_cast<int>(number.szDigits.size());
    for (int k = 0; k < iScale; ++k) a *= 10;
    for (int k = 0; k < -iScale; ++k) b *= 10;
    const long double dExact = static_cast<long double>(a) / static_cast<long double>(b);

    CWide p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    while (b != 0) {
        CWide iTerm = a / b;
        CWide p2 = iTerm * p1 + p0;
        CWide q2 = iTerm * q1 + q0;
        // Tested before the pairs move on, so p1/q1 still holds the last fraction that fits.
        if (q2 > iMaxDenominator) break;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        long double dError = std::fabs(dExact - static_cast<long double>(p1) / static_cast<long double>(q1));
        // The tolerance is relative to the value, and it ends the expansion before it chases the
        // last kept digits with ever larger denominators.
        if (dError <= dExact * 1e-13L) break;
        CWide iRest = a - iTerm * b;
        a = b;
        b = iRest;
    }
    dNumerator = static_cast<double>(p1);
    dDenominator = static_cast<double>(q1);
}

std::string DigitsOfWhole(double dWhole) {
    std::string szDigits = IntegerDigitsOf(ToDecimalDigits(dWhole));
    return szDigits.empty() ? "0" : szDigits;
}

// Characters a token shows, for blanking it out.
std::size_t ShownWidth(const CFormatToken& token) {
    std::size_t iWidth = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a three-byte
    // character is blanked by one space.
    for (unsigned char c : token.szText) iWidth += (c & 0xC0) != 0x80 ? 1 : 0;
    return iWidth;
}

std::string RenderFraction(const CTokenList& lstTokens, const CNumberLayout& layout, double dAbs) {
    const std::size_t iBar = layout.iBar;
    CFractionParts fraction = FindFractionParts(lstTokens, iBar);
    const std::size_t iNumeratorStart = fraction.iNumeratorStart;
    const std::size_t iDenominatorEnd = fraction.iDenominatorEnd;
    const bool bFixed = fraction.bFixed;
    std::string szFixed;
    for (std::size_t i = fraction.iDenominatorStart; bFixed && i < iDenominatorEnd; ++i)
        szFixed += lstTokens[i].szText;
    // Placeholders before the numerator show the whole part: in "# ?/?" the "#" does. "?/?" has
    // none, so 2.5 is shown as 5/2.
    std::vector<std::size_t> lstIntegerSlots = DigitSlotsIn(lstTokens, 0, iNumeratorStart);
    std::vector<std::size_t> lstNumeratorSlots =
        DigitSlotsIn(lstTokens, iNumeratorStart, fraction.iNumeratorEnd);
    std::vector<std::size_t> lstDenominatorSlots =
        bFixed ? std::vector<std::size_t>{}
               : DigitSlotsIn(lstTokens, fraction.iDenominatorStart, iDenominatorEnd);

    // The fraction works on the double itself, so percent signs and scaling commas are applied
    // here and not through the decimal point.
    double dValue = dAbs * std::pow(10.0, layout.iShift);
    bool bWholePart = !lstIntegerSlots.empty();
    double dWhole = bWholePart ? std::floor(dValue) : 0;
    double dFraction = dValue - dWhole;
    double dNumerator = 0;
    double dDenominator = 1;
    if (bFixed) {
        // The floor of 1 keeps the division by the denominator meaningful when the fixed digits
        // read as zero. A fixed fraction is not reduced: 0.5 under "?/8" is 4/8.
        dDenominator = std::max(1.0, std::strtod(szFixed.c_str(), nullptr));
        dNumerator = std::round(dFraction * dDenominator);
    } else {
        long long iMax = 1;
        // Two placeholders allow denominators up to 99. The cap of 15 keeps the power of ten
        // within long long.
        for (std::size_t k = 0; k < std::min<std::size_t>(lstDenominatorSlots.size(), 15); ++k) iMax *= 10;
        ApproximateFraction(dFraction, iMax - 1, dNumerator, dDenominator);
    }
    // The fraction may round up to a full unit: 1.96 under "# ?/8" gives 7.68, so 8/8, which
    // becomes whole part 2 and numerator 0.
    if (bWholePart && dNumerator >= dDenominator) {
        dWhole += 1;
        dNumerator = 0;
    }

    std::vector<std::string> lstSlotText(lstTokens.size());
    std::string szWhole = dWhole == 0 ? "" : DigitsOfWhole(dWhole);
    FillIntegerSlots(lstTokens, lstIntegerSlots, szWhole, layout.bGrouping, lstSlotText);
    CEmitParts parts;
    parts.pSlotText = &lstSlotText;
    if (bWholePart && dNumerator == 0) {
        // A whole number: everything after the whole part up to the denominator turns to
        // blanks of the same width, and a zero whole part shows "0".
        bool bAllEmpty = std::all_of(lstIntegerSlots.begin(), lstIntegerSlots.end(),
                                     [&](std::size_t i) { return lstSlotText[i].empty(); });
        if (bAllEmpty) lstSlotText[lstIntegerSlots.back()] = "0";
        // Under "# ?/?" the value 5 keeps its digit, and the four characters of " ?/?" become four
        // blanks, so whole numbers stay aligned with fractions in a column.
        parts.iSkipFrom = lstIntegerSlots.back() + 1;
        parts.iSkipTo = iDenominatorEnd;
        std::size_t iWidth = 0;
        for (std::size_t i = parts.iSkipFrom; i < parts.iSkipTo; ++i) {
            if (!layout.lstHidden[i]) iWidth += ShownWidth(lstTokens[i]);
        }
        parts.szSkipped.assign(iWidth, ' ');
        return EmitTokens(lstTokens, layout, parts, dAbs);
    }
    FillIntegerSlots(lstTokens, lstNumeratorSlots, DigitsOfWhole(dNumerator), false, lstSlotText);
    if (bFixed) {
        for (std::size_t i = fraction.iDenominatorStart; i < iDenominatorEnd; ++i)
            lstSlotText[i] = lstTokens[i].szText;
    } else {
        // The denominator reads from the left; blanks of "?" pad it on the right.
        std::string szDenominator = DigitsOfWhole(dDenominator);
        for (std::size_t k = 0; k < lstDenominatorSlots.size(); ++k) {
            std::size_t i = lstDenominatorSlots[k];
            if (k < szDenominator.size()) {
                bool bLast = k + 1 == lstDenominatorSlots.size();
                // The last placeholder takes whatever is left, so no digit of the denominator is
                // cut off.
                lstSlotText[i] = bLast ? szDenominator.substr(k) : szDenominator.substr(k, 1);
            } else {
                lstSlotText[i] = lstTokens[i].szText == "?" ? " " : "";
            }
        }
    }
    return EmitTokens(lstTokens, layout, parts, dAbs);
}

}  // namespace

CNumberText RenderNumberSection(const CFormatSection& section, double dAbs) {
    const CTokenList& lstTokens = section.lstTokens;
    CNumberLayout layout = AnalyzeLayout(lstTokens);
    // The section may still hold literals or a General token, which EmitTokens writes without a
    // slot table.
    if (!section.bDigits) return {EmitTokens(lstTokens, layout, CEmitParts{}, dAbs), false};
    if (layout.iBar != kNone) return {RenderFraction(lstTokens, layout, dAbs), false};
    CDecimalDigits number = ToDecimalDigits(dAbs);
    // Moving the point instead of multiplying leaves the digits exact: 0.285 under "0%" becomes
    // 28.5 and rounds to 29.
    if (!number.IsZero()) number.iPointPos += layout.iShift;
    // number is passed by value, so IsZero tells about the value before rounding. That is enough
    // here, since a scaled mantissa is at least 1 and cannot round away.
    if (layout.iExponent != kNone)
        return {RenderScientific(lstTokens, layout, number, dAbs), number.IsZero()};
    return RenderDecimal(lstTokens, layout, number, dAbs);
}
