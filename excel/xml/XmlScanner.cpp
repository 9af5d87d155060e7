/*
 * A forward-only scanner over XML held in memory, with one cursor, m_p, shared by its tag and text
 * calls. NextTag moves past the next tag and describes it with views into the buffer; ReadText
 * then takes the text from there up to the following tag, and SkipElement runs NextTag until the
 * element closes. Attributes are split on demand by NextAttribute, which returns values undecoded,
 * and AppendDecoded resolves their entities. Malformed or cut-off markup sets m_bFailed and moves
 * the cursor to the end, so later calls find nothing more.
 */
#include "excel/xml/XmlScanner.h"

#include <cstring>

#include "platform/CodePage.h"

namespace {

// Jumps between occurrences of the first character with memchr and compares the whole pattern only
// there. Returns null when the pattern does not fit before end; what must not be empty.
const char* Find(const char* p, const char* end, std::string_view what) {
    while (p + what.size() <= end) {
        const char* hit =
            static_cast<const char*>(std::memchr(p, what.front(), static_cast<std::size_t>(end - p)));
        if (!hit || hit + what.size() > end) return nullptr;
        if (std::memcmp(hit, what.data(), what.size()) == 0) return hit;
        p = hit + 1;
    }
    return nullptr;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Text with '&' or '\r' decoded into out.
void DecodeInto(std::string& out, const char* p, const char* end) {
    while (p < end) {
        char c = *p;
        // Line ends become a single '\n', whether written as "\r\n" or as a lone '\r'.
        if (c == '\r') {
            out += '\n';
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
            continue;
        }
        if (c != '&') {
            out += c;
            ++p;
            continue;
        }
        // Looks for the ';' within 12 characters counting the '&', enough for "&#x10FFFF;" with
        // its 10. Without one the '&' is kept as ordinary text, and a stray '&' does not cause a
        // search through the rest of a long string.
        const char* semi = static_cast<const char*>(
            std::memchr(p, ';', static_cast<std::size_t>(std::min<long>(end - p, 12))));
        if (!semi) {
            out += c;
            ++p;
            continue;
        }
        std::string_view entity(p + 1, static_cast<std::size_t>(semi - p - 1));
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            unsigned long cp = 0;
            bool bHex = entity[1] == 'x' || entity[1] == 'X';
            // Needs at least one digit after "#" or "#x"; otherwise the reference is copied
            // through as written.
            bool bOk = entity.size() > (bHex ? 2u : 1u);
            for (std::size_t i = bHex ? 2 : 1; i < entity.size() && bOk; ++i) {
                char d = entity[i];
                int v = d >= '0' && d <= '9'           ? d - '0'
                        : bHex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : bHex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                       : -1;
                // cp is tested before the digit is added, so the accumulator stays small however
                // many digits follow. "&#x41;" goes 4, then 65, and appends 'A'.
                bOk = v >= 0 && cp < 0x110000;
                cp = cp * (bHex ? 16 : 10) + static_cast<unsigned long>(v < 0 ? 0 : v);
            }
            if (!bOk) {
                out.append(p, semi + 1);
            } else {
                AppendUtf8(out, static_cast<char32_t>(cp));
            }
        } else {
            // Unknown entities are not expanded (no document type is ever read).
            out.append(p, semi + 1);
        }
        p = semi + 1;
    }
}

}  // namespace

void CXmlScanner::AppendDecoded(std::string& out, std::string_view szRaw) {
    DecodeInto(out, szRaw.data(), szRaw.data() + szRaw.size());
}

bool CXmlScanner::NextTag(CXmlTag& tag) {
    for (;;) {
        const char* lt =
            static_cast<const char*>(std::memchr(m_p, '<', static_cast<std::size_t>(m_pEnd - m_p)));
        // Running out of '<' is the normal end of input and does not set m_bFailed; the breaks
        // below, taken inside unfinished markup, do.
        if (!lt) {
            m_p = m_pEnd;
            return false;
        }
        m_p = lt + 1;
        if (m_p >= m_pEnd) break;
        if (*m_p == '!') {
            const char* close = nullptr;
            if (m_pEnd - m_p >= 3 && m_p[1] == '-' && m_p[2] == '-')
                close = Find(m_p + 3, m_pEnd, "-->");
            else if (m_pEnd - m_p >= 8 && std::memcmp(m_p, "![CDATA[", 8) == 0)
                close = Find(m_p + 8, m_pEnd, "]]>");
            else
                close = Find(m_p, m_pEnd, ">");
            if (!close) break;
            // Steps over just the first character of the terminator. What is left of "-->" or
            // "]]>" holds no '<', so the next search passes it.
            m_p = close + 1;
            continue;
        }
        if (*m_p == '?') {
            const char* close = Find(m_p, m_pEnd, "?>");
            if (!close) break;
            m_p = close + 2;
            continue;
        }
        tag.bClosing = *m_p == '/';
        if (tag.bClosing) ++m_p;
        const char* nameStart = m_p;
        while (m_p < m_pEnd && !IsSpace(*m_p) && *m_p != '>' && *m_p != '/') ++m_p;
        std::string_view name(nameStart, static_cast<std::size_t>(m_p - nameStart));
        // The namespace prefix is dropped, so "x:row" and "row" both give "row".
        if (std::size_t colon = name.find(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        tag.szName = name;
        // The tag ends at the first '>' outside a quoted value.
        const char* attrStart = m_p;
        // Tracks the open quote, because '>' may stand unescaped in an attribute value, as in
        // a="x>y".
        char quote = 0;
        while (m_p < m_pEnd) {
            char c = *m_p;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            ++m_p;
        }
        if (m_p >= m_pEnd || name.empty()) break;
        const char* attrEnd = m_p;
        // For "<c r="A1"/>" the character before '>' is '/', which is cut off so that szAttributes
        // holds only the attributes.
        tag.bEmpty = attrEnd > attrStart && attrEnd[-1] == '/';
        if (tag.bEmpty) --attrEnd;
        tag.szAttributes = std::string_view(attrStart, static_cast<std::size_t>(attrEnd - attrStart));
        ++m_p;
        return true;
    }
    m_bFailed = true;
    m_p = m_pEnd;
    return false;
}

// Returns the text at the cursor and stops on the '<' of the next tag without consuming it. Plain
// text is returned as a view into the buffer, with no copy; otherwise the view is of szScratch and
// lasts only until that string is changed. Callers must therefore not assume that szScratch was
// filled.
std::string_view CXmlScanner::ReadText(std::string& szScratch) {
    const char* start = m_p;
    const char* lt = static_cast<const char*>(std::memchr(m_p, '<', static_cast<std::size_t>(m_pEnd - m_p)));
    const char* stop = lt ? lt : m_pEnd;
    const bool bPlain = !std::memchr(start, '&', static_cast<std::size_t>(stop - start)) &&
                        !std::memchr(start, '\r', static_cast<std::size_t>(stop - start)) &&
                        !(lt && m_pEnd - lt >= 2 && lt[1] == '!');  // CDATA or a comment
    if (bPlain) {
        m_p = stop;
        return std::string_view(start, static_cast<std::size_t>(stop - start));
    }
    szScratch.clear();
    // Starts again from the unmoved cursor and joins the pieces around CDATA sections and
    // comments, so "ab<!--x-->cd" gives "abcd".
    for (;;) {
        lt = static_cast<const char*>(std::memchr(m_p, '<', static_cast<std::size_t>(m_pEnd - m_p)));
        stop = lt ? lt : m_pEnd;
        DecodeInto(szScratch, m_p, stop);
        m_p = stop;
        if (lt && m_pEnd - lt >= 9 && std::memcmp(lt, "<![CDATA[", 9) == 0) {
            const char* close = Find(lt + 9, m_pEnd, "]]>");
            if (!close) {
                m_bFailed = true;
                m_p = m_pEnd;
                break;
            }
            // Appended without decoding, since '&' has no special meaning inside CDATA.
            szScratch.append(lt + 9, close);
            m_p = close + 3;
            continue;
        }
        if (lt && m_pEnd - lt >= 4 && std::memcmp(lt, "<!--", 4) == 0) {
            const char* close = Find(lt + 4, m_pEnd, "-->");
            // The cursor still stands on the "<!--", so the next NextTag meets the unclosed
            // comment and sets m_bFailed.
            if (!close) break;
            m_p = close + 3;
            continue;
        }
        break;
    }
    return szScratch;
}

// Call it right after NextTag returned start, before reading further. Depth is counted without
// comparing names: after <a>, the tags <b/><c></c></a> take it through 1, 2, 1 and 0. An empty
// element has nothing to skip. Returns false if the input ends before the element closes.
bool CXmlScanner::SkipElement(const CXmlTag& start) {
    if (start.bEmpty || start.bClosing) return true;
    int depth = 1;
    CXmlTag tag;
    while (depth > 0 && NextTag(tag)) {
        if (tag.bClosing)
            --depth;
        else if (!tag.bEmpty)
            ++depth;
    }
    return depth == 0;
}

// Takes one attribute off the front of szRest, so it can be called in a loop: from r="A1" s="2"
// the first call gives r and A1 and leaves s="2" with its leading space. The name keeps any
// prefix, unlike a tag name. False means either no attribute left or malformed text, and szRest is
// then unchanged.
bool CXmlScanner::NextAttribute(std::string_view& szRest, std::string_view& szName,
                                std::string_view& szRawValue) {
    std::size_t i = 0;
    while (i < szRest.size() && IsSpace(szRest[i])) ++i;
    std::size_t nameStart = i;
    while (i < szRest.size() && szRest[i] != '=' && !IsSpace(szRest[i])) ++i;
    if (i == nameStart) return false;
    szName = szRest.substr(nameStart, i - nameStart);
    while (i < szRest.size() && IsSpace(szRest[i])) ++i;
    if (i >= szRest.size() || szRest[i] != '=') return false;
    ++i;
    while (i < szRest.size() && IsSpace(szRest[i])) ++i;
    if (i >= szRest.size() || (szRest[i] != '"' && szRest[i] != '\'')) return false;
    // Only the same quote character ends the value, so the other kind may appear inside it.
    char quote = szRest[i++];
    std::size_t valueStart = i;
    while (i < szRest.size() && szRest[i] != quote) ++i;
    if (i >= szRest.size()) return false;
    szRawValue = szRest.substr(valueStart, i - valueStart);
    szRest.remove_prefix(i + 1);
    return true;
}
