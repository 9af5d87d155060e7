#pragma once
// Inflates a whole deflate stream whose size is known, in one call, and checks its CRC-32: far
// faster than streaming through zlib, for the parts of a package small enough to hold whole.
// Internal to the engine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Fills pOut with exactly iSize bytes; "" when they came out whole and match iCrc32, else why not.
std::string InflateWhole(std::string_view szCompressed, char* pOut, std::size_t iSize, std::uint32_t iCrc32);
// The CRC-32 of bytes as zip archives record it.
std::uint32_t Crc32Of(std::string_view szBytes);
