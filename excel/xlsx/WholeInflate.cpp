/*
 * Decompresses a raw deflate stream with a single libdeflate call into the caller's buffer, then
 * compares the CRC-32 of the result.
 */
#include "excel/xlsx/WholeInflate.h"

#include <libdeflate.h>

#include <memory>

std::string InflateWhole(std::string_view szCompressed, char* pOut, std::size_t iSize, std::uint32_t iCrc32) {
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!decompressor) return "out of memory";
    // No size out: anything but exactly iSize bytes is an error, so the size the archive declares
    // bounds what is written.
    switch (libdeflate_deflate_decompress(decompressor.get(), szCompressed.data(), szCompressed.size(), pOut,
                                          iSize, nullptr)) {
        case LIBDEFLATE_SUCCESS:
            break;
        case LIBDEFLATE_SHORT_OUTPUT:
            return "it is shorter than the archive says";
        case LIBDEFLATE_INSUFFICIENT_SPACE:
            return "it is longer than the archive says";
        default:
            return "its compressed data is invalid";
    }
    // A damaged stream can still decode to exactly iSize bytes, so the size alone proves nothing.
    // On this error pOut has already been filled.
    if (Crc32Of(std::string_view(pOut, iSize)) != iCrc32) return "CRC error";
    return {};
}

std::uint32_t Crc32Of(std::string_view szBytes) {
    // The 0 is the starting value of a new checksum, not one continued from earlier bytes.
    return libdeflate_crc32(0, szBytes.data(), szBytes.size());
}
