#pragma once
// The value of one cell, as a caller reads or writes it (what automation calls Value2).

#include <cstdint>
#include <string>
#include <string_view>

enum class ECellKind : std::uint8_t { Empty, Text, Number, Boolean, Error };

struct CCellValue {
    ECellKind eKind = ECellKind::Empty;
    double dNumber = 0;  // Number; Boolean as 0 or 1
    std::string szText;  // Text; Error as its code ("#N/A", "#DIV/0!", ...)

    static CCellValue Empty() { return {}; }
    static CCellValue Text(std::string_view sz) { return {ECellKind::Text, 0, std::string(sz)}; }
    static CCellValue Number(double d) { return {ECellKind::Number, d, {}}; }
    static CCellValue Boolean(bool b) { return {ECellKind::Boolean, b ? 1.0 : 0.0, {}}; }
    // An unknown code is kept as #N/A would be: callers pass the codes the spreadsheet knows.
    static CCellValue Error(std::string_view szCode) { return {ECellKind::Error, 0, std::string(szCode)}; }

    bool IsEmpty() const { return eKind == ECellKind::Empty; }
    bool operator==(const CCellValue&) const = default;
};

// The error codes a cell can hold, by a small stable number kept in the cell.
// Gives -1 for a text that is no error code.
int ErrorIndexOf(std::string_view szCode);
std::string_view ErrorCodeAt(int iIndex);  // "#N/A" for an index out of range

// How a value typed into a cell is taken, as the spreadsheet takes it: "12.5" and "1E3" are
// numbers, "TRUE"/"FALSE" (any case) booleans, "#N/A" and the other codes errors, a leading
// apostrophe forces the rest to be text, anything else stays text. Formulas are not handled
// here (see CWorksheet::SetFormula).
CCellValue ValueOfTypedText(std::string_view szTyped);
