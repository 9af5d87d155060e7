#pragma once
// Relationship parts of an .xlsx package: which part a part points to, and of what kind.

#include <string>
#include <string_view>
#include <vector>

struct CRelation {
    std::string szId;
    std::string szType;    // the full type URI
    std::string szTarget;  // resolved to a part name ("xl/worksheets/sheet1.xml"); as written when external
    bool bExternal = false;
};

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" -> "_rels/.rels".
std::string RelationsPartOf(std::string_view szPart);
// Resolves a target written relative to the folder of szSourcePart (or absolute, "/xl/...").
std::string ResolvePartName(std::string_view szSourcePart, std::string_view szTarget);
// Parses a relationships part; malformed input gives an empty list.
std::vector<CRelation> ParseRelations(std::string_view szXml, std::string_view szSourcePart);
// True when the type URI names this kind ("worksheet", "sharedStrings", ...), in either the
// transitional or the strict vocabulary.
bool IsRelationOfKind(std::string_view szType, std::string_view szKind);
