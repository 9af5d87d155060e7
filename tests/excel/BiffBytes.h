#pragma once
// Little-endian fields and BIFF records, for building crafted .xls workbook streams in tests.

#include <cstdint>
#include <string>

namespace tqtest {

inline std::string U8(unsigned v) {
    return std::string(1, static_cast<char>(v & 0xFF));
}
inline std::string U16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string U32(std::uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}
inline std::string Record(std::uint16_t iId, const std::string& body) {
    return U16(iId) + U16(static_cast<unsigned>(body.size())) + body;
}

}  // namespace tqtest
