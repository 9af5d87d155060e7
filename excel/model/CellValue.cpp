/*
 * Decides what kind of value a typed entry is and maps error codes to their stored indexes and
 * back. An entry is tried as a number, then a boolean, then an error code, and stays text when
 * none fits; a leading apostrophe skips these tests.
 */
#include "excel/CellValue.h"

#include "platform/AsciiCase.h"

#include <array>
#include <cctype>
#include <charconv>

namespace {

// Order is stored in cells; append only.
constexpr std::array<std::string_view, 15> kErrorCodes = {
    "#N/A",    "#NULL!", "#DIV/0!", "#VALUE!",   "#REF!",     "#NAME?",    "#NUM!",  "#GETTING_DATA",
    "#SPILL!", "#CALC!", "#FIELD!", "#BLOCKED!", "#UNKNOWN!", "#CONNECT!", "#BUSY!",
};

bool ParsePlainNumber(std::string_view sz, double& d) {
    // Blanks around a typed number are ignored by the spreadsheet.
    while (!sz.empty() && sz.front() == ' ') sz.remove_prefix(1);
    while (!sz.empty() && sz.back() == ' ') sz.remove_suffix(1);
    if (sz.empty()) return false;
    bool bNegative = false;
    if (sz.front() == '+' || sz.front() == '-') {
        bNegative = sz.front() == '-';
        sz.remove_prefix(1);
    }
    // The sign was taken off by hand because from_chars accepts no "+". A second sign is refused
    // here, or "+-5" would pass as -5.
    if (sz.empty() || sz.front() == '+' || sz.front() == '-') return false;
    // from_chars rejects "inf"/"nan" only when asked for fixed/scientific; check the first char.
    if (!(std::isdigit(static_cast<unsigned char>(sz.front())) || sz.front() == '.')) return false;
    auto [ptr, ec] = std::from_chars(sz.data(), sz.data() + sz.size(), d);
    // The number must fill the whole text and fit a double: "12abc" and "1e999" both fail and end
    // up as text.
    if (ec != std::errc() || ptr != sz.data() + sz.size()) return false;
    if (bNegative) d = -d;
    return true;
}

}  // namespace

int ErrorIndexOf(std::string_view szCode) {
    for (std::size_t i = 0; i < kErrorCodes.size(); ++i)
        if (EqualsIgnoringAsciiCase(kErrorCodes[i], szCode)) return static_cast<int>(i);
    return -1;
}

std::string_view ErrorCodeAt(int iIndex) {
    // An index outside the table reads as "#N/A".
    if (iIndex < 0 || iIndex >= static_cast<int>(kErrorCodes.size())) return kErrorCodes[0];
    return kErrorCodes[static_cast<std::size_t>(iIndex)];
}

CCellValue ValueOfTypedText(std::string_view szTyped) {
    if (szTyped.empty()) return CCellValue::Empty();
    // The apostrophe itself is dropped: "'12" becomes the text "12", not a number.
    if (szTyped.front() == '\'') return CCellValue::Text(szTyped.substr(1));
    double d = 0;
    if (ParsePlainNumber(szTyped, d)) return CCellValue::Number(d);
    if (EqualsIgnoringAsciiCase(szTyped, "TRUE")) return CCellValue::Boolean(true);
    if (EqualsIgnoringAsciiCase(szTyped, "FALSE")) return CCellValue::Boolean(false);
    int iError = ErrorIndexOf(szTyped);
    // Stores the table's spelling, so "#ref!" becomes "#REF!".
    if (iError >= 0) return CCellValue::Error(ErrorCodeAt(iError));
    return CCellValue::Text(szTyped);
}
