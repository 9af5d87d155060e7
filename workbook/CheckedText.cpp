/*
 * Prepares cell texts for comparing in Unicode and for showing in GBK, where characters GBK lacks
 * are spelled out by code point.
 */
#include "workbook/CheckedText.h"

#include <algorithm>
#include <cstdio>

#include "cfg/CfgText.h"
#include "excel/Worksheet.h"
#include "platform/CodePage.h"

std::string TrimmedCellText(const CWorksheet& sheet, int iRow, int iCol) {
    return std::string(TrimView(sheet.GetText(iRow, iCol)));
}

bool IsUntranslated(const CWorksheet& sheet, int iRow, int iCol, std::string_view szTrimmed) {
    if (szTrimmed.empty()) return true;
    if (szTrimmed != "#N/A") return false;
    // The text alone cannot tell a typed "#N/A" from the error value, so the cell's kind decides.
    const CCellValue value = sheet.GetValue(iRow, iCol);
    return value.eKind == ECellKind::Error && value.szText == "#N/A";
}

std::string GbkForRow(std::string_view szUtf8) {
    CEncoded whole = Utf8ToCodePage(kCodePageGbk, szUtf8);
    if (!whole.bDefaultCharUsed) return std::move(whole.szBytes);
    // Character by character, to name the ones GBK lacks.
    std::string szOut;
    for (std::size_t i = 0; i < szUtf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(szUtf8[i]);
        // The lead byte gives the sequence length; a stray continuation byte counts as one, so the
        // loop always advances.
        std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Keeps a sequence cut off at the end inside the text.
        n = std::min(n, szUtf8.size() - i);
        const std::string_view character = szUtf8.substr(i, n);
        i += n;
        CEncoded encoded = Utf8ToCodePage(kCodePageGbk, character);
        if (!encoded.bDefaultCharUsed) {
            szOut += encoded.szBytes;
            continue;
        }
        const std::u16string units = Utf8ToUtf16(character);
        char32_t c = units.empty() ? 0xFFFD : units[0];
        // Joins a surrogate pair: D83D and DE00 give 1F600.
        if (units.size() == 2) c = 0x10000 + ((c - 0xD800) << 10) + (units[1] - 0xDC00);
        char szName[16];
        std::snprintf(szName, sizeof szName, "<U+%04X>", static_cast<unsigned>(c));
        szOut += szName;
    }
    return szOut;
}
