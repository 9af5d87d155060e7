// The differential formats (<dxfs>) of an .xlsx styles part, which conditional formats name by
// number, read into the model and written back from it.
#include "excel/model/SheetRules.h"
#include "excel/model/StyleTable.h"
#include "excel/xml/XmlText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// A name's position here is its EUnderline value: DxfOf casts the index to the enum and DxfXml
// indexes the table with the enum, so both must keep the same order.
constexpr std::array<std::string_view, 5> kUnderlineNames = {"none", "single", "double", "singleAccounting",
                                                             "doubleAccounting"};
// The colours of the default theme, by theme colour number: the styles part names colours of
// the workbook's theme, which a .xls file can only hold as colours.
constexpr std::array<std::int32_t, 12> kDefaultTheme = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D,
                                                        0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2,
                                                        0x4BACC6, 0xF79646, 0x0000FF, 0x800080};

// Looks for rgb, then indexed, then theme, and the first one present decides. The result is
// 0xRRGGBB; nullopt means that no usable colour was given, which keeps that case apart from black,
// whose value is 0.
std::optional<std::int32_t> ColourOf(const pugi::xml_node& node) {
    if (!node) return std::nullopt;
    // The mask drops a leading alpha byte, so FF1F497D gives 0x1F497D.
    if (pugi::xml_attribute rgb = node.attribute("rgb"))
        return static_cast<std::int32_t>(std::strtoul(rgb.value(), nullptr, 16) & 0xFFFFFF);
    if (pugi::xml_attribute indexed = node.attribute("indexed")) {
        const std::int32_t i = PaletteColour(indexed.as_int(-1));
        return i == kNoColour ? std::nullopt : std::optional<std::int32_t>(i);
    }
    // Theme 4 gives 0x4F81BD from the table above; a number outside 0 to 11 falls through to
    // nullopt.
    if (pugi::xml_attribute theme = node.attribute("theme")) {
        const int i = theme.as_int(-1);
        if (i >= 0 && i < static_cast<int>(kDefaultTheme.size()))
            return kDefaultTheme[static_cast<std::size_t>(i)];
    }
    return std::nullopt;
}

// Keeps three answers apart: no element is nullopt, so the format leaves the property alone; an
// element without val is true; val="0" is false, which switches the property off.
std::optional<bool> FlagOf(const pugi::xml_node& node) {
    if (!node) return std::nullopt;
    pugi::xml_attribute val = node.attribute("val");
    return !val || val.as_bool();
}

// An edge with a style but no readable colour still counts as a line and carries kNoColour, which
// AppendBorderLine takes as the sign to write no colour element.
std::optional<CBorderLine> BorderLineOf(const pugi::xml_node& node) {
    if (!node) return std::nullopt;
    CBorderLine line;
    std::string_view style = node.attribute("style").value();
    line.eStyle = BorderStyleNamed(style);
    // An edge element without a style attribute says nothing and is dropped. One whose attribute
    // reads as no line is kept, because a format may state that an edge has none.
    if (line.eStyle == EBorderStyle::None && !node.attribute("style")) return std::nullopt;
    line.iColour = ColourOf(ChildNamed(node, "color")).value_or(kNoColour);
    return line;
}

// Sets only what the element states and leaves the other members unset, so DxfXml can write the
// same parts back and no more.
CDifferentialFormat DxfOf(const pugi::xml_node& dxf) {
    CDifferentialFormat format;
    if (pugi::xml_node font = ChildNamed(dxf, "font")) {
        format.bBold = FlagOf(ChildNamed(font, "b"));
        format.bItalic = FlagOf(ChildNamed(font, "i"));
        format.bStrike = FlagOf(ChildNamed(font, "strike"));
        if (pugi::xml_node u = ChildNamed(font, "u")) {
            // An underline element without val means a single underline; a name the table does not
            // hold leaves eUnderline unset.
            std::string_view val = u.attribute("val") ? u.attribute("val").value() : "single";
            for (std::size_t i = 0; i < kUnderlineNames.size(); ++i)
                if (kUnderlineNames[i] == val) format.eUnderline = static_cast<EUnderline>(i);
        }
        format.iFontColour = ColourOf(ChildNamed(font, "color"));
    }
    if (pugi::xml_node numFmt = ChildNamed(dxf, "numFmt"); numFmt.attribute("formatCode"))
        format.szNumberFormat = numFmt.attribute("formatCode").value();
    if (pugi::xml_node pattern = ChildNamed(ChildNamed(dxf, "fill"), "patternFill")) {
        if (pugi::xml_attribute type = pattern.attribute("patternType")) format.szPattern = type.value();
        format.iPatternColour = ColourOf(ChildNamed(pattern, "fgColor"));
        format.iBackgroundColour = ColourOf(ChildNamed(pattern, "bgColor"));
    }
    if (pugi::xml_node border = ChildNamed(dxf, "border")) {
        format.left = BorderLineOf(ChildNamed(border, "left"));
        // An edge may be named by reading direction instead of by side. The start and end elements
        // are asked only when left or right gave no line, so the side names win when both are
        // there.
        if (!format.left) format.left = BorderLineOf(ChildNamed(border, "start"));
        format.right = BorderLineOf(ChildNamed(border, "right"));
        if (!format.right) format.right = BorderLineOf(ChildNamed(border, "end"));
        format.top = BorderLineOf(ChildNamed(border, "top"));
        format.bottom = BorderLineOf(ChildNamed(border, "bottom"));
    }
    return format;
}

// Writes the colour as opaque ARGB: 0x1F497D under the name color gives rgb="FF1F497D". The
// element name must be short, as snprintf cuts whatever does not fit the 64 bytes.
void AppendColour(std::string& out, const char* szElement, std::int32_t iColour) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<%s rgb=\"FF%06X\"/>", szElement,
                  static_cast<unsigned>(iColour & 0xFFFFFF));
    out += buf;
}

// The reverse of FlagOf: unset writes nothing, true writes the bare element and false writes
// val="0".
void AppendFlag(std::string& out, const char* szElement, const std::optional<bool>& b) {
    if (!b) return;
    out += '<';
    out += szElement;
    out += *b ? "/>" : " val=\"0\"/>";
}

void AppendBorderLine(std::string& out, const char* szElement, const std::optional<CBorderLine>& line) {
    if (!line) return;
    out += '<';
    out += szElement;
    out += " style=\"";
    out += BorderStyleName(line->eStyle);
    out += '"';
    if (line->iColour == kNoColour) {
        out += "/>";
        return;
    }
    out += '>';
    AppendColour(out, "color", line->iColour);
    out += "</";
    out += szElement;
    out += '>';
}

// Groups are written in the order the schema sets for a dxf (font, numFmt, fill, border), and a
// group with nothing set is left out whole. iNumberFormatId is used only when the format has a
// number format.
std::string DxfXml(const CDifferentialFormat& f, int iNumberFormatId) {
    std::string out = "<dxf>";
    if (f.bBold || f.bItalic || f.bStrike || f.eUnderline || f.iFontColour) {
        out += "<font>";
        AppendFlag(out, "b", f.bBold);
        AppendFlag(out, "i", f.bItalic);
        AppendFlag(out, "strike", f.bStrike);
        if (f.eUnderline) {
            out += "<u val=\"";
            out += kUnderlineNames[static_cast<std::size_t>(*f.eUnderline)];
            out += "\"/>";
        }
        if (f.iFontColour) AppendColour(out, "color", *f.iFontColour);
        out += "</font>";
    }
    if (f.szNumberFormat) {
        out += "<numFmt numFmtId=\"" + std::to_string(iNumberFormatId) + "\" formatCode=\"";
        AppendXmlAttribute(out, *f.szNumberFormat);
        out += "\"/>";
    }
    if (f.szPattern || f.iPatternColour || f.iBackgroundColour) {
        out += "<fill><patternFill";
        if (f.szPattern) {
            out += " patternType=\"";
            AppendXmlAttribute(out, *f.szPattern);
            out += '"';
        }
        out += '>';
        if (f.iPatternColour) AppendColour(out, "fgColor", *f.iPatternColour);
        if (f.iBackgroundColour) AppendColour(out, "bgColor", *f.iBackgroundColour);
        out += "</patternFill></fill>";
    }
    if (f.left || f.right || f.top || f.bottom) {
        out += "<border>";
        AppendBorderLine(out, "left", f.left);
        AppendBorderLine(out, "right", f.right);
        AppendBorderLine(out, "top", f.top);
        AppendBorderLine(out, "bottom", f.bottom);
        out += "</border>";
    }
    return out + "</dxf>";
}

// Children of a stylesheet, in the order the schema demands.
constexpr std::array<std::string_view, 12> kStyleSheetOrder = {
    "numFmts",    "fonts", "fills",       "borders", "cellStyleXfs", "cellXfs",
    "cellStyles", "dxfs",  "tableStyles", "colors",  "extLst",       "",
};

// The loop stops before the last, empty entry of the table, so an empty name is not matched. An
// unknown element gives -1 and therefore never counts as coming after dxfs, whose place is 7.
int StyleOrderOf(std::string_view szLocal) {
    for (std::size_t i = 0; i + 1 < kStyleSheetOrder.size(); ++i)
        if (kStyleSheetOrder[i] == szLocal) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Equal formats share one number. With iBase 3, the first new format gets 3, a different one 4,
// and the first again 3. The numbers are positions, so lstNew must keep its order once they are
// handed out.
std::size_t CXlsxDxfCollector::IdOf(const CDifferentialFormat& format) {
    auto it = std::find(lstNew.begin(), lstNew.end(), format);
    if (it == lstNew.end()) it = lstNew.insert(lstNew.end(), format);
    return iBase + static_cast<std::size_t>(it - lstNew.begin());
}

// Pushes one entry for each dxf element, even an empty one, because conditional formats refer to
// them by position; leaving one out would shift all later numbers. A part that cannot be parsed
// gives an empty list.
std::vector<CDifferentialFormat> CSheetRules::ReadXlsxDxfs(std::string_view szStylesXml) {
    std::vector<CDifferentialFormat> lst;
    pugi::xml_document doc;
    if (!doc.load_buffer(szStylesXml.data(), szStylesXml.size())) return lst;
    for (pugi::xml_node dxf : ChildNamed(doc.document_element(), "dxfs").children())
        if (LocalNameOf(dxf) == "dxf") lst.push_back(DxfOf(dxf));
    return lst;
}

// Adds the formats after those already in the part, so existing numbers stay valid and new ones
// follow in list order. With nothing to add, or a part that does not parse, the text comes back
// unchanged. The parse keeps the XML declaration so that saving writes the part's own.
std::string CSheetRules::AppendXlsxDxfs(const std::string& szStylesXml,
                                        const std::vector<CDifferentialFormat>& lst) {
    pugi::xml_document doc;
    if (lst.empty() || !doc.load_buffer(szStylesXml.data(), szStylesXml.size(),
                                        pugi::parse_default | pugi::parse_declaration))
        return szStylesXml;
    pugi::xml_node root = doc.document_element();
    const std::string prefix = PrefixOf(root);
    // Number formats of differential formats take ids the cell formats do not use.
    int iNextFormatId = 164;
    // Goes one past the highest id in use: with 170 the highest, the next is 171. The formats
    // already inside dxfs are checked the same way below, since they carry ids of their own.
    for (pugi::xml_node n : ChildNamed(root, "numFmts").children())
        iNextFormatId = std::max(iNextFormatId, n.attribute("numFmtId").as_int() + 1);
    pugi::xml_node dxfs = ChildNamed(root, "dxfs");
    if (!dxfs) {
        // Finds the first child the schema puts after dxfs, such as tableStyles, to insert before
        // it; without one, dxfs goes to the end.
        pugi::xml_node before;
        for (pugi::xml_node child = root.first_child(); child && !before; child = child.next_sibling())
            if (child.type() == pugi::node_element && StyleOrderOf(LocalNameOf(child)) > StyleOrderOf("dxfs"))
                before = child;
        dxfs = before ? root.insert_child_before((prefix + "dxfs").c_str(), before)
                      : root.append_child((prefix + "dxfs").c_str());
    }
    for (pugi::xml_node dxf : dxfs.children())
        if (pugi::xml_node numFmt = ChildNamed(dxf, "numFmt"))
            iNextFormatId = std::max(iNextFormatId, numFmt.attribute("numFmtId").as_int() + 1);
    for (const CDifferentialFormat& format : lst) {
        // Only a format with a number format uses up an id; the 0 passed for the others is not
        // written.
        std::string xml = DxfXml(format, format.szNumberFormat ? iNextFormatId++ : 0);
        if (!prefix.empty()) {
            // Elements of the prefixed namespace, as the rest of the part.
            pugi::xml_document piece;
            piece.load_buffer(xml.data(), xml.size());
            // DxfXml writes names without a prefix, so each element is renamed with an explicit
            // stack before the copy. The piece lives for one turn of the loop only, hence
            // append_copy, which copies the whole subtree into the part.
            std::vector<pugi::xml_node> stack = {piece.document_element()};
            while (!stack.empty()) {
                pugi::xml_node n = stack.back();
                stack.pop_back();
                n.set_name((prefix + n.name()).c_str());
                for (pugi::xml_node c : n.children())
                    if (c.type() == pugi::node_element) stack.push_back(c);
            }
            dxfs.append_copy(piece.document_element());
        } else {
            dxfs.append_buffer(xml.data(), xml.size());
        }
    }
    // The count is taken afresh from the elements present, so a wrong or missing one in the source
    // does not carry over.
    std::size_t iCount = 0;
    for (pugi::xml_node dxf : dxfs.children()) iCount += dxf.type() == pugi::node_element;
    if (!dxfs.attribute("count")) dxfs.append_attribute("count");
    dxfs.attribute("count").set_value(static_cast<unsigned long long>(iCount));
    std::string out;
    struct CWriter : pugi::xml_writer {
        std::string* p;
        void write(const void* data, size_t size) override {
            p->append(static_cast<const char*>(data), size);
        }
    } writer;
    writer.p = &out;
    // Raw format adds no indentation or line breaks to the part.
    doc.save(writer, "", pugi::format_raw);
    return out;
}
