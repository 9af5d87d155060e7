/*
 * Converts entry names between the UTF-16 of the file and the UTF-8 of the program, puts them in
 * directory order and tells whether a name may be stored. The functions share no state and can be
 * called in any order. Comparison maps both names through fixed upper-case tables instead of the
 * locale, so the order does not depend on the machine's settings. The conversions do not apply the
 * length and character rules, which have their own check.
 */
#include "excel/xls/cfb/CompoundFileNames.h"

#include "excel/xls/cfb/CompoundFileTree.h"

#include <algorithm>
#include <cstdint>

#include "platform/CodePage.h"

namespace {

// Upper-case mapping of the scripts that occur in stream names: Latin, Greek, Cyrillic and the
// full-width Latin letters. A range either shifts by a fixed amount, or holds upper/lower pairs
// where the lower-case letter follows its capital at an odd (or even) code point.
struct CCaseRange {
    char16_t first;
    char16_t last;
    int iShift;        // added to a lower-case letter; 0 for a range of pairs
    int iLowerParity;  // for pairs: 1 when the odd code points are the lower-case ones
};

// Gaps between the ranges are deliberate: 0x00F7, the division sign, must not shift, and the final
// sigma 0x03C2 has its own line in kCaseSingles.
constexpr CCaseRange kCaseRanges[] = {
    {u'a', u'z', -32, 0},     {0x00E0, 0x00F6, -32, 0}, {0x00F8, 0x00FE, -32, 0}, {0x0100, 0x012F, 0, 1},
    {0x0132, 0x0137, 0, 1},   {0x0139, 0x0148, 0, 0},   {0x014A, 0x0177, 0, 1},   {0x0179, 0x017E, 0, 0},
    {0x03B1, 0x03C1, -32, 0}, {0x03C3, 0x03CB, -32, 0}, {0x0430, 0x044F, -32, 0}, {0x0450, 0x045F, -80, 0},
    {0x0460, 0x0481, 0, 1},   {0xFF41, 0xFF5A, -32, 0},
};

struct CCaseSingle {
    char16_t lower;
    char16_t upper;
};

constexpr CCaseSingle kCaseSingles[] = {
    {0x00FF, 0x0178},
    {0x0131, u'I'},
    {0x017F, u'S'},
    {0x03C2, 0x03A3},
};

// The first range holding c decides. In a range of pairs the parity picks the letter to move:
// 0x0101 is odd where iLowerParity is 1 and becomes 0x0100, while 0x0100 stays as it is.
char16_t ToUpper(char16_t c) {
    for (const CCaseRange& r : kCaseRanges) {
        if (c < r.first || c > r.last) continue;
        if (r.iShift != 0) return static_cast<char16_t>(c + r.iShift);
        return (c % 2 == r.iLowerParity) ? static_cast<char16_t>(c - 1) : c;
    }
    for (const CCaseSingle& s : kCaseSingles) {
        if (c == s.lower) return s.upper;
    }
    return c;
}

}  // namespace

std::string CompoundNameToUtf8(std::u16string_view szName) {
    std::string out;
    for (std::size_t i = 0; i < szName.size(); ++i) {
        std::uint32_t c = szName[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < szName.size() && szName[i + 1] >= 0xDC00 &&
            szName[i + 1] <= 0xDFFF) {
            // Joins both halves and steps i past the second: 0xD83D 0xDE00 gives 0x10000 + 0xF400
            // + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (szName[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate cannot be shown
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool CompoundNameFromUtf8(std::string_view szName, std::u16string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < szName.size()) {
        const auto b = static_cast<unsigned char>(szName[i]);
        // The lead byte tells how many continuation bytes follow, -1 marking a byte that cannot
        // start a character. The next test also refuses a sequence cut off by the end of the name,
        // so the loop below stays in range.
        int iMore = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        if (iMore < 0 || i + static_cast<std::size_t>(iMore) >= szName.size()) return false;
        std::uint32_t cp = iMore == 0 ? b : (b & (0x3F >> iMore));
        for (int k = 1; k <= iMore; ++k) {
            const auto n = static_cast<unsigned char>(szName[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (n & 0x3F);
        }
        i += static_cast<std::size_t>(iMore) + 1;
        if (cp >= 0x10000) {
            if (cp > 0x10FFFF) return false;
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return true;
}

int CompareCompoundNames(std::u16string_view a, std::u16string_view b) {
    // Length decides before any letter does, so "Z" sorts before "AA".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t ua = ToUpper(a[i]);
        const char16_t ub = ToUpper(b[i]);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    return 0;
}

std::string CheckCompoundName(std::u16string_view szName) {
    if (szName.empty()) return "a name cannot be empty";
    if (szName.size() > compound::kMaxNameLength) return "a name can have at most 31 characters";
    constexpr std::u16string_view kForbidden = u"/\\:!";
    if (std::any_of(szName.begin(), szName.end(),
                    [&](char16_t c) { return c == 0 || kForbidden.find(c) != std::u16string_view::npos; })) {
        return "a name cannot contain /, \\, : or !";
    }
    return {};
}
