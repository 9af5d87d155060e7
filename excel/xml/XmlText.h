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
// Appends ' name="value"', the value escaped.
void AppendXmlAttribute(std::string& out, std::string_view szName, std::string_view szValue);

// Where one element (the first whose local name is szLocal) lies in raw XML text, found
// without parsing the document: [iStart, iEnd) is the whole element, [iContentStart,
// iContentEnd) its content (empty for <x/>). Used to keep huge cell data out of a document tree.
struct CElementSpan {
    std::size_t iStart = 0, iContentStart = 0, iContentEnd = 0, iEnd = 0;
    std::string szPrefix;  // "x:" or ""
};
bool FindElementSpan(std::string_view szXml, std::string_view szLocal, CElementSpan& span);

// For XML that arrives piece by piece. Where the start tag of the first element with local name
// szLocal ends in the text so far, with where it starts, its prefix ("x:" or "") and whether it is
// empty (<x/>); npos when it has not (fully) arrived yet. iResume is where the search starts, and
// is moved on so that text already searched is not searched again when more has arrived.
std::size_t FindStartTag(std::string_view szXml, std::string_view szLocal, std::size_t& iResume,
                         std::size_t& iStart, std::string& szPrefix, bool& bEmpty);
// The start of the last start tag szTagOpen ("<row", "<x:si") in the text, or 0: every element
// of that name before it is complete.
std::size_t FindLastStartTag(std::string_view szText, std::string_view szTagOpen);
// The start of the first such start tag, or npos.
std::size_t FindFirstStartTag(std::string_view szText, std::string_view szTagOpen);
