/*
 * Translates the bodies of FONT, FORMAT, XF and PALETTE records into SpreadsheetML, as a whole
 * styles part or as the properties of a text run. The Add methods and SetPalette decode and store;
 * colours stay palette indexes until text is made, so a palette may arrive after the fonts and
 * formats that use it. Fonts and XFs have to be added in file order, because their position is the
 * number other records name them by. BuildStylesXml then walks the lists, shares equal fills and
 * borders, and writes one cell format per XF in the same order.
 */
#include "excel/xls/XlsStyleImport.h"

#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/model/StyleTable.h"
#include "excel/xml/XmlText.h"

#include <cstdio>

namespace {

// Fill patterns by their number in an XF record.
constexpr std::string_view kPatterns[] = {
    "none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
    "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
    "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
    "lightGrid",      "lightTrellis",    "gray125",       "gray0625",
};

constexpr std::string_view kHorizontal[] = {
    "general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed",
};
// The position is the code in the XF record: bottom, the default of SpreadsheetML, is 2 and not 0,
// which is why AppendCellXf compares with 2.
constexpr std::string_view kVertical[] = {"top", "center", "bottom", "justify", "distributed"};

// A pair instead of a plain table, because the codes jump from 0x02 to 0x21. A code that is not
// listed gives no underline, as 0 does.
struct CUnderline {
    std::uint8_t iCode;
    std::string_view szName;
};
constexpr CUnderline kUnderlines[] = {
    {0x01, "single"}, {0x02, "double"}, {0x21, "singleAccounting"}, {0x22, "doubleAccounting"}};

// N comes from the array itself, so a code past its end gives the default instead of a read
// outside the table: the patterns have 19 names, so number 19 gives szDefault.
template <std::size_t N>
std::string_view NameAt(const std::string_view (&table)[N], unsigned i, std::string_view szDefault) {
    return i < N ? table[i] : szDefault;
}

// Opaque alpha, then six digits with leading zeros: 0x0000FF gives FF0000FF. The mask keeps the
// text at eight characters.
std::string Argb(std::int32_t iColour) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "FF%06X", static_cast<unsigned>(iColour) & 0xFFFFFFu);
    return buf;
}

// Writes no trailing zeros: a size of 220 twentieths gives 11, one of 210 gives 10.5.
std::string NumberText(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

}  // namespace

std::array<std::int32_t, 56> CXlsStyleImport::DefaultPalette() {
    std::array<std::int32_t, 56> palette{};
    for (int i = 0; i < 56; ++i) palette[static_cast<std::size_t>(i)] = PaletteColour(i + 8);
    return palette;
}

// Indexes 0..7 are fixed colours that a PALETTE record does not touch; 8..63 go through the
// palette. Others, such as 64, 65 or a font's 0x7FFF, give -1, which callers must test for before
// using the value as RGB.
std::int32_t CXlsStyleImport::ColourOfIndex(int iIndex) const {
    if (iIndex >= 0 && iIndex < 8) return PaletteColour(iIndex);
    if (iIndex >= 8 && iIndex < 64) return m_palette[static_cast<std::size_t>(iIndex - 8)];
    return -1;
}

// Keeps what can be read: a body under 14 bytes gives a default font, and a name that fails to
// decode is left empty while the other fields stay.
void CXlsStyleImport::AddFont(std::string_view szBody) {
    CFont font;
    if (szBody.size() >= 14) {
        const char* p = szBody.data();
        // Sizes are in twentieths of a point: 220 is 11 points.
        font.dSize = ReadU16(p) / 20.0;
        const std::uint16_t iFlags = ReadU16(p + 2);
        font.bItalic = (iFlags & 0x02) != 0;
        font.bStrike = (iFlags & 0x08) != 0;
        font.iColour = ReadU16(p + 4);
        // Boldness is taken from the weight, 400 being normal and 700 bold; bit 0 of the flags is
        // not consulted.
        font.bBold = ReadU16(p + 6) >= 700;
        font.iEscapement = ReadU16(p + 8);
        font.iUnderline = ReadU8(p + 10);
        font.iFamily = ReadU8(p + 11);
        font.iCharSet = ReadU8(p + 12);
        CBiffSegmentReader reader(szBody.substr(14));
        if (!ReadBiffString(reader, 1, m_iBiffVersion, m_iCodePage, font.szName)) font.szName.clear();
    }
    // A record too short still takes its place: fonts are numbered by position.
    m_lstFont.push_back(std::move(font));
}

// A format is named by the id in its first two bytes, not by position, so a short or unreadable
// record can be dropped without shifting the others. A later record with the same id replaces the
// earlier code.
void CXlsStyleImport::AddFormat(std::string_view szBody) {
    if (szBody.size() < 3) return;
    CBiffSegmentReader reader(szBody.substr(2));
    std::string code;
    // BIFF8 states the length of a code in two bytes, BIFF5 in one.
    if (ReadBiffString(reader, m_iBiffVersion >= 8 ? 2 : 1, m_iBiffVersion, m_iCodePage, code))
        m_mapFormat[ReadU16(szBody.data())] = std::move(code);
}

// Decodes in two steps: the part common to the versions, then fill and borders by version. A BIFF8
// body of 16 to 19 bytes thus keeps its font, format and alignment but has default borders and
// fill.
void CXlsStyleImport::AddXf(std::string_view szBody) {
    CXf xf;
    const char* p = szBody.data();
    // Font, number format, protection and alignment lie alike in BIFF5 and BIFF8 records.
    if (szBody.size() >= 16) {
        xf.iFont = ReadU16(p);
        xf.iFormat = ReadU16(p + 2);
        const std::uint16_t iProtection = ReadU16(p + 4);
        xf.bLocked = (iProtection & 1) != 0;
        xf.bHidden = (iProtection & 2) != 0;
        // Three values share this byte: 0x2A is horizontal 2 (center), wrap set, vertical 2
        // (bottom).
        const std::uint8_t iAlign = ReadU8(p + 6);
        xf.iHorizontal = iAlign & 7;
        xf.bWrap = (iAlign & 8) != 0;
        xf.iVertical = (iAlign >> 4) & 7;
    }
    if (m_iBiffVersion >= 8 && szBody.size() >= 20) {
        // Taken over as it is, since textRotation uses the same numbering: 0..90 upwards, 91..180
        // downwards, 255 for stacked letters.
        xf.iRotation = ReadU8(p + 7);
        xf.iIndent = ReadU8(p + 8) & 0x0F;
        xf.bShrink = (ReadU8(p + 8) & 0x10) != 0;
        // Line styles take 4 bits and colours 7: 0x00400001 is a left line of style 1 in colour 64
        // and no other line.
        const std::uint32_t iLines = ReadU32(p + 10);
        xf.iLeft = iLines & 0x0F;
        xf.iRight = (iLines >> 4) & 0x0F;
        xf.iTop = (iLines >> 8) & 0x0F;
        xf.iBottom = (iLines >> 12) & 0x0F;
        xf.iLeftColour = (iLines >> 16) & 0x7F;
        xf.iRightColour = (iLines >> 23) & 0x7F;
        const std::uint32_t iMore = ReadU32(p + 14);
        xf.iTopColour = iMore & 0x7F;
        xf.iBottomColour = (iMore >> 7) & 0x7F;
        // The diagonal is split over both words: its directions lie in the top bits of the first,
        // its colour and line style in the second.
        xf.iDiagonals = static_cast<std::uint8_t>((iLines >> 30) & 0x03);
        xf.iDiagonalColour = (iMore >> 14) & 0x7F;
        xf.iDiagonal = static_cast<std::uint8_t>((iMore >> 21) & 0x0F);
        xf.iPattern = static_cast<std::uint8_t>((iMore >> 26) & 0x3F);
        const std::uint16_t iColours = ReadU16(p + 18);
        xf.iForeColour = iColours & 0x7F;
        xf.iBackColour = (iColours >> 7) & 0x7F;
    } else if (m_iBiffVersion < 8 && szBody.size() >= 16) {
        // BIFF5 packs the fill and the bottom edge into one word and the other three edges into
        // the next. A line style has three bits here, so it is at most 7, and no diagonal is read.
        const std::uint32_t iArea = ReadU32(p + 8);
        xf.iForeColour = iArea & 0x7F;
        xf.iBackColour = (iArea >> 7) & 0x7F;
        xf.iPattern = static_cast<std::uint8_t>((iArea >> 16) & 0x3F);
        xf.iBottom = (iArea >> 22) & 0x07;
        xf.iBottomColour = (iArea >> 25) & 0x7F;
        const std::uint32_t iLines = ReadU32(p + 12);
        xf.iTop = iLines & 0x07;
        xf.iLeft = (iLines >> 3) & 0x07;
        xf.iRight = (iLines >> 6) & 0x07;
        xf.iTopColour = (iLines >> 9) & 0x7F;
        xf.iLeftColour = (iLines >> 16) & 0x7F;
        xf.iRightColour = (iLines >> 23) & 0x7F;
    }
    // A damaged record still takes its place: cells refer to formats by position.
    m_lstXf.push_back(xf);
}

void CXlsStyleImport::SetPalette(std::string_view szBody) {
    if (szBody.size() < 2) return;
    // The stated count is held to the whole entries present: 56 stated in a body of 42 bytes gives
    // (42 - 2) / 4 = 10. Slots beyond the count keep the colour they had.
    const std::size_t iCount = std::min<std::size_t>(ReadU16(szBody.data()), (szBody.size() - 2) / 4);
    for (std::size_t i = 0; i < iCount && i < m_palette.size(); ++i) {
        const char* p = szBody.data() + 2 + i * 4;
        // Red comes first and the fourth byte is not used: 33 66 99 00 gives 0x336699.
        m_palette[i] = (ReadU8(p) << 16) | (ReadU8(p + 1) << 8) | ReadU8(p + 2);
    }
    m_bCustomPalette = true;
}

void CXlsStyleImport::AppendColour(std::string& out, std::string_view szElement, int iIndex) const {
    out += '<';
    out += szElement;
    const std::int32_t iColour = ColourOfIndex(iIndex);
    if (iColour >= 0)
        AppendXmlAttribute(out, "rgb", Argb(iColour));
    else
        AppendXmlAttribute(out, "indexed", std::to_string(iIndex == 65 ? 65 : 64));
    out += "/>";
}

std::string CXlsStyleImport::FontXml(const CFont& font) const {
    std::string out = "<font>";
    if (font.bBold) out += "<b/>";
    if (font.bItalic) out += "<i/>";
    if (font.bStrike) out += "<strike/>";
    for (const CUnderline& u : kUnderlines)
        if (u.iCode == font.iUnderline) {
            out += "<u";
            // An underline element without a value means single, so that one is left out.
            if (u.szName != "single") AppendXmlAttribute(out, "val", u.szName);
            out += "/>";
        }
    if (font.iEscapement == 1) out += "<vertAlign val=\"superscript\"/>";
    if (font.iEscapement == 2) out += "<vertAlign val=\"subscript\"/>";
    out += "<sz";
    AppendXmlAttribute(out, "val", NumberText(font.dSize));
    out += "/>";
    // The automatic colour 0x7FFF resolves to -1 and writes no element, so the text keeps the
    // default colour.
    if (ColourOfIndex(font.iColour) >= 0) AppendColour(out, "color", font.iColour);
    out += "<name";
    AppendXmlAttribute(out, "val", font.szName);
    out += "/>";
    if (font.iFamily) {
        out += "<family";
        AppendXmlAttribute(out, "val", std::to_string(font.iFamily));
        out += "/>";
    }
    if (font.iCharSet) {
        out += "<charset";
        AppendXmlAttribute(out, "val", std::to_string(font.iCharSet));
        out += "/>";
    }
    out += "</font>";
    return out;
}

std::string CXlsStyleImport::RunPropertiesXml(std::uint16_t iFont) const {
    // Font 4 does not exist in the format: the index skips it.
    std::size_t iAt = iFont < 4 ? iFont : iFont - 1u;
    // An index past the list falls back to the first font. For an empty list that would be out of
    // range too, hence the test that follows before anything is read.
    if (iAt >= m_lstFont.size()) iAt = 0;
    if (m_lstFont.empty()) return {};
    // The edits below count on this text beginning with the 6 characters of the opening font tag
    // and ending with the 7 of the closing one; a change to either in FontXml has to be followed
    // here.
    std::string out = FontXml(m_lstFont[iAt]);
    // The same children, but a run names its typeface rFont.
    out.replace(0, 6, "<rPr>");
    out.replace(out.size() - 7, 7, "</rPr>");
    // The first hit is the element itself: what FontXml writes before it holds no such text, and
    // the typeface comes after it.
    if (std::size_t at = out.find("<name "); at != std::string::npos) out.replace(at, 6, "<rFont ");
    return out;
}

// Called for patterns other than 0. A number without a name becomes solid, so the cell still shows
// its foreground colour.
std::string CXlsStyleImport::FillXml(const CXf& xf) const {
    std::string out = "<fill><patternFill";
    AppendXmlAttribute(out, "patternType", NameAt(kPatterns, xf.iPattern, "solid"));
    out += '>';
    AppendColour(out, "fgColor", xf.iForeColour);
    AppendColour(out, "bgColor", xf.iBackColour);
    out += "</patternFill></fill>";
    return out;
}

// The text doubles as the key by which BuildStylesXml shares borders, so equal edges have to give
// equal text, and an XF without lines the very text of border 0.
std::string CXlsStyleImport::BorderXml(const CXf& xf) const {
    std::string out = "<border";
    // A diagonal needs both a direction and a line style. With either missing it is written as an
    // empty element and the direction attributes are left out.
    const bool bDiagonal = xf.iDiagonals != 0 && xf.iDiagonal != 0;
    if (bDiagonal && (xf.iDiagonals & 2)) out += " diagonalUp=\"1\"";
    if (bDiagonal && (xf.iDiagonals & 1)) out += " diagonalDown=\"1\"";
    out += '>';
    auto edge = [&](std::string_view szEdge, unsigned iStyle, int iColour) {
        out += '<';
        out += szEdge;
        if (iStyle == 0) {
            out += "/>";
            return;
        }
        // A number past the last named style is drawn thin, so the edge is not lost.
        AppendXmlAttribute(out, "style",
                           iStyle <= static_cast<unsigned>(EBorderStyle::SlantDashDot)
                               ? BorderStyleName(static_cast<EBorderStyle>(iStyle))
                               : "thin");
        out += '>';
        AppendColour(out, "color", iColour);
        out += "</";
        out += szEdge;
        out += '>';
    };
    edge("left", xf.iLeft, xf.iLeftColour);
    edge("right", xf.iRight, xf.iRightColour);
    edge("top", xf.iTop, xf.iTopColour);
    edge("bottom", xf.iBottom, xf.iBottomColour);
    edge("diagonal", bDiagonal ? xf.iDiagonal : 0, xf.iDiagonalColour);
    out += "</border>";
    return out;
}

void CXlsStyleImport::AppendCellXf(std::string& out, const CXf& xf, std::size_t iFont, std::size_t iFill,
                                   std::size_t iBorder) {
    out += "<xf";
    AppendXmlAttribute(out, "numFmtId", std::to_string(xf.iFormat));
    AppendXmlAttribute(out, "fontId", std::to_string(iFont));
    AppendXmlAttribute(out, "fillId", std::to_string(iFill));
    AppendXmlAttribute(out, "borderId", std::to_string(iBorder));
    out += " xfId=\"0\"";
    if (xf.iFormat) out += " applyNumberFormat=\"1\"";
    if (iFont) out += " applyFont=\"1\"";
    if (iFill) out += " applyFill=\"1\"";
    if (iBorder) out += " applyBorder=\"1\"";
    const bool bAlignment =
        xf.iHorizontal != 0 || xf.iVertical != 2 || xf.bWrap || xf.iRotation || xf.iIndent || xf.bShrink;
    if (bAlignment) out += " applyAlignment=\"1\"";
    // Locked and not hidden is the default of SpreadsheetML, so protection is written when a cell
    // differs from it.
    if (!xf.bLocked || xf.bHidden) out += " applyProtection=\"1\"";
    out += '>';
    if (bAlignment) {
        out += "<alignment";
        if (xf.iHorizontal)
            AppendXmlAttribute(out, "horizontal", NameAt(kHorizontal, xf.iHorizontal, "general"));
        if (xf.iVertical != 2) AppendXmlAttribute(out, "vertical", NameAt(kVertical, xf.iVertical, "bottom"));
        if (xf.bWrap) out += " wrapText=\"1\"";
        if (xf.iRotation) AppendXmlAttribute(out, "textRotation", std::to_string(xf.iRotation));
        if (xf.iIndent) AppendXmlAttribute(out, "indent", std::to_string(xf.iIndent));
        if (xf.bShrink) out += " shrinkToFit=\"1\"";
        out += "/>";
    }
    if (!xf.bLocked || xf.bHidden) {
        out += "<protection";
        if (!xf.bLocked) out += " locked=\"0\"";
        if (xf.bHidden) out += " hidden=\"1\"";
        out += "/>";
    }
    out += "</xf>";
}

std::string CXlsStyleImport::BuildStylesXml() const {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // Skipped when no code was read, so that no empty list is written.
    if (!m_mapFormat.empty()) {
        xml += "<numFmts>";
        for (const auto& [iId, szCode] : m_mapFormat) {
            xml += "<numFmt";
            AppendXmlAttribute(xml, "numFmtId", std::to_string(iId));
            AppendXmlAttribute(xml, "formatCode", szCode);
            xml += "/>";
        }
        xml += "</numFmts>";
    }
    xml += "<fonts>";
    // Fonts are not shared as fills are: dropping a duplicate would shift the positions that XFs
    // and text runs count on.
    for (const CFont& font : m_lstFont) xml += FontXml(font);
    xml += "</fonts>";

    // Fills and borders are shared between formats: one entry per distinct look.
    std::vector<std::string> lstFills = {"<fill><patternFill patternType=\"none\"/></fill>",
                                         "<fill><patternFill patternType=\"gray125\"/></fill>"};
    std::map<std::string, std::size_t> mapFill, mapBorder;
    std::vector<std::string> lstBorders = {"<border><left/><right/><top/><bottom/><diagonal/></border>"};
    // Entering the plain border makes an XF without lines find number 0. The two fixed fills are
    // not entered: pattern 0 is settled before the lookup, and the first fill added gets number 2.
    mapBorder[lstBorders[0]] = 0;
    std::string cellXfs;
    for (const CXf& xf : m_lstXf) {
        std::size_t iFill = 0;
        // Pattern 0 stays fill 0 whatever colours the XF carries.
        if (xf.iPattern != 0) {
            std::string fill = FillXml(xf);
            // The size before the push is the position a new fill will have. If the text is known,
            // emplace leaves the map alone and it->second is the earlier number: XFs with fills A,
            // B, A get 2, 3, 2.
            auto [it, bNew] = mapFill.emplace(fill, lstFills.size());
            if (bNew) lstFills.push_back(std::move(fill));
            iFill = it->second;
        }
        std::string border = BorderXml(xf);
        auto [itBorder, bNewBorder] = mapBorder.emplace(border, lstBorders.size());
        if (bNewBorder) lstBorders.push_back(std::move(border));
        // Font 4 does not exist in the format: the index skips it.
        std::size_t iFont = xf.iFont < 4 ? xf.iFont : xf.iFont - 1u;
        // With five fonts read, index 5 gives position 4; index 6 gives 5, which is past the end
        // and falls back to 0.
        if (iFont >= m_lstFont.size()) iFont = 0;
        AppendCellXf(cellXfs, xf, iFont, iFill, itBorder->second);
    }
    xml += "<fills>";
    for (const std::string& fill : lstFills) xml += fill;
    xml += "</fills><borders>";
    for (const std::string& border : lstBorders) xml += border;
    // The single style format written here is the one that xfId 0 of the cell formats refers to.
    xml +=
        "</borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs>";
    xml += cellXfs;
    xml +=
        "</cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    return xml;
}
