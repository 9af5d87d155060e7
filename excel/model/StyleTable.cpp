/*
 * Keeps a workbook's stylesheet as an XML document and reads and extends cell formats in it. Load
 * parses the part and IndexDocument lists its fonts, fills, borders and formats by position, which
 * is the number other entries refer to them by. Resolve follows those numbers to a plain
 * CCellStyle. Derive and Import append new entries instead of changing old ones, so the format
 * numbers cells already hold keep their meaning. Each node list must grow in step with its
 * container, and CacheXf must run for each new format. Serialize corrects the counts and writes
 * the document out.
 */
#include "excel/model/StyleTable.h"

#include "excel/numfmt/NumberFormat.h"
#include "excel/xml/XmlText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Children of a stylesheet, in the order the schema demands.
constexpr std::array<std::string_view, 11> kStyleSheetOrder = {
    "numFmts",    "fonts", "fills",       "borders", "cellStyleXfs", "cellXfs",
    "cellStyles", "dxfs",  "tableStyles", "colors",  "extLst",
};

// Indexed by the number in an "indexed" attribute; entries 8 to 15 repeat 0 to 7.
constexpr std::array<std::int32_t, 64> kPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF,
    0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000,
    0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080,
    0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC,
    0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300,
    0x993300, 0x993366, 0x333399, 0x333333,
};

// One row of the tables that pair a name in the file with the model's enum value. The first row of
// a table is also what NameOfValue falls back to, so its place matters.
struct CNamedValue {
    std::string_view szName;
    int iValue;
};

constexpr CNamedValue kUnderlines[] = {
    {"none", int(EUnderline::None)},
    {"single", int(EUnderline::Single)},
    {"double", int(EUnderline::Double)},
    {"singleAccounting", int(EUnderline::SingleAccounting)},
    {"doubleAccounting", int(EUnderline::DoubleAccounting)},
};

constexpr CNamedValue kBorderStyles[] = {
    {"none", int(EBorderStyle::None)},
    {"thin", int(EBorderStyle::Thin)},
    {"medium", int(EBorderStyle::Medium)},
    {"dashed", int(EBorderStyle::Dashed)},
    {"dotted", int(EBorderStyle::Dotted)},
    {"thick", int(EBorderStyle::Thick)},
    {"double", int(EBorderStyle::Double)},
    {"hair", int(EBorderStyle::Hair)},
    {"mediumDashed", int(EBorderStyle::MediumDashed)},
    {"dashDot", int(EBorderStyle::DashDot)},
    {"mediumDashDot", int(EBorderStyle::MediumDashDot)},
    {"dashDotDot", int(EBorderStyle::DashDotDot)},
    {"mediumDashDotDot", int(EBorderStyle::MediumDashDotDot)},
    {"slantDashDot", int(EBorderStyle::SlantDashDot)},
};

constexpr CNamedValue kHorizontal[] = {
    {"general", int(EHorizontalAlignment::General)},
    {"left", int(EHorizontalAlignment::Left)},
    {"center", int(EHorizontalAlignment::Center)},
    {"right", int(EHorizontalAlignment::Right)},
    {"fill", int(EHorizontalAlignment::Fill)},
    {"justify", int(EHorizontalAlignment::Justify)},
    {"centerContinuous", int(EHorizontalAlignment::CenterContinuous)},
    {"distributed", int(EHorizontalAlignment::Distributed)},
};

constexpr CNamedValue kVertical[] = {
    {"bottom", int(EVerticalAlignment::Bottom)},           {"top", int(EVerticalAlignment::Top)},
    {"center", int(EVerticalAlignment::Center)},           {"justify", int(EVerticalAlignment::Justify)},
    {"distributed", int(EVerticalAlignment::Distributed)},
};

// Fill pattern names, in the model's (and a .xls file's) numbering.
constexpr CNamedValue kFillPatterns[] = {
    {"none", int(EFillPattern::None)},
    {"solid", int(EFillPattern::Solid)},
    {"mediumGray", int(EFillPattern::MediumGray)},
    {"darkGray", int(EFillPattern::DarkGray)},
    {"lightGray", int(EFillPattern::LightGray)},
    {"darkHorizontal", int(EFillPattern::DarkHorizontal)},
    {"darkVertical", int(EFillPattern::DarkVertical)},
    {"darkDown", int(EFillPattern::DarkDown)},
    {"darkUp", int(EFillPattern::DarkUp)},
    {"darkGrid", int(EFillPattern::DarkGrid)},
    {"darkTrellis", int(EFillPattern::DarkTrellis)},
    {"lightHorizontal", int(EFillPattern::LightHorizontal)},
    {"lightVertical", int(EFillPattern::LightVertical)},
    {"lightDown", int(EFillPattern::LightDown)},
    {"lightUp", int(EFillPattern::LightUp)},
    {"lightGrid", int(EFillPattern::LightGrid)},
    {"lightTrellis", int(EFillPattern::LightTrellis)},
    {"gray125", int(EFillPattern::Gray125)},
    {"gray0625", int(EFillPattern::Gray0625)},
};

// The comparison is exact, case included. A missing attribute reads as an empty string in pugixml,
// matches no row and so gives iDefault, which lets callers pass attribute values without testing
// for them first.
template <std::size_t N>
int ValueOfName(const CNamedValue (&table)[N], std::string_view szName, int iDefault) {
    for (const CNamedValue& row : table)
        if (row.szName == szName) return row.iValue;
    return iDefault;
}

// A value that no row holds gives the first row's name, such as "none" or "general", so what is
// written to the file is a name from the table.
template <std::size_t N>
std::string_view NameOfValue(const CNamedValue (&table)[N], int iValue) {
    for (const CNamedValue& row : table)
        if (row.iValue == iValue) return row.szName;
    return table[0].szName;
}

// A missing attribute has an empty value and counts as false. Where absence means true, as with a
// bare <b/>, the caller has to test for the attribute itself.
bool IsTrue(const pugi::xml_attribute& attr) {
    std::string_view v = attr.value();
    return v == "1" || v == "true";
}

// The file wants alpha first, and FF is opaque: 0x0066CC becomes "FF0066CC". The mask keeps a
// value with higher bits set from printing more than six digits.
std::string ArgbOf(std::int32_t iColour) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "FF%06X", static_cast<unsigned>(iColour) & 0xFFFFFFu);
    return buf;
}

// Gives 11 as "11" and 10.5 as "10.5", where std::to_string would write six decimals. The result
// goes both into the XML and into the keys of derived formats.
std::string NumberText(double d) {
    std::ostringstream os;
    os.precision(15);
    os << d;
    return os.str();
}

// Overwrites an attribute that is there, since append_attribute alone would add a second one of
// the same name. The copy into a std::string supplies the terminating zero that a string_view may
// lack.
void SetAttribute(pugi::xml_node node, const char* szName, std::string_view szValue) {
    pugi::xml_attribute attr = node.attribute(szName);
    if (!attr) attr = node.append_attribute(szName);
    attr.set_value(std::string(szValue).c_str());
}

// Builds the part of Derive's cache key that describes the change. Only fields that are set go in,
// each as a tag, its value and a separator, so "not set" differs from any set value: size 12 with
// bold on gives s12 and b1, each closed by the separator. A field that Derive applies must be
// added here too, or two different changes would share one format.
void AppendStyleKey(std::string& key, const CStyleChange& c) {
    auto add = [&](char tag, const std::string& v) {
        key += tag;
        key += v;
        key += '\x1F';
    };
    if (c.szNumberFormat) add('n', *c.szNumberFormat);
    if (c.szFontName) add('f', *c.szFontName);
    if (c.dFontSize) add('s', NumberText(*c.dFontSize));
    if (c.bBold) add('b', *c.bBold ? "1" : "0");
    if (c.iFontColour) add('k', std::to_string(*c.iFontColour));
    if (c.iFillColour) add('c', std::to_string(*c.iFillColour));
    if (c.borders)
        add('r', std::to_string(int(c.borders->eStyle)) + "/" + std::to_string(c.borders->iColour));
    if (c.eHorizontal) add('h', std::to_string(int(*c.eHorizontal)));
    if (c.eVertical) add('v', std::to_string(int(*c.eVertical)));
    if (c.bWrapText) add('w', *c.bWrapText ? "1" : "0");
}

}  // namespace

std::string_view BorderStyleName(EBorderStyle eStyle) {
    return NameOfValue(kBorderStyles, static_cast<int>(eStyle));
}

EBorderStyle BorderStyleNamed(std::string_view szName) {
    return static_cast<EBorderStyle>(
        ValueOfName(kBorderStyles, szName, static_cast<int>(EBorderStyle::None)));
}

// A colour lightened (tint > 0) or darkened (tint < 0) the way the spreadsheet does: its
// luminance moves towards white or black by the tint's share.
std::int32_t TintedColour(std::int32_t iColour, double dTint) {
    // Converts to hue, saturation and lightness, moves the lightness and converts back. White with
    // tint -0.25 has lightness 1, which becomes 0.75, and 0.75 * 255 rounds to 191, giving
    // 0xBFBFBF. Black with tint 0.5 goes to 0.5 and gives 0x808080.
    double r = ((iColour >> 16) & 0xFF) / 255.0, g = ((iColour >> 8) & 0xFF) / 255.0,
           b = (iColour & 0xFF) / 255.0;
    double dMax = std::max({r, g, b}), dMin = std::min({r, g, b});
    double h = 0, s = 0, l = (dMax + dMin) / 2;
    // A grey has equal channels and skips this block, which would otherwise divide by zero; its
    // hue and saturation stay 0.
    if (dMax != dMin) {
        double d = dMax - dMin;
        s = l > 0.5 ? d / (2 - dMax - dMin) : d / (dMax + dMin);
        // The hue counts in sixths of the colour circle, starting from whichever channel is
        // largest. Adding 6 when red leads and green is below blue keeps it from going negative,
        // so the division by 6 leaves it between 0 and 1.
        if (dMax == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (dMax == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    // The spreadsheet works on a 240-step HLS grid; rounding to it gives its exact swatches.
    auto grid = [](double v) { return std::round(v * 240) / 240; };
    h = grid(h);
    s = grid(s);
    l = grid(dTint < 0 ? grid(l) * (1 + dTint) : grid(l) * (1 - dTint) + dTint);
    // Gives one channel from the lowest (p) and highest (q) channel values and a position t on the
    // colour circle. Red and blue are asked for a third of the circle away from the hue, so t can
    // run just past either end, and a single wrap brings it back.
    auto channel = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    // The saturation has been rounded to the grid, so a colour that was almost grey also ends up
    // here.
    if (s == 0) {
        r = g = b = l;
    } else {
        double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
        r = channel(p, q, h + 1.0 / 3);
        g = channel(p, q, h);
        b = channel(p, q, h - 1.0 / 3);
    }
    // The clamp is needed because a tint outside -1 to 1 can push the lightness beyond 0 to 1, and
    // a channel above 255 would spill into its neighbour when shifted.
    auto byte = [](double v) {
        return static_cast<std::int32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

std::int32_t PaletteColour(int iIndex) {
    // Index 64, which FillFor and BorderFor write where no colour of their own is meant, lies just
    // past the table and so reads back as kNoColour.
    if (iIndex < 0 || iIndex >= static_cast<int>(kPalette.size())) return kNoColour;
    return kPalette[static_cast<std::size_t>(iIndex)];
}

// Tells which ids NumberFormatIdFor may hand out without a numFmt entry in the file. Ids 5 to 8,
// 23 to 36 and 41 to 44 are left out, so their codes are looked up among the file's own entries or
// given a new one.
bool IsFixedBuiltinFormat(int iId) {
    return (iId >= 0 && iId <= 4) || (iId >= 9 && iId <= 22) || (iId >= 37 && iId <= 40) ||
           (iId >= 45 && iId <= 49);
}

CStyleTable::CStyleTable() {
    InitDefault();
}

// Load falls back to this stylesheet when a part cannot be read, so the text here must itself
// parse and have a styleSheet root; otherwise the two would call each other without end.
void CStyleTable::InitDefault() {
    static const char kDefault[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
        "xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
    std::string szError;
    Load(kDefault, szError);
    m_bChanged = false;
}

// Replaces the whole document. The maps are emptied because they hold format and fill numbers of
// the previous one. On failure the table holds the default stylesheet and stays usable, while
// szError tells the caller what happened.
bool CStyleTable::Load(std::string_view szXml, std::string& szError) {
    m_doc.reset();
    m_mapDerived.clear();
    m_mapImported.clear();
    m_mapFill.clear();
    m_bChanged = false;
    // The XML declaration is kept as a node so that Serialize writes it back with its encoding and
    // standalone values. load_buffer works on its own copy, so szXml need not outlive the call.
    pugi::xml_parse_result parsed =
        m_doc.load_buffer(szXml.data(), szXml.size(), pugi::parse_default | pugi::parse_declaration);
    m_root = m_doc.document_element();
    // Both tests are needed: pugixml can leave a partial tree with a root after a failed parse,
    // and a well-formed document may still be something other than a stylesheet.
    if (!parsed || LocalNameOf(m_root) != "styleSheet") {
        szError =
            std::string("the styles part is damaged: ") + (parsed ? "no stylesheet" : parsed.description());
        InitDefault();
        return false;
    }
    IndexDocument();
    return true;
}

// Rebuilds the lists and caches from m_doc. A position in a list is the fontId, fillId, borderId
// or format number used in the file, so only elements are counted; a stray text node would shift
// the numbers after it.
void CStyleTable::IndexDocument() {
    m_szPrefix = PrefixOf(m_root);
    auto collect = [&](std::string_view szContainer, std::vector<pugi::xml_node>& lst) {
        lst.clear();
        for (pugi::xml_node n : ChildNamed(m_root, szContainer).children())
            if (n.type() == pugi::node_element) lst.push_back(n);
    };
    collect("fonts", m_lstFont);
    collect("fills", m_lstFill);
    collect("borders", m_lstBorder);
    collect("cellXfs", m_lstXf);
    m_mapNumberFormat.clear();
    // An id given twice keeps its later code.
    for (pugi::xml_node n : ChildNamed(m_root, "numFmts").children())
        if (LocalNameOf(n) == "numFmt")
            m_mapNumberFormat[n.attribute("numFmtId").as_int(-1)] = n.attribute("formatCode").value();
    if (m_lstXf.empty()) {
        // Every cell without an s attribute uses format 0: there must be one.
        pugi::xml_node xf = NewChild(Container("cellXfs"), "xf");
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"}) xf.append_attribute(a) = 0;
        m_lstXf.push_back(xf);
    }
    // Emptied first because CacheXf only ever lengthens these lists, and rows of a longer earlier
    // document would remain.
    m_lstXfFormat.clear();
    m_lstXfGeneral.clear();
    for (std::uint32_t i = 0; i < m_lstXf.size(); ++i) CacheXf(i);
}

// The file's own definition comes before the built-in one, since a file may give a built-in id
// another code. An id known to neither reads as "General".
std::string CStyleTable::CodeOfNumberFormatId(int iId) const {
    auto it = m_mapNumberFormat.find(iId);
    if (it != m_mapNumberFormat.end()) return it->second;
    std::string_view builtin = BuiltinNumberFormat(iId);
    return builtin.empty() ? std::string("General") : std::string(builtin);
}

// Looks up the number format of one format ahead of time, so that reading cells need not go
// through the XML. It must run after the format is in m_lstXf and has its final numFmtId. The text
// format "@" counts as general here too.
void CStyleTable::CacheXf(std::uint32_t iXf) {
    std::string code = CodeOfNumberFormatId(m_lstXf[iXf].attribute("numFmtId").as_int(0));
    bool bGeneral = code == "General" || code == "general" || code == "@";
    if (m_lstXfFormat.size() <= iXf) {
        m_lstXfFormat.resize(iXf + 1);
        m_lstXfGeneral.resize(iXf + 1);
    }
    m_lstXfFormat[iXf] = std::move(code);
    m_lstXfGeneral[iXf] = bGeneral;
}

// The reference points into a list that Derive and Import lengthen, so copy the text before adding
// formats. A number past the end gives "General".
const std::string& CStyleTable::NumberFormatOf(std::uint32_t iXf) const {
    static const std::string kGeneral = "General";
    return iXf < m_lstXfFormat.size() ? m_lstXfFormat[iXf] : kGeneral;
}

// The tint is applied after the base colour is found, whichever way that colour was named; without
// a base colour there is nothing to tint.
std::int32_t CStyleTable::ColourOf(pugi::xml_node colour) const {
    if (!colour) return kNoColour;
    std::int32_t iColour = BaseColourOf(colour);
    double dTint = colour.attribute("tint").as_double(0);
    return iColour == kNoColour || dTint == 0 ? iColour : TintedColour(iColour, dTint);
}

std::int32_t CStyleTable::BaseColourOf(pugi::xml_node colour) const {
    // The first attribute present decides, in the order rgb, indexed, theme. Of "FF0066CC" the
    // leading alpha pair is dropped and the rest read as 0x0066CC; six digits are taken whole.
    if (pugi::xml_attribute rgb = colour.attribute("rgb")) {
        std::string_view v = rgb.value();
        if (v.size() == 8) v.remove_prefix(2);  // ARGB
        return static_cast<std::int32_t>(std::strtol(std::string(v).c_str(), nullptr, 16) & 0xFFFFFF);
    }
    if (pugi::xml_attribute indexed = colour.attribute("indexed")) return PaletteColour(indexed.as_int());
    if (pugi::xml_attribute theme = colour.attribute("theme")) {
        int i = theme.as_int(-1);
        // A theme number outside the loaded theme colours falls through to kNoColour, as does an
        // element with none of the three attributes.
        if (i >= 0 && i < static_cast<int>(m_lstThemeColour.size()))
            return m_lstThemeColour[static_cast<std::size_t>(i)];
    }
    return kNoColour;
}

// Elements that are missing leave the style as it came in, so only what the font states is
// overwritten. The colour is the exception: it is set each time, to kNoColour when there is no
// element.
void CStyleTable::ApplyFont(pugi::xml_node font, CCellStyle& style) const {
    if (pugi::xml_node n = ChildNamed(font, "name")) style.szFontName = n.attribute("val").value();
    // Fonts of the styles part use "name", while the runs of formatted text call the same thing
    // "rFont".
    if (pugi::xml_node n = ChildNamed(font, "rFont")) style.szFontName = n.attribute("val").value();
    if (pugi::xml_node n = ChildNamed(font, "sz")) style.dFontSize = n.attribute("val").as_double(11);
    // The element alone means on: <b/> is bold and <b val="0"/> is not. Italic and strikeout
    // follow the same rule.
    if (pugi::xml_node n = ChildNamed(font, "b"))
        style.bBold = !n.attribute("val") || IsTrue(n.attribute("val"));
    if (pugi::xml_node n = ChildNamed(font, "i"))
        style.bItalic = !n.attribute("val") || IsTrue(n.attribute("val"));
    if (pugi::xml_node n = ChildNamed(font, "strike"))
        style.bStrikeout = !n.attribute("val") || IsTrue(n.attribute("val"));
    // An underline element without a value means a single underline.
    if (pugi::xml_node n = ChildNamed(font, "u"))
        style.eUnderline =
            n.attribute("val")
                ? static_cast<EUnderline>(ValueOfName(kUnderlines, n.attribute("val").value(), 0))
                : EUnderline::Single;
    if (pugi::xml_node n = ChildNamed(font, "vertAlign")) {
        std::string_view v = n.attribute("val").value();
        style.eScript = v == "superscript" ? EFontScript::Superscript
                        : v == "subscript" ? EFontScript::Subscript
                                           : EFontScript::Normal;
    }
    style.iFontColour = ColourOf(ChildNamed(font, "color"));
}

// Follows the format's font, fill and border numbers into the lists and gathers the result in one
// style. A number past the end of its list is skipped and leaves the defaults in place; an unknown
// format number reads as format 0.
CCellStyle CStyleTable::Resolve(std::uint32_t iXf) const {
    CCellStyle style;
    if (iXf >= m_lstXf.size()) iXf = 0;
    pugi::xml_node xf = m_lstXf[iXf];
    style.szNumberFormat = NumberFormatOf(iXf);
    std::uint32_t iFont = xf.attribute("fontId").as_uint(0);
    if (iFont < m_lstFont.size()) ApplyFont(m_lstFont[iFont], style);
    std::uint32_t iFill = xf.attribute("fillId").as_uint(0);
    if (iFill < m_lstFill.size()) {
        pugi::xml_node pattern = ChildNamed(m_lstFill[iFill], "patternFill");
        style.bGradientFill = static_cast<bool>(ChildNamed(m_lstFill[iFill], "gradientFill"));
        // A pattern fill without a type is none.
        style.eFillPattern = static_cast<EFillPattern>(
            ValueOfName(kFillPatterns, pattern.attribute("patternType").value(), 0));
        // In a solid fill the visible colour is the foreground, and the background is ignored. In
        // the other patterns the foreground draws the pattern and the background lies behind it,
        // so those go to separate fields.
        if (style.eFillPattern == EFillPattern::Solid) {
            style.iFillColour = ColourOf(ChildNamed(pattern, "fgColor"));
        } else if (style.eFillPattern != EFillPattern::None) {
            style.iPatternColour = ColourOf(ChildNamed(pattern, "fgColor"));
            style.iPatternBackground = ColourOf(ChildNamed(pattern, "bgColor"));
        }
    }
    std::uint32_t iBorder = xf.attribute("borderId").as_uint(0);
    if (iBorder < m_lstBorder.size()) {
        // Files commonly write an empty element such as <left/> for a side without a line, so the
        // colour is read only once a line style is known.
        auto edge = [&](std::string_view szEdge, CBorderLine& line) {
            pugi::xml_node n = ChildNamed(m_lstBorder[iBorder], szEdge);
            if (!n) return;
            line.eStyle =
                static_cast<EBorderStyle>(ValueOfName(kBorderStyles, n.attribute("style").value(), 0));
            if (line.eStyle != EBorderStyle::None) line.iColour = ColourOf(ChildNamed(n, "color"));
        };
        edge("left", style.left);
        edge("right", style.right);
        edge("top", style.top);
        edge("bottom", style.bottom);
        edge("diagonal", style.diagonal);
        style.bDiagonalUp = IsTrue(m_lstBorder[iBorder].attribute("diagonalUp"));
        style.bDiagonalDown = IsTrue(m_lstBorder[iBorder].attribute("diagonalDown"));
    }
    if (pugi::xml_node align = ChildNamed(xf, "alignment")) {
        style.eHorizontal = static_cast<EHorizontalAlignment>(
            ValueOfName(kHorizontal, align.attribute("horizontal").value(), 0));
        style.eVertical =
            static_cast<EVerticalAlignment>(ValueOfName(kVertical, align.attribute("vertical").value(), 0));
        style.bWrapText = IsTrue(align.attribute("wrapText"));
        style.bShrinkToFit = IsTrue(align.attribute("shrinkToFit"));
        style.iRotation = std::clamp(align.attribute("textRotation").as_int(0), 0, 255);
        // Angles from 0 to 180 and the special value for vertical text are kept; anything else is
        // treated as not rotated, so 90 stays and 200 becomes 0.
        if (style.iRotation > 180 && style.iRotation != kVerticalText) style.iRotation = 0;
        style.iIndent = std::clamp(align.attribute("indent").as_int(0), 0, 255);
    }
    if (pugi::xml_node protection = ChildNamed(xf, "protection")) {
        // A missing "locked" keeps the style's default instead of reading as unlocked, whereas a
        // missing "hidden" reads as false.
        if (pugi::xml_attribute a = protection.attribute("locked")) style.bLocked = IsTrue(a);
        style.bFormulaHidden = IsTrue(protection.attribute("hidden"));
    }
    return style;
}

// The new element takes the root's prefix so that it lands in the same namespace. In a file that
// writes x:styleSheet, a bare "font" would not be recognised as a stylesheet font.
pugi::xml_node CStyleTable::NewChild(pugi::xml_node parent, std::string_view szLocal) {
    return parent.append_child((m_szPrefix + std::string(szLocal)).c_str());
}

// Finds a section of the stylesheet or makes it in its proper place. New "fills" in a file with
// fonts and cellXfs go before cellXfs, the first child that the order list puts later. With no
// later child the section goes at the end.
pugi::xml_node CStyleTable::Container(std::string_view szLocal) {
    if (pugi::xml_node n = ChildNamed(m_root, szLocal)) return n;
    std::size_t iPlace = 0;
    while (iPlace < kStyleSheetOrder.size() && kStyleSheetOrder[iPlace] != szLocal) ++iPlace;
    // Insert before the first existing child that the schema puts after this one.
    for (pugi::xml_node child = m_root.first_child(); child; child = child.next_sibling()) {
        for (std::size_t k = iPlace + 1; k < kStyleSheetOrder.size(); ++k)
            if (LocalNameOf(child) == kStyleSheetOrder[k])
                return m_root.insert_child_before((m_szPrefix + std::string(szLocal)).c_str(), child);
    }
    return NewChild(m_root, szLocal);
}

// Copies an entry with all its children, from this document or another. lst must be the list
// collected from szContainer, because its last position is returned as the entry's number in the
// file.
std::uint32_t CStyleTable::AppendCopy(std::vector<pugi::xml_node>& lst, std::string_view szContainer,
                                      pugi::xml_node source) {
    lst.push_back(Container(szContainer).append_copy(source));
    m_bChanged = true;
    return static_cast<std::uint32_t>(lst.size() - 1);
}

// Tries the file's own codes first, then the fixed built-in ones, and adds an entry only when both
// fail, so repeated calls with one code give one id.
int CStyleTable::NumberFormatIdFor(const std::string& szCode) {
    for (const auto& [id, code] : m_mapNumberFormat)
        if (code == szCode) return id;
    // A built-in id that the file defines itself is passed over, because its code may no longer be
    // the built-in one.
    for (int id = 0; id < 164; ++id)
        if (IsFixedBuiltinFormat(id) && !m_mapNumberFormat.contains(id) && BuiltinNumberFormat(id) == szCode)
            return id;
    if (szCode == "General") return 0;
    // Ids for added formats start at 164, above the built-in range. The map is ordered, so its
    // last key is the highest: after 170 comes 171, but after 14 comes 164.
    int iId = 164;
    if (!m_mapNumberFormat.empty()) iId = std::max(iId, m_mapNumberFormat.rbegin()->first + 1);
    pugi::xml_node n = NewChild(Container("numFmts"), "numFmt");
    n.append_attribute("numFmtId") = iId;
    n.append_attribute("formatCode") = szCode.c_str();
    m_mapNumberFormat[iId] = szCode;
    m_bChanged = true;
    return iId;
}

// Appends a changed copy of a font and returns its number; the original stays, as other formats
// may use it. Italic, underline and whatever else the change does not name come along with the
// copy. It does not look for an equal font: Derive's cache is what keeps repeated changes from
// piling up.
std::uint32_t CStyleTable::FontFor(std::uint32_t iFont, const CStyleChange& change) {
    pugi::xml_node source = iFont < m_lstFont.size() ? m_lstFont[iFont] : pugi::xml_node();
    pugi::xml_node font;
    if (source) {
        font = Container("fonts").append_copy(source);
    } else {
        font = NewChild(Container("fonts"), "font");
    }
    auto setVal = [&](std::string_view szLocal, const std::string& szValue) {
        pugi::xml_node n = ChildNamed(font, szLocal);
        if (!n) n = NewChild(font, szLocal);
        SetAttribute(n, "val", szValue);
    };
    if (change.szFontName) {
        setVal("name", *change.szFontName);
        // A theme font scheme would override the name we just set.
        if (pugi::xml_node scheme = ChildNamed(font, "scheme")) font.remove_child(scheme);
    }
    if (change.dFontSize) setVal("sz", NumberText(*change.dFontSize));
    if (change.bBold) {
        pugi::xml_node b = ChildNamed(font, "b");
        // Bold is expressed by the bare element. Turning it on also drops an existing val, which
        // could say "0", and turning it off removes the element altogether.
        if (*change.bBold && !b) font.prepend_child((m_szPrefix + "b").c_str());
        if (*change.bBold && b) b.remove_attribute("val");
        if (!*change.bBold && b) font.remove_child(b);
    }
    if (change.iFontColour) {
        pugi::xml_node colour = ChildNamed(font, "color");
        // The old element is removed, not edited, since a theme, indexed or tint attribute left on
        // it would compete with the new rgb value. With kNoColour the font simply ends up without
        // a colour.
        if (colour) font.remove_child(colour);
        if (*change.iFontColour != kNoColour) {
            // The schema puts the colour before the name, family, character set and scheme.
            pugi::xml_node after = ChildNamed(font, "name");
            for (std::string_view local : {"family", "charset", "scheme"})
                if (!after) after = ChildNamed(font, local);
            std::string name = m_szPrefix + "color";
            colour = after ? font.insert_child_before(name.c_str(), after) : font.append_child(name.c_str());
            colour.append_attribute("rgb") = ArgbOf(*change.iFontColour).c_str();
        }
    }
    m_lstFont.push_back(font);
    m_bChanged = true;
    return static_cast<std::uint32_t>(m_lstFont.size() - 1);
}

void CStyleTable::EnsureFirstFills() {
    // Fills 0 and 1 are reserved (none and gray125) whatever they say; a file with fewer would
    // get our first fill read as one of them.
    pugi::xml_node fills = Container("fills");
    // A file with one fill gets only gray125 added, and one with none gets both.
    while (m_lstFill.size() < 2) {
        pugi::xml_node fill = NewChild(fills, "fill");
        NewChild(fill, "patternFill").append_attribute("patternType") =
            m_lstFill.empty() ? "none" : "gray125";
        m_lstFill.push_back(fill);
    }
}

// Returns the number of a solid fill in this colour. No colour means fill 0, the reserved empty
// one, which is how a fill is taken away. The map remembers only fills made here, so an equal fill
// that came with the file is not reused.
std::uint32_t CStyleTable::FillFor(std::int32_t iColour) {
    if (iColour == kNoColour) return 0;
    auto it = m_mapFill.find(iColour);
    if (it != m_mapFill.end()) return it->second;
    EnsureFirstFills();
    pugi::xml_node fill = NewChild(Container("fills"), "fill");
    pugi::xml_node pattern = NewChild(fill, "patternFill");
    pattern.append_attribute("patternType") = "solid";
    // For a solid pattern the foreground is the colour that shows.
    NewChild(pattern, "fgColor").append_attribute("rgb") = ArgbOf(iColour).c_str();
    NewChild(pattern, "bgColor").append_attribute("indexed") = 64;
    m_lstFill.push_back(fill);
    m_bChanged = true;
    std::uint32_t iFill = static_cast<std::uint32_t>(m_lstFill.size() - 1);
    m_mapFill[iColour] = iFill;
    return iFill;
}

// Makes a border with the same line on all four sides. Every edge element is written, even when it
// has no line, and the diagonal always stays empty. A line without a colour gets index 64, the
// automatic one.
std::uint32_t CStyleTable::BorderFor(const CBorderLine& line) {
    pugi::xml_node border = NewChild(Container("borders"), "border");
    for (std::string_view szEdge : {"left", "right", "top", "bottom", "diagonal"}) {
        pugi::xml_node edge = NewChild(border, szEdge);
        if (szEdge == "diagonal" || line.eStyle == EBorderStyle::None) continue;
        edge.append_attribute("style") = std::string(NameOfValue(kBorderStyles, int(line.eStyle))).c_str();
        pugi::xml_node colour = NewChild(edge, "color");
        if (line.iColour == kNoColour)
            colour.append_attribute("indexed") = 64;
        else
            colour.append_attribute("rgb") = ArgbOf(line.iColour).c_str();
    }
    m_lstBorder.push_back(border);
    m_bChanged = true;
    return static_cast<std::uint32_t>(m_lstBorder.size() - 1);
}

// Gives the number of a format that equals iXf except for the change. The existing format is never
// edited, because other cells may share it. An unknown number is turned into 0 before the key is
// built, so both cases share one cache entry, and asking again for the same change returns the
// same number.
std::uint32_t CStyleTable::Derive(std::uint32_t iXf, const CStyleChange& change) {
    if (iXf >= m_lstXf.size()) iXf = 0;
    std::string key = std::to_string(iXf) + ':';
    AppendStyleKey(key, change);
    auto found = m_mapDerived.find(key);
    if (found != m_mapDerived.end()) return found->second;

    // The copy starts with everything the old format had, and each block below replaces only the
    // part that was asked for.
    pugi::xml_node xf = Container("cellXfs").append_copy(m_lstXf[iXf]);
    if (change.szFontName || change.dFontSize || change.bBold || change.iFontColour) {
        SetAttribute(xf, "fontId", std::to_string(FontFor(xf.attribute("fontId").as_uint(0), change)));
        // The apply attributes mark that the format's own value is meant to count over the one
        // from its cell style.
        SetAttribute(xf, "applyFont", "1");
    }
    if (change.iFillColour) {
        SetAttribute(xf, "fillId", std::to_string(FillFor(*change.iFillColour)));
        SetAttribute(xf, "applyFill", "1");
    }
    if (change.borders) {
        // The whole border entry is replaced, so sides the old one drew differently, and its
        // diagonal, are not kept.
        SetAttribute(xf, "borderId", std::to_string(BorderFor(*change.borders)));
        SetAttribute(xf, "applyBorder", "1");
    }
    if (change.szNumberFormat) {
        SetAttribute(xf, "numFmtId", std::to_string(NumberFormatIdFor(*change.szNumberFormat)));
        SetAttribute(xf, "applyNumberFormat", "1");
    }
    if (change.eHorizontal || change.eVertical || change.bWrapText) {
        pugi::xml_node align = ChildNamed(xf, "alignment");
        if (!align) align = xf.prepend_child((m_szPrefix + "alignment").c_str());  // before protection
        if (change.eHorizontal)
            SetAttribute(align, "horizontal", NameOfValue(kHorizontal, int(*change.eHorizontal)));
        if (change.eVertical) SetAttribute(align, "vertical", NameOfValue(kVertical, int(*change.eVertical)));
        if (change.bWrapText) SetAttribute(align, "wrapText", *change.bWrapText ? "1" : "0");
        SetAttribute(xf, "applyAlignment", "1");
    }
    m_lstXf.push_back(xf);
    m_bChanged = true;
    std::uint32_t iNew = static_cast<std::uint32_t>(m_lstXf.size() - 1);
    // The number format is final only now, after the block that sets numFmtId.
    CacheXf(iNew);
    m_mapDerived.emplace(std::move(key), iNew);
    return iNew;
}

// Brings a format of another table into this one and returns its number here. Fonts, fills and
// borders are numbered per file, so the entries are copied and the new format points to the
// copies. The map makes sure that each source format is copied once, however many cells use it.
std::uint32_t CStyleTable::Import(const CStyleTable& from, std::uint32_t iXf) {
    if (&from == this) return iXf;
    if (iXf >= from.m_lstXf.size()) iXf = 0;
    auto key = std::make_pair(&from, iXf);
    auto found = m_mapImported.find(key);
    if (found != m_mapImported.end()) return found->second;
    pugi::xml_node source = from.m_lstXf[iXf];
    // The source's untouched default format becomes this table's format 0, so plain cells take on
    // the look of the workbook they arrive in and no entry is added.
    if (iXf == 0 && source.attribute("fontId").as_uint(0) == 0 &&
        source.attribute("fillId").as_uint(0) == 0 && source.attribute("borderId").as_uint(0) == 0 &&
        source.attribute("numFmtId").as_int(0) == 0) {
        m_mapImported[key] = 0;
        return 0;
    }
    pugi::xml_node xf = Container("cellXfs").append_copy(source);
    // Cell-style records are not carried over: the copy refers to the plain style.
    SetAttribute(xf, "xfId", "0");
    std::uint32_t iFont = source.attribute("fontId").as_uint(0);
    if (iFont < from.m_lstFont.size())
        SetAttribute(xf, "fontId", std::to_string(AppendCopy(m_lstFont, "fonts", from.m_lstFont[iFont])));
    std::uint32_t iFill = source.attribute("fillId").as_uint(0);
    // Fills 0 and 1 mean the same in every file, so their numbers can stay. Others are copied,
    // after making sure the two reserved places are taken.
    if (iFill >= 2 && iFill < from.m_lstFill.size()) {
        EnsureFirstFills();
        SetAttribute(xf, "fillId", std::to_string(AppendCopy(m_lstFill, "fills", from.m_lstFill[iFill])));
    }
    std::uint32_t iBorder = source.attribute("borderId").as_uint(0);
    if (iBorder < from.m_lstBorder.size())
        SetAttribute(xf, "borderId",
                     std::to_string(AppendCopy(m_lstBorder, "borders", from.m_lstBorder[iBorder])));
    // The format goes over by its code, not its id: 164 in the source may stand for a date format
    // while 164 here is a currency format.
    SetAttribute(xf, "numFmtId", std::to_string(NumberFormatIdFor(from.NumberFormatOf(iXf))));
    m_lstXf.push_back(xf);
    m_bChanged = true;
    std::uint32_t iNew = static_cast<std::uint32_t>(m_lstXf.size() - 1);
    CacheXf(iNew);
    m_mapImported[key] = iNew;
    return iNew;
}

// Although const, this updates the count attributes in the document, which works because pugixml
// nodes are handles to it.
std::string CStyleTable::Serialize() const {
    // Counts must match the children, or the spreadsheet repairs the file.
    for (std::string_view szContainer :
         {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs"}) {
        pugi::xml_node n = ChildNamed(m_root, szContainer);
        if (!n) continue;
        std::size_t count = 0;
        // Only elements count; text or other nodes between them are not entries.
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) ++count;
        SetAttribute(n, "count", std::to_string(count));
    }
    std::ostringstream os;
    // Raw output adds no indentation or line breaks, so nothing is put between the elements that
    // was not there before.
    m_doc.save(os, "", pugi::format_raw);
    return os.str();
}
