#pragma once
// A number as the decimal digits the sheet keeps (15 significant digits), and the roundings
// the displayed text needs. Rounding works on these digits, half away from zero, so a value
// stored as 2.67499999999999982 rounds like the 2.675 the user typed.

#include <string>

struct CDecimalDigits {
    std::string szDigits;  // significant digits without leading or trailing zeros; empty for zero
    int iPointPos = 0;     // value = 0.<szDigits> x 10^iPointPos

    bool IsZero() const { return szDigits.empty(); }
};

// The 15 significant digits of |dValue| (dValue finite).
CDecimalDigits ToDecimalDigits(double dValue);

// Keeps iCount digits after the decimal point (iCount >= 0).
void RoundToFractionDigits(CDecimalDigits& number, int iCount);
// Keeps iCount significant digits (iCount >= 1).
void RoundToSignificantDigits(CDecimalDigits& number, int iCount);

// Digits before the decimal point, "" when the integer part is zero.
std::string IntegerDigitsOf(const CDecimalDigits& number);
// The first iCount digits after the decimal point, zeros where there are none.
std::string FractionDigitsOf(const CDecimalDigits& number, int iCount);

// The General format of |dValue|: at most 11 characters (digits and the decimal point),
// scientific notation from 1E+11 up and below 0.0001, no trailing zeros.
std::string FormatGeneralDigits(double dValue);
