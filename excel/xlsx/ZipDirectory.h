#pragma once
// The central directory of a zip archive held in memory, read directly: where each entry's
// compressed bytes lie, so that a whole entry can be inflated in one call instead of through
// a streaming reader. Only plain archives are described (no zip64 end record, no encryption, no
// split archives); for anything else the list is empty and the caller reads through libzip.
// Internal to the engine.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CZipEntry {
    std::string szName;         // as stored
    std::uint16_t iMethod = 0;  // 0 stored, 8 deflate
    std::uint16_t iFlags = 0;
    std::uint32_t iCrc32 = 0;
    std::uint64_t iCompressedSize = 0, iSize = 0;
    std::uint64_t iDataOffset = 0;  // of the compressed bytes, after the local header
};

// The entries in directory order (libzip's index order); empty when the archive is not one of
// the plain kind or any entry's bytes lie outside szArchive.
std::vector<CZipEntry> ReadZipDirectory(std::string_view szArchive);
