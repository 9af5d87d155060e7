#pragma once
// Text routines of the configuration format. Lines are GBK byte strings; every routine
// works on views and compares bytes, so classifying a line allocates nothing.

#include <string>
#include <string_view>

#include "platform/AsciiCase.h"  // EqualsIgnoreCase, StartsWithIgnoreCase

// Blank, tab, CR, LF, vertical tab and form feed.
constexpr bool IsCfgSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline std::string_view TrimView(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsCfgSpace(text[b])) ++b;
    while (e > b && IsCfgSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}
std::string TrimText(std::string_view text);

// Key = text before the first "=", value = text after it, both untrimmed. A line without
// "=" has an empty key and the whole line as its value.
inline std::string_view KeyOf(std::string_view line) {
    std::size_t pos = line.find('=');
    return pos == std::string_view::npos ? std::string_view() : line.substr(0, pos);
}
inline std::string_view ValueOf(std::string_view line) {
    std::size_t pos = line.find('=');
    return pos == std::string_view::npos ? line : line.substr(pos + 1);
}

// A number as atoi reads it: leading white space, an optional sign, digits up to the first
// non-digit; no digits give 0. Out-of-range values saturate.
int ReadNumber(std::string_view text);

// A section header: trimmed text that begins with "[" and ends with "]".
inline bool IsSectionHeaderText(std::string_view trimmed) {
    return !trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']';
}
// A comment: text that begins with "#", "//", ";" or "/*".
inline bool IsCommentText(std::string_view trimmed) {
    if (trimmed.empty()) return false;
    const char c = trimmed[0];
    return c == '#' || c == ';' ||
           (c == '/' && trimmed.size() > 1 && (trimmed[1] == '/' || trimmed[1] == '*'));
}
