#pragma once
// Conversion between UTF-8 / UTF-16 and the Windows code pages the device's language files
// use, on glibc iconv. Byte strings in a code page are std::string.

#include <string>
#include <string_view>

inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;

// The iconv name of a Windows code page of the language table (1252, 28592, 28594, 28595,
// 1256, 28597, 1255, 1254, 874, 65001, 936, 950, 932, 949, 1258); nullptr for any other.
const char* IconvNameOfCodePage(int iCodePage);

// Result of an encoding: the bytes, and whether a character had to become the default
// character ('?') because the code page cannot hold it.
struct CEncoded {
    std::string szBytes;
    bool bDefaultCharUsed = false;
};

// UTF-16 / UTF-8 text to a code page; unrepresentable characters become '?'.
CEncoded WideToCodePage(int iCodePage, std::u16string_view text);
CEncoded Utf8ToCodePage(int iCodePage, std::string_view utf8);

// Bytes in a code page to UTF-8; undecodable bytes become U+FFFD.
std::string CodePageToUtf8(int iCodePage, std::string_view bytes);

// True when every character of the text survives the code page: encode, decode, compare.
bool IsRepresentable(int iCodePage, std::u16string_view text);
bool IsRepresentable(int iCodePage, std::string_view utf8);

// The two conversions the program uses everywhere: its own GBK texts and the UTF-8 screen.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// Appends one character in UTF-8; a value past U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// UTF-8 <-> UTF-16 (invalid input becomes U+FFFD).
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
