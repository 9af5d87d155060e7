#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <unordered_map>

namespace {

struct CCodePageName {
    int iCodePage;
    const char* szIconvName;
};

// The code pages of the language table and glibc's names for them.
constexpr CCodePageName kCodePageNames[] = {
    {1252, "CP1252"}, {28592, "ISO-8859-2"}, {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},
    {1256, "CP1256"}, {28597, "ISO-8859-7"}, {1255, "CP1255"},      {1254, "CP1254"},
    {874, "CP874"},   {65001, "UTF-8"},      {936, "GBK"},          {950, "CP950"},
    {932, "CP932"},   {949, "CP949"},        {1258, "CP1258"},
};

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kDefaultChar = '?';
// iconv_open's failure value, (iconv_t)-1 as POSIX spells it.
// NOLINTNEXTLINE(misc-misplaced-const,performance-no-int-to-ptr)
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// ---- UTF-8 and UTF-16 by hand: they never need a table -------------------------------------

// Decodes the character at pos and moves pos past it. An invalid or incomplete sequence,
// an overlong form or an encoded surrogate gives U+FFFD and skips one byte, so the bytes
// after a broken one are still read.
char32_t NextUtf8(std::string_view s, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int iLength = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        iLength = 2, c = b0 & 0x1F, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        iLength = 3, c = b0 & 0x0F, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        iLength = 4, c = b0 & 0x07, minimum = 0x10000;
    }
    if (iLength == 0 || pos + iLength > s.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i < iLength; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += iLength;
    return c;
}

// Input with every broken sequence replaced, so that iconv only ever sees valid UTF-8.
std::string CleanUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t start = pos;
        if (NextUtf8(utf8, pos) == kReplacement) {
            AppendUtf8(out, kReplacement);
        } else {
            out.append(utf8.substr(start, pos - start));
        }
    }
    return out;
}

// ---- iconv descriptors, cached per thread ---------------------------------------------------

enum class EDirection { Encode, Decode };

// iconv_open reads the gconv modules and is far too slow to call per cell; a descriptor is
// not safe to share between threads, so every thread keeps its own.
class CDescriptorCache {
  public:
    ~CDescriptorCache() {
        for (auto& [key, cd] : m_descriptors) {
            if (cd != kNoDescriptor) iconv_close(cd);
        }
    }

    // A descriptor in its initial state; kNoDescriptor for a code page iconv does not know.
    iconv_t Get(int iCodePage, EDirection direction) {
        long long key = static_cast<long long>(iCodePage) * 2 + (direction == EDirection::Decode ? 1 : 0);
        auto it = m_descriptors.find(key);
        if (it == m_descriptors.end()) {
            iconv_t cd = kNoDescriptor;
            if (const char* szName = IconvNameOfCodePage(iCodePage)) {
                cd = direction == EDirection::Encode ? iconv_open(szName, "UTF-8")
                                                     : iconv_open("UTF-8", szName);
            }
            it = m_descriptors.emplace(key, cd).first;
        }
        if (it->second != kNoDescriptor) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
        return it->second;
    }

  private:
    std::unordered_map<long long, iconv_t> m_descriptors;
};

iconv_t Descriptor(int iCodePage, EDirection direction) {
    thread_local CDescriptorCache cache;
    return cache.Get(iCodePage, direction);
}

// Runs iconv over the input into out, then flushes the converter (CP1258 holds a base letter
// back until it knows whether a combining mark follows). Stops at the first character it
// cannot convert and gives false, with input left on that character and iError set; what
// was converted before it, held-back letters included, is in out.
bool RunIconv(iconv_t cd, std::string_view& input, std::string& out, int& iError) {
    char* pIn = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    iError = 0;
    char buffer[4096];
    while (inLeft > 0) {
        char* pOut = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t r = iconv(cd, &pIn, &inLeft, &pOut, &outLeft);
        out.append(buffer, static_cast<std::size_t>(pOut - buffer));
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            iError = errno;
            break;
        }
    }
    for (;;) {
        char* pOut = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t r = iconv(cd, nullptr, nullptr, &pOut, &outLeft);
        out.append(buffer, static_cast<std::size_t>(pOut - buffer));
        if (r != static_cast<std::size_t>(-1) || errno != E2BIG) break;
    }
    input = std::string_view(pIn, inLeft);
    return iError == 0;
}

// ---- encoding -------------------------------------------------------------------------------

std::string DecodeWith(int iCodePage, std::string_view bytes);

// One character (UTF-8 bytes) in the code page, or false when the code page cannot hold it:
// either iconv refuses it, or it converts one way only (CP932 turns "¥" into "\").
bool EncodeCharacter(int iCodePage, std::string_view character, std::string& out) {
    iconv_t cd = Descriptor(iCodePage, EDirection::Encode);
    std::string bytes;
    int iError = 0;
    std::string_view input = character;
    if (!RunIconv(cd, input, bytes, iError)) return false;
    if (DecodeWith(iCodePage, bytes) != character) return false;
    out += bytes;
    return true;
}

CEncoded EncodeCleanUtf8(int iCodePage, const std::string& utf8) {
    CEncoded result;
    if (iCodePage == kCodePageUtf8) {
        result.szBytes = utf8;
        return result;
    }
    iconv_t cd = Descriptor(iCodePage, EDirection::Encode);
    if (cd == kNoDescriptor) {
        // A code page we cannot convert to holds nothing but plain ASCII for sure.
        std::size_t pos = 0;
        while (pos < utf8.size()) {
            char32_t c = NextUtf8(utf8, pos);
            if (c < 0x80) {
                result.szBytes += static_cast<char>(c);
            } else {
                result.szBytes += kDefaultChar;
                result.bDefaultCharUsed = true;
            }
        }
        return result;
    }

    // Nearly every text converts whole; only a text that fails the round trip is taken
    // apart character by character to find what has to become the default character.
    std::string_view input = utf8;
    int iError = 0;
    if (RunIconv(cd, input, result.szBytes, iError) && DecodeWith(iCodePage, result.szBytes) == utf8) {
        return result;
    }
    result.szBytes.clear();
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t start = pos;
        NextUtf8(utf8, pos);
        if (!EncodeCharacter(iCodePage, std::string_view(utf8).substr(start, pos - start), result.szBytes)) {
            result.szBytes += kDefaultChar;
            result.bDefaultCharUsed = true;
        }
    }
    return result;
}

// ---- decoding -------------------------------------------------------------------------------

std::string DecodeWith(int iCodePage, std::string_view bytes) {
    if (iCodePage == kCodePageUtf8) return CleanUtf8(bytes);
    iconv_t cd = Descriptor(iCodePage, EDirection::Decode);
    std::string out;
    if (cd == kNoDescriptor) {
        for (unsigned char b : bytes) {
            AppendUtf8(out, b < 0x80 ? char32_t(b) : kReplacement);
        }
        return out;
    }
    out.reserve(bytes.size() + bytes.size() / 2);
    std::string_view input = bytes;
    int iError = 0;
    while (!RunIconv(cd, input, out, iError)) {
        AppendUtf8(out, kReplacement);
        // An incomplete character at the end is one broken character; any other undecodable
        // byte is skipped alone so that the text after it comes through.
        if (iError == EINVAL || input.size() <= 1) break;
        input.remove_prefix(1);
    }
    return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

const char* IconvNameOfCodePage(int iCodePage) {
    for (const CCodePageName& entry : kCodePageNames) {
        if (entry.iCodePage == iCodePage) return entry.szIconvName;
    }
    return nullptr;
}

CEncoded WideToCodePage(int iCodePage, std::u16string_view text) {
    return EncodeCleanUtf8(iCodePage, Utf16ToUtf8(text));
}

CEncoded Utf8ToCodePage(int iCodePage, std::string_view utf8) {
    return EncodeCleanUtf8(iCodePage, CleanUtf8(utf8));
}

std::string CodePageToUtf8(int iCodePage, std::string_view bytes) {
    return DecodeWith(iCodePage, bytes);
}

bool IsRepresentable(int iCodePage, std::u16string_view text) {
    return iCodePage == kCodePageUtf8 || !WideToCodePage(iCodePage, text).bDefaultCharUsed;
}

bool IsRepresentable(int iCodePage, std::string_view utf8) {
    return iCodePage == kCodePageUtf8 || !Utf8ToCodePage(iCodePage, utf8).bDefaultCharUsed;
}

std::string GbkToUtf8(std::string_view gbk) {
    return CodePageToUtf8(kCodePageGbk, gbk);
}

std::string Utf8ToGbk(std::string_view utf8) {
    return Utf8ToCodePage(kCodePageGbk, utf8).szBytes;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = NextUtf8(utf8, pos);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // a lone surrogate
        }
        AppendUtf8(out, c);
    }
    return out;
}
