#pragma once
// A forward-only scanner over XML text, for the cell data of worksheets: large, flat and
// regular, it is read far faster and in far less memory without building a document tree.
// It understands what such data holds: elements with any namespace prefix, attributes in
// either quote, character and entity references, CDATA sections, comments and processing
// instructions. Internal to the engine.

#include <string>
#include <string_view>

struct CXmlTag {
    std::string_view szName;        // local name, without prefix
    std::string_view szAttributes;  // the raw text between the name and the tag's end
    bool bClosing = false;          // </name>
    bool bEmpty = false;            // <name/>
};

class CXmlScanner {
  public:
    CXmlScanner(const char* pBegin, const char* pEnd) : m_p(pBegin), m_pEnd(pEnd) {}

    // The next tag, skipping text, comments and processing instructions; false at the end or
    // on malformed input (then Failed() is true).
    bool NextTag(CXmlTag& tag);
    // The text up to the next tag, entities decoded and line ends normalised. Gives a view
    // into the input when nothing needed decoding, else into szScratch.
    std::string_view ReadText(std::string& szScratch);
    // Skips everything up to and including the end of the element whose start tag was just read.
    bool SkipElement(const CXmlTag& start);
    bool Failed() const { return m_bFailed; }
    const char* Position() const { return m_p; }
    // Goes on from p (within the text), after a caller read what lies before it by itself.
    void MoveTo(const char* p) { m_p = p; }

    // Walks the attributes of a tag: false when there are no more.
    static bool NextAttribute(std::string_view& szRest, std::string_view& szName,
                              std::string_view& szRawValue);
    // Decodes entities of an attribute value (or text).
    static void AppendDecoded(std::string& out, std::string_view szRaw);

  private:
    const char* m_p;
    const char* m_pEnd;
    bool m_bFailed = false;
};
