// The formatting block of a .xls conditional format rule (the DXFN structure of a CF record):
// font, border and pattern changes, and the number format, with every colour a palette index.
#include "excel/xls/XlsDifferentialFormats.h"

#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xls/biff/BiffWriter.h"
#include "excel/model/StyleTable.h"
#include "excel/xls/XlsStyleExport.h"

#include <array>

namespace {

// Flags of the DXFN's first 32 bits: which parts it holds, and which values it leaves alone.
constexpr std::uint32_t kAlignmentAndProtectionUnset = 0x000003FF;  // bits 0-9
// A set bit means the rule leaves that value as the cell has it. The reader then keeps the
// matching optional empty, and the writer sets the bit for an empty optional.
constexpr std::uint32_t kLeftUnset = 1u << 10, kRightUnset = 1u << 11, kTopUnset = 1u << 12,
                        kBottomUnset = 1u << 13, kDiagonalsUnset = (1u << 14) | (1u << 15);
constexpr std::uint32_t kPatternUnset = 1u << 16, kPatternColourUnset = 1u << 17, kBackgroundUnset = 1u << 18,
                        kNumberUnset = 1u << 19, kFontIndexUnset = 1u << 20, kUnused = 1u << 21;
// These bits tell which blocks follow the six header bytes. The blocks carry no ids of their own,
// so reader and writer must both go through them in this order: number, font, alignment, border,
// pattern, protection.
constexpr std::uint32_t kHasNumber = 1u << 25, kHasFont = 1u << 26, kHasAlignment = 1u << 27,
                        kHasBorder = 1u << 28, kHasPattern = 1u << 29, kHasProtection = 1u << 30;
constexpr std::uint16_t kNumberIsText = 0x0001, kZeroInited = 0x8000;
// The font block has a fixed size, and the offsets used in ReadXlsDxf and XlsDxfBytes count from
// its start, so the two must change together.
constexpr std::size_t kFontBlockSize = 118;

// The position of a name is the pattern code in the file, so the order must stay: code 1 is
// "solid", code 18 "gray0625".
constexpr std::array<std::string_view, 19> kPatternNames = {
    "none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
    "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
    "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
    "lightGrid",      "lightTrellis",    "gray125",       "gray0625",
};

constexpr std::uint8_t UnderlineCode(EUnderline e) {
    switch (e) {
        case EUnderline::Single:
            return 0x01;
        case EUnderline::Double:
            return 0x02;
        case EUnderline::SingleAccounting:
            return 0x21;
        case EUnderline::DoubleAccounting:
            return 0x22;
        default:
            return 0x00;
    }
}

// The inverse of UnderlineCode; a code it does not know reads as no underline.
EUnderline UnderlineOf(std::uint8_t iCode) {
    switch (iCode) {
        case 0x01:
            return EUnderline::Single;
        case 0x02:
            return EUnderline::Double;
        case 0x21:
            return EUnderline::SingleAccounting;
        case 0x22:
            return EUnderline::DoubleAccounting;
        default:
            return EUnderline::None;
    }
}

void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

}  // namespace

// Indexes 8 to 63 count from the start of the palette, so index 10 is its element 2, and pPalette
// must be set for them. An empty result means automatic, which callers store as no colour.
std::optional<std::int32_t> CXlsDxfColours::ColourOf(unsigned iIndex) const {
    if (iIndex >= 8 && iIndex < 64) return (*pPalette)[iIndex - 8];
    if (iIndex < 8) return PaletteColour(static_cast<int>(iIndex));
    return std::nullopt;  // the system's colours: automatic
}

// Reads the block at iAt and moves iAt past it, to whatever follows in the record. On false the
// block is cut short or malformed, and iAt and format may already be partly changed, so neither
// should be used.
bool ReadXlsDxf(std::string_view szBody, std::size_t& iAt, const CXlsDxfColours& colours,
                CDifferentialFormat& format) {
    if (szBody.size() < iAt + 6) return false;
    const char* p = szBody.data() + iAt;
    const std::uint32_t iFlags = ReadU32(p);
    const std::uint16_t iFlags2 = ReadU16(p + 4);
    iAt += 6;
    format = CDifferentialFormat();
    if (iFlags & kHasNumber) {
        if (iFlags2 & kNumberIsText) {
            if (szBody.size() < iAt + 2) return false;
            // The size counts its own two bytes, so less than 2 is malformed, and a string of 7
            // bytes is stored with size 9.
            const std::size_t iSize = ReadU16(szBody.data() + iAt);
            if (iSize < 2 || szBody.size() < iAt + iSize) return false;
            std::string code;
            CBiffSegmentReader reader(szBody.substr(iAt + 2, iSize - 2));
            if (ReadBiffUnicodeString(reader, 2, code) && !(iFlags & kNumberUnset))
                format.szNumberFormat = code;
            // Steps by the stated size rather than by what the string reader took, so the next
            // block is found even when the text could not be read.
            iAt += iSize;
        } else {
            if (szBody.size() < iAt + 2) return false;
            iAt += 2;  // a built-in format's number: its code is the reader's to know, not ours
        }
    }
    if (iFlags & kHasFont) {
        if (szBody.size() < iAt + kFontBlockSize) return false;
        const char* f = szBody.data() + iAt;
        // The second word marks which style bits to ignore: bit 0x02 is italic and 0x80 strikeout
        // in both words. A clear mark with a clear style bit turns the style off, which differs
        // from leaving it alone.
        const std::uint32_t iStyle = ReadU32(f + 68), iStyleUnset = ReadU32(f + 88);
        const std::uint16_t iWeight = ReadU16(f + 72);
        const std::uint8_t iUnderline = ReadU8(f + 76);
        const std::uint32_t iColour = ReadU32(f + 80);
        if (!(iStyleUnset & 0x02)) format.bItalic = (iStyle & 0x02) != 0;
        if (!(iStyleUnset & 0x80)) format.bStrike = (iStyle & 0x80) != 0;
        // Some writers mark the weight as set through the style's flags alone.
        if (ReadU32(f + 100) == 0 || (!(iStyleUnset & 0x02) && iWeight >= 600)) format.bBold = iWeight >= 600;
        if (ReadU32(f + 96) == 0) format.eUnderline = UnderlineOf(iUnderline);
        // All bits set means the colour is left alone. An automatic colour also ends up as an
        // empty iFontColour.
        if (iColour != 0xFFFFFFFFu) format.iFontColour = colours.ColourOf(iColour);
        iAt += kFontBlockSize;
    }
    // Skipped without a size check of its own; the check of a later block, or the one at the end,
    // catches a record that stops here.
    if (iFlags & kHasAlignment) iAt += 8;
    if (iFlags & kHasBorder) {
        if (szBody.size() < iAt + 8) return false;
        // The first word holds the styles of left, right, top and bottom in four bits each, then
        // the left colour from bit 16 and the right from bit 23. The second holds the top colour
        // from bit 0 and the bottom from bit 7.
        const std::uint32_t a = ReadU32(szBody.data() + iAt), b = ReadU32(szBody.data() + iAt + 4);
        auto line = [&](std::uint32_t iUnsetBit, unsigned iStyle,
                        unsigned iColour) -> std::optional<CBorderLine> {
            if (iFlags & iUnsetBit) return std::nullopt;
            CBorderLine l;
            // Style codes above 13 have no counterpart in the cast, so such a line is kept as a
            // thin one.
            l.eStyle = iStyle <= 13 ? static_cast<EBorderStyle>(iStyle) : EBorderStyle::Thin;
            l.iColour = colours.ColourOf(iColour).value_or(kNoColour);
            return l;
        };
        format.left = line(kLeftUnset, a & 0x0F, (a >> 16) & 0x7F);
        format.right = line(kRightUnset, (a >> 4) & 0x0F, (a >> 23) & 0x7F);
        format.top = line(kTopUnset, (a >> 8) & 0x0F, b & 0x7F);
        format.bottom = line(kBottomUnset, (a >> 12) & 0x0F, (b >> 7) & 0x7F);
        iAt += 8;
    }
    if (iFlags & kHasPattern) {
        if (szBody.size() < iAt + 4) return false;
        const std::uint16_t a = ReadU16(szBody.data() + iAt), b = ReadU16(szBody.data() + iAt + 2);
        const unsigned iPattern = (a >> 10) & 0x3F;
        // A code beyond the table leaves the pattern empty, while the colours are still read.
        if (!(iFlags & kPatternUnset) && iPattern < kPatternNames.size())
            format.szPattern = std::string(kPatternNames[iPattern]);
        if (!(iFlags & kPatternColourUnset)) format.iPatternColour = colours.ColourOf(b & 0x7F);
        if (!(iFlags & kBackgroundUnset)) format.iBackgroundColour = colours.ColourOf((b >> 7) & 0x7F);
        iAt += 4;
    }
    if (iFlags & kHasProtection) iAt += 2;
    return iAt <= szBody.size();
}

std::string XlsDxfBytes(const CDifferentialFormat& f, CXlsPalette& palette) {
    // These test whether a value is present, not whether it is true: a rule that turns bold off
    // needs the font block as well.
    const bool bFont = f.bBold || f.bItalic || f.bStrike || f.eUnderline || f.iFontColour;
    const bool bBorder = f.left || f.right || f.top || f.bottom;
    const bool bPattern = f.szPattern || f.iPatternColour || f.iBackgroundColour;
    const bool bNumber = f.szNumberFormat.has_value();
    std::uint32_t iFlags = kAlignmentAndProtectionUnset | kDiagonalsUnset | kFontIndexUnset | kUnused;
    if (!f.left) iFlags |= kLeftUnset;
    if (!f.right) iFlags |= kRightUnset;
    if (!f.top) iFlags |= kTopUnset;
    if (!f.bottom) iFlags |= kBottomUnset;
    if (!bNumber) iFlags |= kNumberUnset;
    // Colours without a pattern are a solid fill, as .xlsx files mean them.
    const std::string_view pattern = f.szPattern ? std::string_view(*f.szPattern) : "solid";
    // The pattern's own unset bit stays clear, so a fill given by colours alone reads back with
    // szPattern "solid".
    if (!f.iPatternColour) iFlags |= kPatternColourUnset;
    if (!f.iBackgroundColour) iFlags |= kBackgroundUnset;
    if (bNumber) iFlags |= kHasNumber;
    if (bFont) iFlags |= kHasFont;
    if (bBorder) iFlags |= kHasBorder;
    if (bPattern) iFlags |= kHasPattern;
    std::string out;
    Put32(out, iFlags);
    Put16(out, kZeroInited | (bNumber ? kNumberIsText : 0));
    if (bNumber) {
        CBiffText text;
        ConvertToBiffText(*f.szNumberFormat, text);
        std::string code;
        CBiffWriter w(code);
        PutUnicodeString(w, text);
        // Two more than the string's bytes, as the size field counts itself.
        Put16(out, static_cast<unsigned>(code.size() + 2));
        out += code;
    }
    if (bFont) {
        std::string block(kFontBlockSize, '\0');
        auto put32 = [&](std::size_t at, std::uint32_t v) { CBiffWriter::Store32(block.data() + at, v); };
        auto put16 = [&](std::size_t at, std::uint16_t v) { CBiffWriter::Store16(block.data() + at, v); };
        put32(64, 0xFFFFFFFFu);  // the height is left alone
        // Both styles start as left alone, and a present value clears its mark. For bItalic false
        // the style word stays 0 and the marks become 0x80, which reads back as italic off.
        std::uint32_t iStyle = 0, iStyleUnset = 0x02 | 0x80;
        if (f.bItalic) {
            iStyleUnset &= ~0x02u;
            if (*f.bItalic) iStyle |= 0x02;
        }
        if (f.bStrike) {
            iStyleUnset &= ~0x80u;
            if (*f.bStrike) iStyle |= 0x80;
        }
        put32(68, iStyle);
        // The weight must stay below 600 when bold is not set: the reader also takes a heavy
        // weight as bold when italic is marked as set, whatever the word at 100 says.
        put16(72, f.bBold && *f.bBold ? 700 : 400);
        block[76] = static_cast<char>(f.eUnderline ? UnderlineCode(*f.eUnderline) : 0);
        put32(80, f.iFontColour ? static_cast<std::uint32_t>(palette.IndexOf(*f.iFontColour)) : 0xFFFFFFFFu);
        put32(88, iStyleUnset);
        put32(92, 1);  // super- and subscript left alone
        // Zero in this word and the next means that the underline and the weight apply; 1 leaves
        // them alone.
        put32(96, f.eUnderline ? 0 : 1);
        put32(100, f.bBold ? 0 : 1);
        put16(116, 1);
        out += block;
    }
    if (bBorder) {
        auto style = [](const std::optional<CBorderLine>& l) {
            return l ? static_cast<std::uint32_t>(l->eStyle) : 0u;
        };
        auto colour = [&](const std::optional<CBorderLine>& l) -> std::uint32_t {
            // Index 64 lies past the palette, so ColourOf gives nothing for it and the line reads
            // back as kNoColour.
            return l && l->iColour != kNoColour ? static_cast<std::uint32_t>(palette.IndexOf(l->iColour))
                                                : 64u;
        };
        // A left line of style 2 and colour index 10, with no other side, gives 0x200A0002: 2, 10
        // shifted by 16, and the absent right side's 64 shifted by 23. Nothing is masked, so a
        // colour index must fit seven bits.
        Put32(out, style(f.left) | (style(f.right) << 4) | (style(f.top) << 8) | (style(f.bottom) << 12) |
                       (colour(f.left) << 16) | (colour(f.right) << 23));
        Put32(out, colour(f.top) | (colour(f.bottom) << 7));
    }
    if (bPattern) {
        // A pattern name that is not in the table is written as solid.
        unsigned iPattern = 1;
        for (std::size_t i = 0; i < kPatternNames.size(); ++i)
            if (kPatternNames[i] == pattern) iPattern = static_cast<unsigned>(i);
        Put16(out, iPattern << 10);
        // Without a colour the fields get 64 and 65, both past the palette; the unset flags above
        // already tell the reader to pass over them.
        const unsigned iFore =
            f.iPatternColour ? static_cast<unsigned>(palette.IndexOf(*f.iPatternColour)) : 64;
        const unsigned iBack =
            f.iBackgroundColour ? static_cast<unsigned>(palette.IndexOf(*f.iBackgroundColour)) : 65;
        // With pattern colour index 10 and no background this is 10 | (65 << 7), or 0x208A.
        Put16(out, iFore | (iBack << 7));
    }
    return out;
}
