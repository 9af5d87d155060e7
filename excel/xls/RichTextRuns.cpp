/*
 * Carries fonts within a text between the binary shared string table and the XML form kept in the
 * string pool. ApplySharedStringRuns walks the table's strings in step with the pool's items and
 * replaces those that have runs by rich-text XML. CollectTextRuns goes the other way: it parses
 * such XML and returns, per pool index, run starts paired with exported font indexes. Run
 * positions count UTF-16 units while the pool holds UTF-8, so the length and offset helpers
 * translate between the two.
 */
#include "excel/xls/RichTextRuns.h"

#include "excel/xls/biff/BiffRecords.h"
#include "excel/model/StringPool.h"
#include "excel/model/StyleTable.h"
#include "excel/xls/XlsStyleExport.h"
#include "excel/xls/XlsStyleImport.h"
#include "excel/xml/XmlText.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {

// Bits of the option byte of a string: 16-bit characters, a phonetic block, and font runs. The
// last two also decide which size fields stand before the characters.
constexpr std::uint8_t kHighByte = 0x01;
constexpr std::uint8_t kPhonetic = 0x04;
constexpr std::uint8_t kRich = 0x08;

// UTF-16 units of a UTF-8 text (characters beyond the basic plane take two).
std::size_t Utf16Length(std::string_view sz) {
    std::size_t n = 0;
    for (unsigned char c : sz) {
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

// The byte offset of UTF-16 unit iUnit in a UTF-8 text (its size when past the end).
std::size_t ByteOffsetOfUnit(std::string_view sz, std::size_t iUnit) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < sz.size(); ++i) {
        const auto c = static_cast<unsigned char>(sz[i]);
        if ((c & 0xC0) == 0x80) continue;
        // A unit in the middle of a surrogate pair gives the start of the next character, so a cut
        // never splits a UTF-8 sequence.
        if (n >= iUnit) return i;
        n += c >= 0xF0 ? 2 : 1;
    }
    return sz.size();
}

// Skips iCount characters whose option byte was just read; each CONTINUE they run on into
// starts with its own 8-/16-bit flag.
bool SkipChars(CBiffSegmentReader& reader, std::size_t iCount, bool bHighByte) {
    while (iCount > 0) {
        // Tested only while characters are left, so a segment that ends exactly with the text does
        // not lose a byte as a flag.
        if (reader.AtSegmentEnd()) {
            std::uint8_t iFlag = 0;
            if (!reader.NextSegment() || !reader.ReadU8(iFlag)) return false;
            bHighByte = (iFlag & kHighByte) != 0;
            continue;
        }
        const std::size_t iWidth = bHighByte ? 2 : 1;
        // The rest of the segment may be shorter than asked; the loop then goes on in the next
        // one. Half a 16-bit character at the end means damage.
        const std::string_view taken = reader.TakeInSegment(iCount * iWidth);
        if (taken.size() % iWidth != 0 || taken.empty()) return false;
        iCount -= taken.size() / iWidth;
    }
    return true;
}

// szProperties goes in as ready XML, and may be empty for a run with no font of its own; only
// szText is escaped. The space attribute keeps blanks at the ends of a run.
void AppendRun(std::string& out, std::string_view szProperties, std::string_view szText) {
    out += "<r>";
    out += szProperties;
    out += "<t xml:space=\"preserve\">";
    AppendXmlText(out, szText);
    out += "</t></r>";
}

}  // namespace

void ApplySharedStringRuns(const std::vector<std::string_view>& lstSegments, const CXlsStyleImport& styles,
                           CStringPool& pool) {
    CBiffSegmentReader reader(lstSegments);
    std::uint32_t iTotal = 0, iUnique = 0;
    if (!reader.ReadU32(iTotal) || !reader.ReadU32(iUnique)) return;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> lstRuns;
    // Three bytes are the smallest string header, the length and the option byte. String i belongs
    // to pool item i, so every string has to be read to its end, even one without runs. Damage
    // stops the walk, and items already replaced keep their runs.
    for (std::uint32_t i = 0; i < pool.Count() && reader.RemainingBytes() >= 3; ++i) {
        std::uint16_t iChars = 0, iRuns = 0;
        std::uint8_t iFlags = 0;
        std::uint32_t iPhoneticBytes = 0;
        if (!reader.ReadU16(iChars) || !reader.ReadU8(iFlags)) return;
        if ((iFlags & kRich) && !reader.ReadU16(iRuns)) return;
        if ((iFlags & kPhonetic) && !reader.ReadU32(iPhoneticBytes)) return;
        if (!SkipChars(reader, iChars, (iFlags & kHighByte) != 0)) return;
        lstRuns.clear();
        for (std::uint16_t k = 0; k < iRuns; ++k) {
            std::uint16_t iFirst = 0, iFont = 0;
            if (!reader.ReadU16(iFirst) || !reader.ReadU16(iFont)) return;
            // Runs go forward and lie within the text; others are damage, left out.
            if (iFirst < iChars && (lstRuns.empty() || iFirst > lstRuns.back().first))
                lstRuns.emplace_back(iFirst, iFont);
        }
        // Phonetic data follows the runs and is skipped before the test for an empty list, or the
        // next string would start at the wrong byte.
        if (!reader.Skip(iPhoneticBytes)) return;
        if (lstRuns.empty()) continue;

        const std::string_view szText = pool.Text(i);
        std::string xml = "<si>";
        std::size_t iAt = ByteOffsetOfUnit(szText, lstRuns.front().first);
        // The characters before the first run have the cell's own font.
        if (iAt > 0) AppendRun(xml, {}, szText.substr(0, iAt));
        for (std::size_t k = 0; k < lstRuns.size(); ++k) {
            const std::size_t iEnd =
                k + 1 < lstRuns.size() ? ByteOffsetOfUnit(szText, lstRuns[k + 1].first) : szText.size();
            // A piece is empty when two runs land on the same byte, for example inside a surrogate
            // pair, or when the pool's text is shorter than the run positions.
            if (iEnd > iAt)
                AppendRun(xml, styles.RunPropertiesXml(lstRuns[k].second), szText.substr(iAt, iEnd - iAt));
            iAt = iEnd;
        }
        xml += "</si>";
        pool.SetRawItem(i, std::move(xml));
    }
}

CBiffTextRuns CollectTextRuns(const CStringPool& pool, std::uint32_t iFirst, const CStyleTable& styles,
                              CXlsStyleExport& exportStyles) {
    CBiffTextRuns mapRuns;
    // A run without properties has the workbook's plain font, as the format's readers take it.
    const CCellStyle normal = styles.Resolve(0);
    CCellStyle plainFont;
    plainFont.szFontName = normal.szFontName;
    plainFont.dFontSize = normal.dFontSize;
    for (std::uint32_t i = iFirst; i < pool.Count(); ++i) {
        const std::string_view raw = pool.RawItem(i);
        // A cheap text search spares plain items the XML parse; the second pattern finds elements
        // with a namespace prefix.
        if (raw.find("<r>") == std::string_view::npos && raw.find(":r>") == std::string_view::npos) continue;
        pugi::xml_document doc;
        // Text of blanks only has to be kept: a run holding a single space would otherwise count
        // as empty and shift the start of every later run.
        if (!doc.load_buffer(raw.data(), raw.size(), pugi::parse_default | pugi::parse_ws_pcdata)) continue;
        std::vector<std::uint32_t> lstRuns;
        std::size_t iUnits = 0;
        for (pugi::xml_node r : doc.document_element().children()) {
            if (LocalNameOf(r) != "r") continue;
            const std::size_t iLength = Utf16Length(ChildNamed(r, "t").text().get());
            if (iLength == 0) continue;
            CCellStyle font = plainFont;
            if (pugi::xml_node rPr = ChildNamed(r, "rPr")) styles.ApplyFont(rPr, font);
            const auto iFont = static_cast<std::uint32_t>(exportStyles.FontIndexOf(font));
            // The start goes into the low 16 bits and the font index into the high ones: start 5
            // with font 7 is 0x00070005. Neighbours with the same font are merged, and starts
            // above 0xFFFF do not fit and are left out.
            if (iUnits <= 0xFFFF && (lstRuns.empty() || (lstRuns.back() >> 16) != iFont))
                lstRuns.push_back(static_cast<std::uint32_t>(iUnits) | (iFont << 16));
            // Counts merged and left-out runs too, because later starts and the length check below
            // depend on the full sum.
            iUnits += iLength;
        }
        // Runs that do not add up to the text (escaped characters, damage) would misplace fonts.
        if (lstRuns.empty() || iUnits != Utf16Length(pool.Text(i))) continue;
        mapRuns.emplace(i, std::move(lstRuns));
    }
    return mapRuns;
}
