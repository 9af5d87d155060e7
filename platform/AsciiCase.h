#pragma once
// Letter case of ASCII letters only: 'A'-'Z' fold to 'a'-'z', every other byte stays itself.
// The GBK forms step over double-byte characters, whose trail byte (0x40-0xFE) may look like an
// ASCII letter and is compared exactly; the byte forms suit UTF-8, where every byte of a
// multi-byte character is 0x80 or above.

#include <string>
#include <string_view>

constexpr char FoldAsciiLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Length of the GBK character at i: a lead byte (0x81-0xFE) takes the next byte with it.
inline std::size_t GbkCharLength(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    return c >= 0x81 && c <= 0xFE && i + 1 < s.size() ? 2 : 1;
}

// ---- GBK text -------------------------------------------------------------------------------

inline std::string LowerAsciiGbk(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); i += GbkCharLength(out, i)) out[i] = FoldAsciiLetter(out[i]);
    return out;
}

// Compares the first n bytes of a and b, both at least n long. A lead byte that is the n-th
// byte compares as itself.
inline bool EqualGbkPrefixIgnoreCase(std::string_view a, std::string_view b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (GbkCharLength(a.substr(0, n), i) == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (FoldAsciiLetter(a[i]) != FoldAsciiLetter(b[i])) {
            return false;
        }
    }
    return true;
}

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && EqualGbkPrefixIgnoreCase(a, b, a.size());
}
inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualGbkPrefixIgnoreCase(text, prefix, prefix.size());
}

// ---- byte strings (UTF-8, ASCII names) -------------------------------------------------------

inline std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = FoldAsciiLetter(c);
    return out;
}

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiLetter(a[i]) != FoldAsciiLetter(b[i])) return false;
    return true;
}
