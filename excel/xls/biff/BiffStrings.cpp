#include "excel/xls/biff/BiffStrings.h"

#include "excel/model/StringPool.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace {

// A string's character count, stored in one or two bytes.
bool ReadStringLength(CBiffSegmentReader& reader, int iLengthBytes, std::uint32_t& iCount) {
    if (iLengthBytes == 1) {
        std::uint8_t n = 0;
        if (!reader.ReadU8(n)) return false;
        iCount = n;
    } else {
        std::uint16_t n = 0;
        if (!reader.ReadU16(n)) return false;
        iCount = n;
    }
    return true;
}

// 16-bit characters to UTF-8; a surrogate pair split by a body boundary is joined through
// iPendingHigh.
void AppendUtf16(std::string& out, std::string_view bytes, std::uint32_t& iPendingHigh) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t u = ReadU16(bytes.data() + i);
        if (iPendingHigh) {
            if (u >= 0xDC00 && u <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((iPendingHigh - 0xD800) << 10) + (u - 0xDC00));
                iPendingHigh = 0;
                continue;
            }
            AppendUtf8(out, 0xFFFD);
            iPendingHigh = 0;
        }
        if (u >= 0xD800 && u <= 0xDBFF)
            iPendingHigh = u;
        else if (u >= 0xDC00 && u <= 0xDFFF)
            AppendUtf8(out, 0xFFFD);
        else
            AppendUtf8(out, u);
    }
}

// 8-bit "compressed" characters are the first 256 code points.
void AppendLatin1(std::string& out, std::string_view bytes) {
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
}

constexpr std::uint8_t kHighByte = 0x01;
constexpr std::uint8_t kExtString = 0x04;  // phonetic text follows the runs
constexpr std::uint8_t kRichString = 0x08;

}  // namespace

bool ReadBiffUnicodeChars(CBiffSegmentReader& reader, std::uint32_t iCount, bool bHighByte,
                          std::string& out) {
    std::uint32_t iPendingHigh = 0;
    while (iCount > 0) {
        const std::size_t iSize = bHighByte ? 2 : 1;
        std::string_view chunk = reader.TakeInSegment(static_cast<std::size_t>(iCount) * iSize);
        if (chunk.size() >= iSize) {
            const std::size_t iChars = chunk.size() / iSize;
            if (bHighByte)
                AppendUtf16(out, chunk, iPendingHigh);
            else
                AppendLatin1(out, chunk);
            iCount -= static_cast<std::uint32_t>(iChars);
            continue;
        }
        // The body ended inside the characters: the next one restarts with its own option byte.
        std::uint8_t options = 0;
        if (!reader.NextSegment() || !reader.ReadU8(options)) return false;
        bHighByte = (options & kHighByte) != 0;
    }
    if (iPendingHigh) AppendUtf8(out, 0xFFFD);
    return true;
}

bool ReadBiffUnicodeString(CBiffSegmentReader& reader, int iLengthBytes, std::string& out) {
    std::uint32_t iCount = 0;
    if (!ReadStringLength(reader, iLengthBytes, iCount)) return false;
    std::uint8_t options = 0;
    if (!reader.ReadU8(options)) return false;
    std::uint16_t iRuns = 0;
    std::uint32_t iExtBytes = 0;
    if ((options & kRichString) && !reader.ReadU16(iRuns)) return false;
    if ((options & kExtString) && !reader.ReadU32(iExtBytes)) return false;
    // Never reserve from the count before the bytes are known to be there.
    out.reserve(out.size() + std::min<std::size_t>(iCount, reader.RemainingBytes()));
    if (!ReadBiffUnicodeChars(reader, iCount, (options & kHighByte) != 0, out)) return false;
    return reader.Skip(static_cast<std::size_t>(iRuns) * 4) && reader.Skip(iExtBytes);
}

void AppendCodePageText(std::string& out, std::string_view szBytes, int iCodePage) {
    if (std::all_of(szBytes.begin(), szBytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        out.append(szBytes);
        return;
    }
    if (iCodePage == 1200) {  // no code page: the bytes are the first 256 code points
        AppendLatin1(out, szBytes);
        return;
    }
    out += CodePageToUtf8(IconvNameOfCodePage(iCodePage) ? iCodePage : 1252, szBytes);
}

bool ReadBiffByteString(CBiffSegmentReader& reader, int iLengthBytes, int iCodePage, std::string& out) {
    std::uint32_t iCount = 0;
    if (!ReadStringLength(reader, iLengthBytes, iCount)) return false;
    if (iCount > reader.RemainingBytes()) return false;
    std::string bytes;
    bytes.reserve(iCount);
    while (bytes.size() < iCount) {
        std::string_view chunk = reader.TakeInSegment(iCount - bytes.size());
        if (chunk.empty() && !reader.NextSegment()) return false;
        bytes.append(chunk);
    }
    AppendCodePageText(out, bytes, iCodePage);
    return true;
}

bool ReadSharedStringTable(const std::vector<std::string_view>& lstSegments, CStringPool& pool,
                           std::uint32_t& iCount, std::uint64_t iMaxItems, bool* pbTooMany) {
    iCount = 0;
    if (pbTooMany) *pbTooMany = false;
    CBiffSegmentReader reader(lstSegments);
    std::uint32_t iTotal = 0, iUnique = 0;
    if (!reader.ReadU32(iTotal) || !reader.ReadU32(iUnique)) return false;
    // Each item takes at least 3 bytes: the count bounds what is reserved, not the header.
    const std::size_t iBytes = reader.RemainingBytes();
    pool.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>({iUnique, iBytes / 3, iMaxItems})), iBytes);
    std::string text;
    while (reader.RemainingBytes() > 0) {
        // Bytes too few for an item header at the very end are padding, not an item.
        if (reader.RemainingBytes() < 3) break;
        if (iCount >= iMaxItems) {
            if (pbTooMany) *pbTooMany = true;
            return false;
        }
        text.clear();
        if (!ReadBiffUnicodeString(reader, 2, text)) return iCount > 0 && iCount >= iUnique;
        pool.AppendFromFile(text, {});
        ++iCount;
    }
    return true;
}
