/*
 * Finds the end record by scanning back from the end of the archive, follows it to the central
 * directory and turns each directory record into a CZipEntry. Sizes come from that record, or from
 * its zip64 extra field where the 32-bit value is marked, while the data position is worked out
 * from the local header. One failed check discards the whole list, so the caller gets every entry
 * or none.
 */
#include "excel/xlsx/ZipDirectory.h"

#include <algorithm>

namespace {

// Builds the value byte by byte, so p needs no alignment and host byte order does not matter: 34
// 12 reads as 0x1234. The caller must have checked that the bytes exist.
std::uint16_t U16At(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t U32At(const char* p) {
    return static_cast<std::uint32_t>(U16At(p)) | (static_cast<std::uint32_t>(U16At(p + 2)) << 16);
}

std::uint64_t U64At(const char* p) {
    return static_cast<std::uint64_t>(U32At(p)) | (static_cast<std::uint64_t>(U32At(p + 4)) << 32);
}

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kMarker32 = 0xFFFFFFFFu;

// Sizes and offset a zip64 extra field gives for the fields marked 0xFFFFFFFF, in its order.
bool ReadZip64Extra(std::string_view szExtra, CZipEntry& entry, std::uint64_t& iLocalOffset) {
    // Each block is a 2-byte id, a 2-byte length and its payload; blocks with other ids are
    // stepped over.
    while (szExtra.size() >= 4) {
        const std::uint16_t iId = U16At(szExtra.data()), iLength = U16At(szExtra.data() + 2);
        if (szExtra.size() < 4u + iLength) return false;
        std::string_view field = szExtra.substr(4, iLength);
        if (iId == 0x0001) {
            // Only marked fields have a value here, so the 32-bit values must already be in place.
            // If just iLocalOffset is marked, the first 8 bytes are the offset.
            for (std::uint64_t* p : {&entry.iSize, &entry.iCompressedSize, &iLocalOffset}) {
                if (*p != kMarker32) continue;
                if (field.size() < 8) return false;
                *p = U64At(field.data());
                field.remove_prefix(8);
            }
            return true;
        }
        szExtra.remove_prefix(4u + iLength);
    }
    return false;
}

}  // namespace

std::vector<CZipEntry> ReadZipDirectory(std::string_view szArchive) {
    const std::size_t iSize = szArchive.size();
    const char* const pBase = szArchive.data();
    if (iSize < 22) return {};
    // The end record is the last thing in the file, before a comment of at most 64 KiB.
    std::size_t iEnd = std::string_view::npos;
    // The comment length must reach exactly to the end of the archive, which rejects signature
    // bytes that merely occur inside a comment. With a 5-byte comment the match is at iSize - 27.
    for (std::size_t i = iSize - 22;; --i) {
        if (U32At(pBase + i) == kEndSignature && i + 22u + U16At(pBase + i + 20) == iSize) {
            iEnd = i;
            break;
        }
        // Testing for 0 before the decrement keeps the unsigned index from wrapping.
        if (i == 0 || iSize - i > 22u + 0xFFFFu) break;
    }
    if (iEnd == std::string_view::npos) return {};
    if (iEnd >= 20 && U32At(pBase + iEnd - 20) == kZip64Locator) return {};
    const char* end = pBase + iEnd;
    if (U16At(end + 4) != 0 || U16At(end + 6) != 0) return {};  // split archives
    const std::size_t iCount = U16At(end + 10);
    const std::uint64_t iDirSize = U32At(end + 12), iDirOffset = U32At(end + 16);
    // Compared by subtraction so that no sum can overflow.
    if (iDirOffset > iEnd || iDirSize > iEnd - iDirOffset) return {};

    std::vector<CZipEntry> lst;
    lst.reserve(iCount);
    std::size_t at = static_cast<std::size_t>(iDirOffset);
    const std::size_t iDirEnd = static_cast<std::size_t>(iDirOffset + iDirSize);
    for (std::size_t n = 0; n < iCount; ++n) {
        // The length check below keeps at from passing iDirEnd, so this difference cannot wrap.
        if (iDirEnd - at < 46 || U32At(pBase + at) != kCentralSignature) return {};
        const char* p = pBase + at;
        CZipEntry entry;
        entry.iFlags = U16At(p + 8);
        entry.iMethod = U16At(p + 10);
        entry.iCrc32 = U32At(p + 16);
        entry.iCompressedSize = U32At(p + 20);
        entry.iSize = U32At(p + 24);
        const std::size_t iNameLength = U16At(p + 28), iExtraLength = U16At(p + 30),
                          iCommentLength = U16At(p + 32);
        std::uint64_t iLocalOffset = U32At(p + 42);
        if (iDirEnd - at < 46 + iNameLength + iExtraLength + iCommentLength) return {};
        entry.szName.assign(p + 46, iNameLength);
        if ((entry.iSize == kMarker32 || entry.iCompressedSize == kMarker32 || iLocalOffset == kMarker32) &&
            !ReadZip64Extra(std::string_view(p + 46 + iNameLength, iExtraLength), entry, iLocalOffset))
            return {};
        if (entry.iFlags & 0x41) return {};  // encrypted
        // The data follows the local header, whose name and extra field may differ in length.
        if (iLocalOffset > iSize || iSize - iLocalOffset < 30) return {};
        const char* local = pBase + iLocalOffset;
        if (U32At(local) != kLocalSignature) return {};
        // With the local header at 0, a 19-byte name and no extra field, the data starts at 49.
        entry.iDataOffset = iLocalOffset + 30 + U16At(local + 26) + U16At(local + 28);
        if (entry.iDataOffset > iSize || iSize - entry.iDataOffset < entry.iCompressedSize) return {};
        lst.push_back(std::move(entry));
        at += 46 + iNameLength + iExtraLength + iCommentLength;
    }
    return lst;
}
