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

}  // namespace

std::optional<std::string> ConvertBiff5Formula(
    std::string_view szTokens, int iCodePage,
    const std::function<int(int iFirst, int iLast)>& fnExternSheet) {
    std::string out;
    out.reserve(szTokens.size() + 16);
    std::size_t i = 0;
    auto has = [&](std::size_t n) { return i + 1 + n <= szTokens.size(); };
    while (i < szTokens.size()) {
        const auto ptg = static_cast<std::uint8_t>(szTokens[i]);
        const char* p = szTokens.data() + i + 1;
        std::size_t iSize = 0;  // of the token's data in BIFF5, copied unchanged when not rewritten
        bool bCopied = true;
        if (ptg < 0x20) {
            switch (ptg) {
                case kPtgExp:
                case kPtgTbl:
                    iSize = 4;
                    break;
                case kPtgStr: {
                    if (!has(1)) return std::nullopt;
                    const std::uint8_t n = ReadU8(p);
                    if (!has(1u + n)) return std::nullopt;
                    std::string utf8;
                    AppendCodePageText(utf8, std::string_view(p + 1, n), iCodePage);
                    const std::u16string wide = Utf8ToUtf16(utf8);
                    if (wide.size() > 255) return std::nullopt;
                    bool bWide = false;
                    for (char16_t c : wide) bWide = bWide || c > 0xFF;
                    out += static_cast<char>(ptg);
                    out += static_cast<char>(wide.size());
                    out += static_cast<char>(bWide ? 1 : 0);
                    for (char16_t c : wide) {
                        out += static_cast<char>(c & 0xFF);
                        if (bWide) out += static_cast<char>(c >> 8);
                    }
                    i += 2u + n;
                    continue;
                }
                case kPtgAttr:
                    if (!has(3)) return std::nullopt;
                    iSize = 3;
                    if (ReadU8(p) & kAttrChoose) iSize += 2u * (ReadU16(p + 1) + 1u);
                    break;
                case kPtgErr:
                case kPtgBool:
                    iSize = 1;
                    break;
                case kPtgInt:
                    iSize = 2;
                    break;
                case kPtgNum:
                    iSize = 8;
                    break;
                default:
                    if (ptg >= kPtgAdd && ptg <= kPtgMissArg) break;  // operators: no data
                    return std::nullopt;
            }
        } else {
            const std::uint8_t base = static_cast<std::uint8_t>((ptg & 0x1F) | 0x20);
            bCopied = false;
            switch (base) {
                case kPtgFunc:
                    iSize = 2;
                    bCopied = true;
                    break;
                case kPtgFuncVar:
                    iSize = 3;
                    bCopied = true;
                    break;
                case kPtgName:
                    if (!has(14)) return std::nullopt;
                    out += static_cast<char>(ptg);
                    AppendU16(out, ReadU16(p));
                    AppendU16(out, 0);
                    iSize = 14;
                    break;
                case kPtgRef:
                case kPtgRefErr:
                case kPtgRefN:
                    if (!has(3)) return std::nullopt;
                    out += static_cast<char>(ptg);
                    AppendAddress(out, ReadU16(p), ReadU8(p + 2), base == kPtgRefN);
                    iSize = 3;
                    break;
                case kPtgArea:
                case kPtgAreaErr:
                case kPtgAreaN:
                    if (!has(6)) return std::nullopt;
                    out += static_cast<char>(ptg);
                    AppendArea(out, p, base == kPtgAreaN);
                    iSize = 6;
                    break;
                case kPtgRef3d:
                case kPtgRefErr3d:
                case kPtgArea3d:
                case kPtgAreaErr3d: {
                    const bool bArea = base == kPtgArea3d || base == kPtgAreaErr3d;
                    iSize = bArea ? 20 : 17;
                    if (!has(iSize)) return std::nullopt;
                    // A positive index is a reference to another workbook.
                    if (static_cast<std::int16_t>(ReadU16(p)) >= 0) return std::nullopt;
                    const std::uint16_t iFirst = ReadU16(p + 10), iLast = ReadU16(p + 12);
                    const int iExtern =
                        fnExternSheet(iFirst == 0xFFFF ? -1 : iFirst, iLast == 0xFFFF ? -1 : iLast);
                    if (iExtern < 0) return std::nullopt;
                    out += static_cast<char>(ptg);
                    AppendU16(out, static_cast<std::uint16_t>(iExtern));
                    if (bArea)
                        AppendArea(out, p + 14, false);
                    else
                        AppendAddress(out, ReadU16(p + 14), ReadU8(p + 16), false);
                    break;
                }
                default:
                    return std::nullopt;  // constant arrays, subexpressions, external names
            }
        }
        if (!has(iSize)) return std::nullopt;
        if (bCopied) out.append(szTokens.substr(i, 1 + iSize));
        i += 1 + iSize;
    }
    return out;
}
