#pragma once
// Small helpers for the XML of workbook packages: names without their namespace prefix, and
// the escaping of cell texts both ways.

#include <pugixml.hpp>

#include <string>
#include <string_view>

// "x:row" -> "row".
std::string_view LocalNameOf(const char* szName);
inline std::string_view LocalNameOf(const pugi::xml_node& node) {
    return LocalNameOf(node.name());
}
// The first child element with this local name (any prefix).
pugi::xml_node ChildNamed(const pugi::xml_node& node, std::string_view szLocal);
// The prefix of an element with its colon ("x:"), or "".
std::string PrefixOf(const pugi::xml_node& node);

// Cell texts may hold characters XML cannot carry; files write them as _xHHHH_.
// Decoding turns every such escape back into its character (UTF-8).
std::string DecodeEscapedText(std::string_view sz);
bool HasEscapes(std::string_view sz);

// Appends text as element content, escaping &, <, > and characters XML cannot hold.
void AppendXmlText(std::string& out, std::string_view sz);
// Appends text as a double-quoted attribute value (without the quotes).
void AppendXmlAttribute(std::string& out, std::string_view sz);

// Where one element (the first whose local name is szLocal) lies in raw XML text, found
// without parsing the document: [iStart, iEnd) is the whole element, [iContentStart,
// iContentEnd) its content (empty for <x/>). Used to keep huge cell data out of a document tree.
struct CElementSpan {
    std::size_t iStart = 0, iContentStart = 0, iContentEnd = 0, iEnd = 0;
    std::string szPrefix;  // "x:" or ""
};
bool FindElementSpan(std::string_view szXml, std::string_view szLocal, CElementSpan& span);
