#pragma once
// Letter case of ASCII only, as the file formats compare names (part names, sheet names, stream
// names, format codes): other bytes, UTF-8 sequences included, are left as they are.

#include <cctype>
#include <string>
#include <string_view>

inline std::string LowerAscii(std::string_view sz) {
    std::string out(sz);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
