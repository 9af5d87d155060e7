#pragma once
// The formatting block of a .xls conditional format rule, read into the model's differential
// format and written from it. Internal to the engine.

#include "excel/model/ConditionalFormats.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CXlsPalette;

// The colours a file's palette indexes stand for.
struct CXlsDxfColours {
    const std::array<std::int32_t, 56>* pPalette = nullptr;  // indexes 8..63
    std::optional<std::int32_t> ColourOf(unsigned iIndex) const;
};

// Reads the block at iAt of a CF record body (iAt moves past it); false when it is cut off.
bool ReadXlsDxf(std::string_view szBody, std::size_t& iAt, const CXlsDxfColours& colours,
                CDifferentialFormat& format);
// The block for a format; its colours take palette slots.
std::string XlsDxfBytes(const CDifferentialFormat& format, CXlsPalette& palette);
