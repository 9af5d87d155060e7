#include "excel/xml/XmlText.h"

#include <cstring>

#include "platform/CodePage.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length 7 escape "_xHHHH_" at position i; the code point or -1.
long EscapeAt(std::string_view sz, std::size_t i) {
    if (i + 7 > sz.size() || sz[i] != '_' || sz[i + 1] != 'x' || sz[i + 6] != '_') return -1;
    long v = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        int h = HexValue(sz[i + k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

void AppendEscapeOf(std::string& out, unsigned v) {
    static const char kHex[] = "0123456789ABCDEF";
    out += "_x";
    out += kHex[(v >> 12) & 15];
    out += kHex[(v >> 8) & 15];
    out += kHex[(v >> 4) & 15];
    out += kHex[v & 15];
    out += '_';
}

void AppendEscaped(std::string& out, std::string_view sz, bool bAttribute) {
    std::size_t iPlainStart = 0;
    auto flush = [&](std::size_t i) {
        out.append(sz.data() + iPlainStart, i - iPlainStart);
        iPlainStart = i + 1;
    };
    for (std::size_t i = 0; i < sz.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(sz[i]);
        switch (c) {
            case '&':
                flush(i);
                out += "&amp;";
                break;
            case '<':
                flush(i);
                out += "&lt;";
                break;
            case '>':
                flush(i);
                out += "&gt;";
                break;
            case '"':
                if (bAttribute) {
                    flush(i);
                    out += "&quot;";
                }
                break;
            case '\n':
                if (bAttribute) {
                    flush(i);
                    out += "&#10;";
                }
                break;
            case '\t':
                if (bAttribute) {
                    flush(i);
                    out += "&#9;";
                }
                break;
            case '\r':
                // A raw CR would be read back as LF; the escape keeps it.
                flush(i);
                AppendEscapeOf(out, c);
                break;
            case '_':
                // A literal "_xHHHH_" must not be read back as an escape.
                if (EscapeAt(sz, i) >= 0) {
                    flush(i);
                    out += "_x005F_";
                    iPlainStart = i + 1;
                }
                break;
            default:
                if (c < 0x20) {
                    flush(i);
                    AppendEscapeOf(out, c);
                }
                break;
        }
    }
    out.append(sz.data() + iPlainStart, sz.size() - iPlainStart);
}

}  // namespace

std::string_view LocalNameOf(const char* szName) {
    const char* colon = std::strchr(szName, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(szName);
}

pugi::xml_node ChildNamed(const pugi::xml_node& node, std::string_view szLocal) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalNameOf(child) == szLocal) return child;
    return {};
}

std::string PrefixOf(const pugi::xml_node& node) {
    const char* szName = node.name();
    const char* colon = std::strchr(szName, ':');
    return colon ? std::string(szName, colon + 1) : std::string();
}

bool HasEscapes(std::string_view sz) {
    return sz.find("_x") != std::string_view::npos;
}

std::string DecodeEscapedText(std::string_view sz) {
    std::string out;
    out.reserve(sz.size());
    for (std::size_t i = 0; i < sz.size();) {
        long cp = sz[i] == '_' ? EscapeAt(sz, i) : -1;
        if (cp >= 0) {
            AppendUtf8(out, static_cast<char32_t>(cp));
            i += 7;
        } else {
            out += sz[i++];
        }
    }
    return out;
}

void AppendXmlText(std::string& out, std::string_view sz) {
    AppendEscaped(out, sz, false);
}
void AppendXmlAttribute(std::string& out, std::string_view sz) {
    AppendEscaped(out, sz, true);
}

bool FindElementSpan(std::string_view xml, std::string_view szLocal, CElementSpan& span) {
    std::size_t pos = 0;
    while ((pos = xml.find(szLocal, pos)) != std::string_view::npos) {
        std::size_t lt = pos;
        while (lt > 0 && xml[lt - 1] != '<' && xml[lt - 1] != '/' && xml[lt - 1] != ' ' &&
               xml[lt - 1] != '>' && xml[lt - 1] != '"')
            --lt;
        const std::size_t after = pos + szLocal.size();
        const char next = after < xml.size() ? xml[after] : '\0';
        if (lt > 0 && xml[lt - 1] == '<' &&
            (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n')) {
            span.iStart = lt - 1;
            span.szPrefix = std::string(xml.substr(lt, pos - lt));
            break;
        }
        pos = after;
    }
    if (pos == std::string_view::npos) return false;
    std::size_t close = xml.find('>', pos);
    if (close == std::string_view::npos) return false;
    if (xml[close - 1] == '/') {
        span.iContentStart = span.iContentEnd = span.iEnd = close + 1;
        return true;
    }
    span.iContentStart = close + 1;
    std::size_t closing = xml.find("</" + span.szPrefix + std::string(szLocal), span.iContentStart);
    if (closing == std::string_view::npos) return false;
    std::size_t end = xml.find('>', closing);
    if (end == std::string_view::npos) return false;
    span.iContentEnd = closing;
    span.iEnd = end + 1;
    return true;
}

std::size_t FindStartTag(std::string_view xml, std::string_view szLocal, std::size_t& iResume,
                         std::size_t& iStart, std::string& szPrefix, bool& bEmpty) {
    std::size_t pos = iResume;
    while ((pos = xml.find(szLocal, pos)) != std::string_view::npos) {
        std::size_t lt = pos;
        while (lt > 0 && xml[lt - 1] != '<' && xml[lt - 1] != '/' && xml[lt - 1] != ' ' &&
               xml[lt - 1] != '>' && xml[lt - 1] != '"')
            --lt;
        const std::size_t after = pos + szLocal.size();
        if (after >= xml.size()) {
            iResume = pos;
            return std::string_view::npos;
        }
        const char next = xml[after];
        if (lt > 0 && xml[lt - 1] == '<' &&
            (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n')) {
            std::size_t close = xml.find('>', after);
            if (close == std::string_view::npos) {
                iResume = pos;
                return std::string_view::npos;
            }
            iStart = lt - 1;
            szPrefix = std::string(xml.substr(lt, pos - lt));
            bEmpty = xml[close - 1] == '/';
            return close + 1;
        }
        pos = after;
    }
    // A name cut by the end of the text is found again from here.
    iResume = xml.size() > szLocal.size() ? xml.size() - szLocal.size() : 0;
    return std::string_view::npos;
}

std::size_t FindLastStartTag(std::string_view text, std::string_view szTagOpen) {
    std::size_t pos = text.size();
    while (pos > 0) {
        pos = text.rfind(szTagOpen, pos - 1);
        if (pos == std::string_view::npos) return 0;
        std::size_t after = pos + szTagOpen.size();
        if (after < text.size()) {
            char c = text[after];
            if (c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n') return pos;
        }
        if (pos == 0) return 0;
    }
    return 0;
}

std::size_t FindFirstStartTag(std::string_view text, std::string_view szTagOpen) {
    for (std::size_t pos = text.find(szTagOpen); pos != std::string_view::npos;
         pos = text.find(szTagOpen, pos + 1)) {
        const std::size_t after = pos + szTagOpen.size();
        if (after >= text.size()) break;
        const char c = text[after];
        if (c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n') return pos;
    }
    return std::string_view::npos;
}

void AppendXmlAttribute(std::string& out, std::string_view szName, std::string_view szValue) {
    out += ' ';
    out += szName;
    out += "=\"";
    AppendXmlAttribute(out, szValue);
    out += '"';
}
