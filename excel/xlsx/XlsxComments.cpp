/*
 * Reads a worksheet's cell comments from an .xlsx package and writes them back, as a comments part
 * for texts and authors and a VML drawing for each box's size and visibility. ReadXlsxComments
 * follows the sheet's relations to both parts and joins them by cell; the drawing counts rows and
 * columns from 0, the model from 1. AddXlsxCommentParts builds the parts through XlsxCommentsXml
 * and XlsxCommentsVml, adds their relations, and only then calls InsertLegacyDrawing, because the
 * sheet's XML has to name the relation id just assigned to the drawing.
 */
#include "excel/xlsx/XlsxComments.h"

#include "platform/AsciiCase.h"
#include "excel/CellAddress.h"
#include "excel/xlsx/PackageSource.h"
#include "excel/xlsx/XlsxRelations.h"
#include "excel/xml/XmlText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The kind of relation, such as "comments" or "vmlDrawing", is appended to this.
constexpr const char* kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kCommentsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml";
constexpr std::string_view kVmlType = "application/vnd.openxmlformats-officedocument.vmlDrawing";

// Worksheet children the schema puts after legacyDrawing.
constexpr std::array<std::string_view, 8> kAfterLegacyDrawing = {
    "legacyDrawingHF", "drawingHF",       "picture",    "oleObjects",
    "controls",        "webPublishItems", "tableParts", "extLst",
};

// Column and row pixels at the usual sizes, for the anchor of a box given in points.
constexpr double kColumnPixels = 64;
constexpr double kRowPixels = 20;

// The text of a comment's rich text: its runs' texts in order, phonetic readings left out.
void AppendRichText(const pugi::xml_node& node, std::string& out) {
    for (pugi::xml_node child : node.children()) {
        std::string_view name = LocalNameOf(child);
        if (name == "t")
            out += DecodeEscapedText(child.text().get());
        else if (name == "r")
            AppendRichText(child, out);
    }
}

// "width:108pt" in a VML style, in points (pixels and inches converted); 0 when absent.
double StyleLength(std::string_view szStyle, std::string_view szName) {
    std::size_t at = 0;
    // The name has to stand at the start of a property and be followed by a colon. In
    // "mso-width-percent:0;width:108pt" the first "width" comes after a hyphen and is passed over,
    // and the second one counts.
    while ((at = szStyle.find(szName, at)) != std::string_view::npos) {
        const bool bStart = at == 0 || szStyle[at - 1] == ';' || szStyle[at - 1] == ' ';
        at += szName.size();
        if (!bStart || at >= szStyle.size() || szStyle[at] != ':') continue;
        // The last property may have no semicolon; the length is then larger than what is left,
        // and substr stops at the end of the style.
        std::string value(szStyle.substr(at + 1, szStyle.find(';', at) - at - 1));
        char* end = nullptr;
        double d = std::strtod(value.c_str(), &end);
        std::string_view unit = end ? std::string_view(end) : std::string_view();
        // There are 96 pixels and 72 points to the inch, so 64px gives 48 points. Points, and
        // numbers without a unit, pass unchanged.
        if (unit.substr(0, 2) == "px")
            d *= 0.75;
        else if (unit.substr(0, 2) == "in")
            d *= 72;
        else if (unit.substr(0, 2) == "cm")
            d *= 72 / 2.54;
        else if (unit.substr(0, 2) == "mm")
            d *= 72 / 25.4;
        // strtod also accepts "inf" and "nan", which must not reach the model. Zero stands for an
        // unknown size.
        return std::isfinite(d) && d > 0 ? d : 0;
    }
    return 0;
}

// The note shapes of a legacy drawing: visibility and size by cell (0-based row and column).
struct CNoteShape {
    // Set by the presence of a Visible element, whatever text it has.
    bool bShown = false;
    // In points; 0 when the style does not give a usable size.
    double dWidth = 0, dHeight = 0;
};
// Parsing in place overwrites szVml, and the tree points into it while it is walked, so the caller
// cannot use the text afterwards. The map holds copies and outlives both.
std::map<std::pair<int, int>, CNoteShape> ReadNoteShapes(std::string& szVml) {
    std::map<std::pair<int, int>, CNoteShape> map;
    pugi::xml_document doc;
    // VML written by old programs is not always well-formed: what was parsed is used.
    doc.load_buffer_inplace(szVml.data(), szVml.size(), pugi::parse_default, pugi::encoding_utf8);
    struct CWalker : pugi::xml_tree_walker {
        std::map<std::pair<int, int>, CNoteShape>* pMap;
        // Returns true throughout, since false would end the walk at the first shape that is not a
        // note.
        bool for_each(pugi::xml_node& shape) override {
            if (LocalNameOf(shape) != "shape") return true;
            pugi::xml_node data = ChildNamed(shape, "ClientData");
            // Form controls share this drawing and the same ClientData element; their ObjectType
            // tells them apart from notes.
            if (!data || std::string_view(data.attribute("ObjectType").value()) != "Note") return true;
            pugi::xml_node row = ChildNamed(data, "Row"), col = ChildNamed(data, "Column");
            if (!row || !col) return true;
            // When two shapes name the same cell, the later one replaces the earlier.
            CNoteShape note;
            note.bShown = static_cast<bool>(ChildNamed(data, "Visible"));
            const std::string_view style = shape.attribute("style").value();
            note.dWidth = StyleLength(style, "width");
            note.dHeight = StyleLength(style, "height");
            (*pMap)[{row.text().as_int(-1), col.text().as_int(-1)}] = note;
            return true;
        }
    } walker;
    walker.pMap = &map;
    doc.traverse(walker);
    return map;
}

// Rounds to hundredths and writes the shortest form with a point whatever the locale: 59.256 gives
// "59.26" and 108 gives "108".
void AppendNumber(std::string& out, double d) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::round(d * 100) / 100);
    out.append(buf, end);
}

// Keeps the trailing slash: "xl/worksheets/sheet1.xml" gives "xl/worksheets/", and a name without
// a folder gives an empty string.
std::string FolderOfPart(std::string_view szPart) {
    std::size_t slash = szPart.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(szPart.substr(0, slash + 1));
}

// A target written relative to the folder of the part that holds the relation.
std::string RelativeTargetOf(std::string_view szFromPart, std::string_view szTo) {
    std::string from = FolderOfPart(szFromPart), to(szTo);
    // Moves on only at a slash, so folders that merely begin alike are not taken as shared. From
    // "xl/worksheets/sheet1.xml" to "xl/comments1.xml" the shared part is "xl/", one folder
    // remains to be left, and the result is "../comments1.xml".
    std::size_t common = 0;
    for (std::size_t i = 0; i < from.size() && i < to.size() && from[i] == to[i]; ++i)
        if (from[i] == '/') common = i + 1;
    std::string out;
    for (std::size_t i = common; i < from.size(); ++i)
        if (from[i] == '/') out += "../";
    return out + to.substr(common);
}

}  // namespace

// A sheet without relations or without a comments relation is normal and leaves comments
// unchanged. An unreadable comments part is reported in lstDamaged, while an unreadable drawing
// only costs the sizes and visibility.
void ReadXlsxComments(CPackageSource& package, const std::string& szSheetPart, const std::string& szSheetName,
                      CCellComments& comments, std::vector<std::string>& lstDamaged) {
    const std::string relsPart = RelationsPartOf(szSheetPart);
    if (!package.Has(relsPart)) return;
    std::string xml;
    if (!package.Read(relsPart, xml, 16u << 20)) return;  // the sheet's other readers report it
    std::string commentsPart, vmlPart;
    // If there are several relations of one kind, the last one is used.
    for (const CRelation& rel : ParseRelations(xml, szSheetPart)) {
        if (rel.bExternal) continue;
        if (IsRelationOfKind(rel.szType, "comments")) commentsPart = rel.szTarget;
        if (IsRelationOfKind(rel.szType, "vmlDrawing")) vmlPart = rel.szTarget;
    }
    if (commentsPart.empty()) return;
    const std::string damaged =
        "The comments of worksheet \"" + szSheetName + "\" are damaged and were not read.";
    // Whitespace-only text is kept because a run may consist of just the space between two words,
    // which the default parse would drop. The buffer is copied by load_buffer, so xml can be
    // reused for the drawing while doc is still in use.
    pugi::xml_document doc;
    if (!package.Has(commentsPart) || !package.Read(commentsPart, xml, 64u << 20) ||
        !doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
        lstDamaged.push_back(damaged);
        return;
    }
    pugi::xml_node root = doc.document_element();
    if (LocalNameOf(root) != "comments") {
        lstDamaged.push_back(damaged);
        return;
    }
    std::vector<std::string> lstAuthors;
    // Comments refer to authors by position, so empty names are kept too; skipping one would shift
    // the numbers after it.
    for (pugi::xml_node author : ChildNamed(root, "authors").children())
        if (LocalNameOf(author) == "author") lstAuthors.push_back(DecodeEscapedText(author.text().get()));
    std::map<std::pair<int, int>, CNoteShape> shapes;
    if (!vmlPart.empty() && package.Has(vmlPart) && package.Read(vmlPart, xml, 64u << 20))
        shapes = ReadNoteShapes(xml);

    std::vector<CCellComment> lst;
    for (pugi::xml_node item : ChildNamed(root, "commentList").children()) {
        if (LocalNameOf(item) != "comment") continue;
        CCellComment comment;
        if (!ParseCellName(item.attribute("ref").value(), comment.iRow, comment.iCol)) continue;
        // The fallback is larger than any list index, so a comment without an authorId simply has
        // no author.
        const unsigned iAuthor = item.attribute("authorId").as_uint(~0u);
        if (iAuthor < lstAuthors.size()) comment.szAuthor = lstAuthors[iAuthor];
        AppendRichText(ChildNamed(item, "text"), comment.szText);
        // Lines end in "\n" in the model, whatever the file used.
        comment.szText.erase(std::remove(comment.szText.begin(), comment.szText.end(), '\r'),
                             comment.szText.end());
        // Shapes are keyed from 0: the comment of B3, row 3 and column 2, is looked up as (2, 1).
        // Without a shape the comment keeps its own defaults.
        auto shape = shapes.find({comment.iRow - 1, comment.iCol - 1});
        if (shape != shapes.end()) {
            comment.bShown = shape->second.bShown;
            comment.dWidth = shape->second.dWidth;
            comment.dHeight = shape->second.dHeight;
        }
        lst.push_back(std::move(comment));
    }
    comments.Load(std::move(lst));
}

// Two passes over the same list: the first collects the distinct authors in order of appearance,
// and the second writes each comment with its author's position as authorId.
std::string XlsxCommentsXml(const CCellComments& comments) {
    std::vector<std::string> lstAuthors;
    for (const CCellComment& c : comments.List())
        if (std::find(lstAuthors.begin(), lstAuthors.end(), c.szAuthor) == lstAuthors.end())
            lstAuthors.push_back(c.szAuthor);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<comments xmlns=\"";
    out += kMainNs;
    out += "\"><authors>";
    for (const std::string& author : lstAuthors) {
        out += "<author>";
        AppendXmlText(out, author);
        out += "</author>";
    }
    out += "</authors><commentList>";
    for (const CCellComment& c : comments.List()) {
        // The search cannot fail, as the list was built from these same comments.
        const auto iAuthor = std::find(lstAuthors.begin(), lstAuthors.end(), c.szAuthor) - lstAuthors.begin();
        // The text goes out as one plain run; xml:space keeps its leading and trailing spaces.
        out += "<comment ref=\"" + CellNameOf(c.iRow, c.iCol) + "\" authorId=\"" + std::to_string(iAuthor) +
               "\"><text><t xml:space=\"preserve\">";
        AppendXmlText(out, c.szText);
        out += "</t></text></comment>";
    }
    out += "</commentList></comments>";
    return out;
}

std::string XlsxCommentsVml(const CCellComments& comments, int iDrawingNumber) {
    // Shape ids come in blocks of 1024 that the drawing lists.
    const std::size_t iBlocks = comments.List().size() / 1024 + 1;
    std::string blocks;
    for (std::size_t i = 0; i < iBlocks; ++i)
        blocks += (i ? "," : "") + std::to_string(static_cast<std::size_t>(iDrawingNumber) + i * 1000);
    std::string out =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap "
        "v:ext=\"edit\" data=\"" +
        blocks +
        "\"/></o:shapelayout>"
        "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
        "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" "
        "o:connecttype=\"rect\"/></v:shapetype>";
    std::size_t iShape = 0;
    for (const CCellComment& c : comments.List()) {
        // A block takes 1023 shapes, numbered from 1. For drawing 1 the first shape gets 1 * 1024
        // + 1 = 1025, and the shape with index 1023 moves to block 1001 and gets 1025025. The step
        // of 1000 keeps the further blocks of drawings with small numbers apart.
        const std::size_t iBlock = static_cast<std::size_t>(iDrawingNumber) + (iShape / 1023) * 1000;
        const std::size_t iId = iBlock * 1024 + 1 + iShape % 1023;
        // Raised after the id is derived, so the z-index written below starts at 1.
        ++iShape;
        // A comment without a stored size gets the default box; each dimension falls back
        // separately.
        const double dWidth = c.dWidth > 0 ? c.dWidth : kDefaultCommentWidth;
        const double dHeight = c.dHeight > 0 ? c.dHeight : kDefaultCommentHeight;
        out +=
            "<v:shape id=\"_x0000_s" + std::to_string(iId) +
            "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:";
        AppendNumber(out, dWidth);
        out += "pt;height:";
        AppendNumber(out, dHeight);
        out += "pt;z-index:" + std::to_string(iShape) +
               (c.bShown ? ";visibility:visible" : ";visibility:hidden") +
               "\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
               "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/>"
               "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
               "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>";
        // The box starts right of the cell, a row above it, and spans its size at the usual
        // column width and row height.
        const int iLeft = c.iCol, iTop = std::max(0, c.iRow - 2);
        // A pixel is 0.75 points, and the box starts 15 pixels into its column and 10 into its
        // row. A width of 108 points is 144 pixels, so the right edge is at 159: two columns of 64
        // further on and 31 pixels in. Being 1-based, iCol is already the 0-based number of the
        // next column.
        const double dRight = 15 + dWidth / 0.75, dBottom = 10 + dHeight / 0.75;
        out += std::to_string(iLeft) + ", 15, " + std::to_string(iTop) + ", 10, " +
               std::to_string(iLeft + static_cast<int>(dRight / kColumnPixels)) + ", " +
               std::to_string(static_cast<int>(std::fmod(dRight, kColumnPixels))) + ", " +
               std::to_string(iTop + static_cast<int>(dBottom / kRowPixels)) + ", " +
               std::to_string(static_cast<int>(std::fmod(dBottom, kRowPixels)));
        out += "</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + std::to_string(c.iRow - 1) +
               "</x:Row><x:Column>" + std::to_string(c.iCol - 1) + "</x:Column>";
        // This element is what ReadNoteShapes goes by; the visibility in the style above is not
        // read back.
        if (c.bShown) out += "<x:Visible/>";
        out += "</x:ClientData></v:shape>";
    }
    out += "</xml>";
    return out;
}

// Works on the raw text, so the rest of the sheet keeps its exact bytes and no tree is built for a
// large sheet. Returns true when the element is inserted or one is already there, and false, with
// the text unchanged, when no place is found or a tag is cut short.
bool InsertLegacyDrawing(std::string& szSheetXml, std::string_view szRelationId) {
    CElementSpan span;
    std::size_t at = FindElementSpan(szSheetXml, "sheetData", span) ? span.iEnd : 0;
    // The worksheet's children after the cell data, by their depth: the first that the schema
    // puts after legacyDrawing, or the worksheet's end tag.
    int iDepth = 0;
    std::size_t iInsert = std::string::npos;
    while (iInsert == std::string::npos && (at = szSheetXml.find('<', at)) != std::string::npos) {
        // Skipped whole, because a comment may contain text that looks like a tag.
        if (szSheetXml.compare(at, 4, "<!--") == 0) {
            at = szSheetXml.find("-->", at);
            if (at == std::string::npos) return false;
            continue;
        }
        if (szSheetXml.compare(at, 2, "<?") == 0 || szSheetXml.compare(at, 2, "<!") == 0) {
            at = szSheetXml.find('>', at);
            if (at == std::string::npos) return false;
            continue;
        }
        const bool bEnd = szSheetXml.compare(at, 2, "</") == 0;
        std::size_t nameStart = at + (bEnd ? 2 : 1);
        std::size_t nameEnd = szSheetXml.find_first_of(" \t\r\n/>", nameStart);
        if (nameEnd == std::string::npos) return false;
        // The tag's end, past quoted attribute values.
        std::size_t close = nameEnd;
        char quote = 0;
        // An attribute value may legally contain ">", so only one outside quotes ends the tag. A
        // quote is closed by the same character that opened it.
        for (; close < szSheetXml.size(); ++close) {
            const char ch = szSheetXml[close];
            if (quote) {
                if (ch == quote) quote = 0;
            } else if (ch == '"' || ch == '\'') {
                quote = ch;
            } else if (ch == '>') {
                break;
            }
        }
        if (close >= szSheetXml.size()) return false;
        if (bEnd) {
            // At depth 0 an end tag can only be that of the worksheet itself, so the element
            // becomes its last child.
            if (--iDepth < 0) iInsert = at;
        } else {
            // In a sheet with pageMargins and then tableParts after the cells, the element goes
            // right before tableParts. A start tag that closes itself leaves the depth alone; any
            // other raises it until its end tag.
            std::string name = szSheetXml.substr(nameStart, nameEnd - nameStart);
            std::string_view local = LocalNameOf(name.c_str());
            if (iDepth == 0 && local == "legacyDrawing") return true;
            if (iDepth == 0 && std::find(kAfterLegacyDrawing.begin(), kAfterLegacyDrawing.end(), local) !=
                                   kAfterLegacyDrawing.end())
                iInsert = at;
            else if (szSheetXml[close - 1] != '/')
                ++iDepth;
        }
        at = close + 1;
    }
    if (iInsert == std::string::npos) return false;
    // Takes the prefix of sheetData, and declares the r namespace on the element itself so that it
    // does not depend on what the root declares.
    std::string element = "<" + span.szPrefix + "legacyDrawing xmlns:r=\"" + kRelNs + "\" r:id=\"";
    AppendXmlAttribute(element, szRelationId);
    element += "\"/>";
    szSheetXml.insert(iInsert, element);
    return true;
}

// Does nothing for a sheet without comments. The names in setTaken have to be lower case, as they
// are compared that way here.
void AddXlsxCommentParts(const CCellComments& comments, const std::string& szSheetPart,
                         std::string& szSheetXml, std::map<std::string, std::string>& mapParts,
                         std::set<std::string>& setTaken,
                         std::vector<std::pair<std::string, std::string_view>>& lstContentTypes) {
    if (comments.IsEmpty()) return;
    // Beside the worksheets' folder, as spreadsheets name them.
    std::string base = FolderOfPart(szSheetPart);
    // Cuts the trailing slash and takes the folder again, so "xl/worksheets/" becomes "xl/".
    if (!base.empty()) base = FolderOfPart(base.substr(0, base.size() - 1));
    std::string commentsPart, vmlPart;
    int n = 1;
    // Both parts share the first number that is free for both. It also serves as the drawing
    // number, which keeps the shape ids of different sheets apart.
    for (;; ++n) {
        commentsPart = base + "comments" + std::to_string(n) + ".xml";
        vmlPart = base + "drawings/vmlDrawing" + std::to_string(n) + ".vml";
        if (!setTaken.contains(LowerAscii(commentsPart)) && !setTaken.contains(LowerAscii(vmlPart))) break;
    }
    setTaken.insert(LowerAscii(commentsPart));
    setTaken.insert(LowerAscii(vmlPart));
    mapParts[commentsPart] = XlsxCommentsXml(comments);
    mapParts[vmlPart] = XlsxCommentsVml(comments, n);
    lstContentTypes.emplace_back(commentsPart, kCommentsType);
    lstContentTypes.emplace_back(vmlPart, kVmlType);

    // The sheet's relations: made here, or added to those another writer made.
    const std::string relsPart = RelationsPartOf(szSheetPart);
    pugi::xml_document doc;
    auto it = mapParts.find(relsPart);
    // Relations that are missing or do not parse are replaced by an empty list.
    if (it == mapParts.end() || !doc.load_buffer(it->second.data(), it->second.size())) {
        const char* fresh =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>";
        doc.load_string(fresh);
    }
    pugi::xml_node root = doc.document_element();
    std::set<std::string> ids;
    for (pugi::xml_node rel : root.children()) ids.insert(rel.attribute("Id").value());
    auto addRelation = [&](const char* szKind, const std::string& szTarget) {
        std::string id;
        // Takes the lowest free number: with rId1 and rId3 in use, the two calls get rId2 and
        // rId4.
        for (int k = 1; id.empty() || ids.contains(id); ++k) id = "rId" + std::to_string(k);
        ids.insert(id);
        pugi::xml_node rel = root.append_child((PrefixOf(root) + "Relationship").c_str());
        rel.append_attribute("Id") = id.c_str();
        rel.append_attribute("Type") = (std::string(kRelTypeBase) + szKind).c_str();
        rel.append_attribute("Target") = RelativeTargetOf(szSheetPart, szTarget).c_str();
        return id;
    };
    addRelation("comments", commentsPart);
    // Only this id is needed later, since the sheet's XML refers to the drawing; the comments part
    // is found by its relation's type alone.
    const std::string vmlId = addRelation("vmlDrawing", vmlPart);
    struct CWriter : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } writer;
    // The default parse drops the XML declaration, and save writes one again.
    doc.save(writer, "", pugi::format_raw);
    mapParts[relsPart] = std::move(writer.out);
    InsertLegacyDrawing(szSheetXml, vmlId);
}
