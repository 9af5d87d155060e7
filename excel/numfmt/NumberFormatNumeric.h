#pragma once
// A number section (digit placeholders, decimals, thousands, percent, scientific notation,
// fractions) applied to a value.

#include "excel/numfmt/NumberFormatCode.h"

#include <string>

struct CNumberText {
    std::string szText;
    bool bOnlyZeros = false;  // the digits shown are all zeros (the value rounded away)
};

// Text of dAbs (>= 0) under the section, without the minus sign the caller may put in front.
CNumberText RenderNumberSection(const CFormatSection& section, double dAbs);
