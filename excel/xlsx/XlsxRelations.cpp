/*
 * Turns the relationships of a package part into a flat list whose internal targets are full part
 * names. RelationsPartOf names the part that holds them, and ParseRelations reads its XML, passing
 * each internal target through ResolvePartName. IsRelationOfKind then tells entries apart by the
 * last segment of their type.
 */
#include "excel/xlsx/XlsxRelations.h"

#include "excel/xml/XmlText.h"

#include <pugixml.hpp>

std::string RelationsPartOf(std::string_view szPart) {
    std::size_t slash = szPart.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(szPart) + ".rels";
    return std::string(szPart.substr(0, slash)) + "/_rels/" + std::string(szPart.substr(slash + 1)) + ".rels";
}

// From "xl/worksheets/sheet1.xml", the target "../media/a.png" first becomes
// "xl/worksheets/../media/a.png", and folding gives "xl/media/a.png".
std::string ResolvePartName(std::string_view szSourcePart, std::string_view szTarget) {
    std::string path;
    if (!szTarget.empty() && szTarget.front() == '/') {
        path = std::string(szTarget.substr(1));
    } else {
        std::size_t slash = szSourcePart.rfind('/');
        path = slash == std::string_view::npos
                   ? std::string(szTarget)
                   : std::string(szSourcePart.substr(0, slash + 1)) + std::string(szTarget);
    }
    // Fold "." and ".." segments.
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound is inclusive: after a last '/' or for an empty path one empty segment is taken and
    // skipped, then start passes size() and the loop ends.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string seg = path.substr(start, end - start);
        if (seg == "..") {
            // A ".." with nothing left to remove is dropped, so the result cannot climb above the
            // package root.
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& seg : parts) {
        if (!out.empty()) out += '/';
        out += seg;
    }
    return out;
}

std::vector<CRelation> ParseRelations(std::string_view szXml, std::string_view szSourcePart) {
    std::vector<CRelation> lst;
    pugi::xml_document doc;
    if (!doc.load_buffer(szXml.data(), szXml.size())) return lst;
    for (pugi::xml_node rel : doc.document_element().children()) {
        if (LocalNameOf(rel) != "Relationship") continue;
        CRelation r;
        r.szId = rel.attribute("Id").value();
        r.szType = rel.attribute("Type").value();
        r.bExternal = std::string_view(rel.attribute("TargetMode").value()) == "External";
        r.szTarget = r.bExternal ? std::string(rel.attribute("Target").value())
                                 : ResolvePartName(szSourcePart, rel.attribute("Target").value());
        lst.push_back(std::move(r));
    }
    return lst;
}

bool IsRelationOfKind(std::string_view szType, std::string_view szKind) {
    // A type without a '/' matches no kind.
    std::size_t slash = szType.rfind('/');
    return slash != std::string_view::npos && szType.substr(slash + 1) == szKind;
}
