#include "excel/xls/biff/Biff5Formula.h"

#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xls/biff/BiffTokens.h"
#include "platform/CodePage.h"

namespace {

void AppendU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// A BIFF5 row word (flags in its top bits) and 1-byte column as BIFF8's row and column words.
// In shared formulas (bOffset) a relative row is a signed 14-bit offset.
void AppendAddress(std::string& out, std::uint16_t iRowWord, std::uint8_t iCol, bool bOffset) {
    const bool bRowRelative = (iRowWord & 0x8000) != 0, bColRelative = (iRowWord & 0x4000) != 0;
    std::uint16_t iRow = iRowWord & 0x3FFF;
    if (bOffset && bRowRelative && (iRow & 0x2000)) iRow |= 0xC000;
    AppendU16(out, iRow);
    AppendU16(out, static_cast<std::uint16_t>(iCol | (bColRelative ? kColRelative : 0) |
                                              (bRowRelative ? kRowRelative : 0)));
}

void AppendArea(std::string& out, const char* p, bool bOffset) {
    // BIFF5: first row, last row, first column, last column; BIFF8 keeps the flags per column.
    const std::uint16_t iFirst = ReadU16(p), iLast = ReadU16(p + 2);
    const std::uint8_t iFirstCol = ReadU8(p + 4), iLastCol = ReadU8(p + 5);
    std::string first, last;
    AppendAddress(first, iFirst, iFirstCol, bOffset);
    AppendAddress(last, iLast, iLastCol, bOffset);
    out.append(first, 0, 2);
    out.append(last, 0, 2);
    out.append(first, 2, 2);
    out.append(last, 2, 2);
}

// The size of the data of a token below 0x20 other than a text (operators, numbers, control
// tokens), which BIFF8 writes alike; false for a token not known here or one cut off (iLeft
// bytes follow the token's id).
bool PlainTokenSize(std::uint8_t ptg, const char* p, std::size_t iLeft, std::size_t& iSize) {
    switch (ptg) {
        case kPtgExp:
        case kPtgTbl:
            iSize = 4;
            return true;
        case kPtgAttr:
            if (iLeft < 3) return false;
            iSize = 3;
            if (ReadU8(p) & kAttrChoose) iSize += std::size_t{2} * (ReadU16(p + 1) + 1u);
            return true;
        case kPtgErr:
        case kPtgBool:
            iSize = 1;
            return true;
        case kPtgInt:
            iSize = 2;
            return true;
        case kPtgNum:
            iSize = 8;
            return true;
        default:
            return ptg >= kPtgAdd && ptg <= kPtgMissArg;  // operators: no data
    }
}

// A text constant in BIFF8's form (a length, a flag, the characters in one or two bytes); iSize
// is the size of its BIFF5 data. False when cut off or longer than 255 characters.
bool AppendStringToken(std::string& out, std::uint8_t ptg, const char* p, std::size_t iLeft, int iCodePage,
                       std::size_t& iSize) {
    if (iLeft < 1) return false;
    const std::uint8_t n = ReadU8(p);
    if (iLeft < 1u + n) return false;
    std::string utf8;
    AppendCodePageText(utf8, std::string_view(p + 1, n), iCodePage);
    const std::u16string wide = Utf8ToUtf16(utf8);
    if (wide.size() > 255) return false;
    bool bWide = false;
    for (char16_t c : wide) bWide = bWide || c > 0xFF;
    out += static_cast<char>(ptg);
    out += static_cast<char>(wide.size());
    out += static_cast<char>(bWide ? 1 : 0);
    for (char16_t c : wide) {
        out += static_cast<char>(c & 0xFF);
        if (bWide) out += static_cast<char>(c >> 8);
    }
    iSize = 1u + n;
    return true;
}

// A token of 0x20 and up: references are written to out in BIFF8's form, function calls are
// to be copied as they are (bCopied); iSize is the size of its BIFF5 data. False for a token
// that cannot be converted or one cut off.
bool ConvertOperandToken(std::string& out, std::uint8_t ptg, const char* p, std::size_t iLeft,
                         const std::function<int(int iFirst, int iLast)>& fnExternSheet, std::size_t& iSize,
                         bool& bCopied) {
    const std::uint8_t base = static_cast<std::uint8_t>((ptg & 0x1F) | 0x20);
    bCopied = false;
    switch (base) {
        case kPtgFunc:
            iSize = 2;
            bCopied = true;
            return true;
        case kPtgFuncVar:
            iSize = 3;
            bCopied = true;
            return true;
        case kPtgName:
            if (iLeft < 14) return false;
            out += static_cast<char>(ptg);
            AppendU16(out, ReadU16(p));
            AppendU16(out, 0);
            iSize = 14;
            return true;
        case kPtgRef:
        case kPtgRefErr:
        case kPtgRefN:
            if (iLeft < 3) return false;
            out += static_cast<char>(ptg);
            AppendAddress(out, ReadU16(p), ReadU8(p + 2), base == kPtgRefN);
            iSize = 3;
            return true;
        case kPtgArea:
        case kPtgAreaErr:
        case kPtgAreaN:
            if (iLeft < 6) return false;
            out += static_cast<char>(ptg);
            AppendArea(out, p, base == kPtgAreaN);
            iSize = 6;
            return true;
        case kPtgRef3d:
        case kPtgRefErr3d:
        case kPtgArea3d:
        case kPtgAreaErr3d: {
            const bool bArea = base == kPtgArea3d || base == kPtgAreaErr3d;
            iSize = bArea ? 20 : 17;
            if (iLeft < iSize) return false;
            // A positive index is a reference to another workbook.
            if (static_cast<std::int16_t>(ReadU16(p)) >= 0) return false;
            const std::uint16_t iFirst = ReadU16(p + 10), iLast = ReadU16(p + 12);
            const int iExtern = fnExternSheet(iFirst == 0xFFFF ? -1 : iFirst, iLast == 0xFFFF ? -1 : iLast);
            if (iExtern < 0) return false;
            out += static_cast<char>(ptg);
            AppendU16(out, static_cast<std::uint16_t>(iExtern));
            if (bArea)
                AppendArea(out, p + 14, false);
            else
                AppendAddress(out, ReadU16(p + 14), ReadU8(p + 16), false);
            return true;
        }
        default:
            return false;  // constant arrays, subexpressions, external names
    }
}

}  // namespace

std::optional<std::string> ConvertBiff5Formula(
    std::string_view szTokens, int iCodePage,
    const std::function<int(int iFirst, int iLast)>& fnExternSheet) {
    std::string out;
    out.reserve(szTokens.size() + 16);
    std::size_t i = 0;
    while (i < szTokens.size()) {
        const auto ptg = static_cast<std::uint8_t>(szTokens[i]);
        const char* p = szTokens.data() + i + 1;
        const std::size_t iLeft = szTokens.size() - i - 1;  // bytes after the token's id
        std::size_t iSize = 0;  // of the token's data in BIFF5, copied unchanged when not rewritten
        bool bCopied = true;
        if (ptg == kPtgStr) {
            if (!AppendStringToken(out, ptg, p, iLeft, iCodePage, iSize)) return std::nullopt;
            i += 1 + iSize;
            continue;
        }
        const bool bConverted = ptg < 0x20
                                    ? PlainTokenSize(ptg, p, iLeft, iSize)
                                    : ConvertOperandToken(out, ptg, p, iLeft, fnExternSheet, iSize, bCopied);
        if (!bConverted || iSize > iLeft) return std::nullopt;
        if (bCopied) out.append(szTokens.substr(i, 1 + iSize));
        i += 1 + iSize;
    }
    return out;
}
