/*
 * Checks whether a text can serve as a defined name and finds the code of a built-in one. Built-in
 * names are accepted first, then the allowed characters are checked, and last come the texts a
 * formula would read as something else: booleans and cell references in A1 or R1C1 form.
 */
#include "excel/model/DefinedNames.h"

#include "platform/AsciiCase.h"
#include "excel/CellAddress.h"
#include "excel/CellValue.h"

#include <cctype>

int BuiltinNameCode(std::string_view szName) {
    // A bare prefix with nothing after it is no built-in name.
    if (szName.size() <= kBuiltinNamePrefix.size() ||
        !EqualsIgnoringAsciiCase(szName.substr(0, kBuiltinNamePrefix.size()), kBuiltinNamePrefix))
        return -1;
    const std::string_view rest = szName.substr(kBuiltinNamePrefix.size());
    for (std::size_t i = 0; i < std::size(kBuiltinDefinedNames); ++i)
        if (EqualsIgnoringAsciiCase(rest, kBuiltinDefinedNames[i])) return static_cast<int>(i);
    return -1;
}

namespace {

bool IsLetter(char c) {
    // Bytes from 0x80 up count as letters, so names in UTF-8 pass without being decoded.
    return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
}

// "A1", "XFD1048576", "R1C1", "R", "C", "R2", "C3": what a name must not look like.
bool LooksLikeReference(std::string_view sz) {
    std::size_t i = 0;
    while (i < sz.size() && std::isalpha(static_cast<unsigned char>(sz[i]))) ++i;
    std::size_t j = i;
    while (j < sz.size() && std::isdigit(static_cast<unsigned char>(sz[j]))) ++j;
    if (j == sz.size() && i > 0 && i <= 3 && j > i) {
        // "TAX2024" is refused because TAX is column 13570, while "XFE1" passes because XFE would
        // be column 16385. The row number is not compared with the sheet's limit.
        const int iCol = ColumnIndexOf(sz.substr(0, i));
        if (iCol >= 1 && iCol <= 16384) return true;
    }
    const std::string upper = [&] {
        std::string u(sz);
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }();
    if (upper == "R" || upper == "C") return true;
    // R1C1 forms: R, digits, C, digits (each number optional).
    std::size_t k = 0;
    if (k < upper.size() && upper[k] == 'R') {
        ++k;
        while (k < upper.size() && std::isdigit(static_cast<unsigned char>(upper[k]))) ++k;
        if (k == upper.size()) return true;
        if (upper[k] == 'C') {
            ++k;
            while (k < upper.size() && std::isdigit(static_cast<unsigned char>(upper[k]))) ++k;
            return k == upper.size();
        }
    }
    // Reading the first character needs a text that is not empty, which IsValidDefinedName has
    // checked before the call.
    if (upper[0] == 'C') {
        k = 1;
        while (k < upper.size() && std::isdigit(static_cast<unsigned char>(upper[k]))) ++k;
        return k == upper.size();
    }
    return false;
}

}  // namespace

bool IsValidDefinedName(std::string_view szName) {
    if (szName.empty() || szName.size() > 255) return false;
    // Must come before the character and reference tests, since it accepts a built-in name in any
    // letter case.
    if (BuiltinNameCode(szName) >= 0) return true;
    const char first = szName[0];
    if (!IsLetter(first) && first != '_' && first != '\\') return false;
    for (char c : szName)
        if (!IsLetter(c) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '\\')
            return false;
    if (ValueOfTypedText(szName).eKind == ECellKind::Boolean) return false;
    return !LooksLikeReference(szName);
}
