#include "platform/Profile.h"

#include "platform/AsciiCase.h"
#include "platform/InputLimits.h"
#include "platform/Path.h"
#include "platform/WriteError.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>

namespace {

// ---- one line of a profile file -------------------------------------------------------------

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kDefaultLineEnd = "\r\n";

std::string_view TrimBlanks(std::string_view s) {
    std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    std::size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// The first c that is a character of its own, not the trail byte of a GBK character
// (trail bytes 0x40-0x7E include "]" and the ASCII letters).
std::size_t FindCharacter(std::string_view s, char c) {
    for (std::size_t i = 0; i < s.size(); i += GbkCharLength(s, i)) {
        if (s[i] == c) return i;
    }
    return std::string_view::npos;
}

// Names compare without regard to the case of ASCII letters, GBK characters byte for byte
// (EqualsIgnoreCase). Hash and equality of names under that comparison, so that the editor's
// maps are keyed by views into the content and the edits instead of folded copies of every name.
struct CFoldedNameHash {
    std::size_t operator()(std::string_view name) const {
        std::size_t hash = 1469598103934665603ull;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const bool bSingle = GbkCharLength(name, i) == 1;
            hash = (hash ^ static_cast<unsigned char>(bSingle ? FoldAsciiLetter(name[i]) : name[i])) *
                   1099511628211ull;
            if (!bSingle) hash = (hash ^ static_cast<unsigned char>(name[++i])) * 1099511628211ull;
        }
        return hash;
    }
};

struct CFoldedNameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoreCase(a, b); }
};

template <typename T>
using CNameMap = std::unordered_map<std::string_view, T, CFoldedNameHash, CFoldedNameEqual>;

enum class ELineKind { Blank, Header, Key, Other };

struct CLineInfo {
    ELineKind kind = ELineKind::Other;
    std::string_view name;        // section name of a header, key of a key line (trimmed)
    std::size_t iValueStart = 0;  // key line: the byte after the first "="
};

// Classifies a line given without its line end. A key line only counts inside a section;
// the caller knows whether it is in one.
CLineInfo ClassifyLine(std::string_view text) {
    CLineInfo info;
    std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        info.kind = ELineKind::Blank;
        return info;
    }
    if (text[first] == '[') {
        std::string_view rest = text.substr(first + 1);
        info.kind = ELineKind::Header;
        info.name = TrimBlanks(rest.substr(0, FindCharacter(rest, ']')));
        return info;
    }
    if (text[first] == ';') return info;
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return info;
    info.kind = ELineKind::Key;
    info.name = TrimBlanks(text.substr(0, eq));
    info.iValueStart = eq + 1;
    return info;
}

// The value as a read gives it: blanks around it and one pair of enclosing quotes removed,
// then cut to the read buffer without leaving half a GBK character.
std::string ValueOfLine(std::string_view text, const CLineInfo& info) {
    std::string_view value = TrimBlanks(text.substr(info.iValueStart));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (value.size() > kProfileValueMax) {
        std::size_t i = 0;
        while (i < value.size() && i + GbkCharLength(value, i) <= kProfileValueMax)
            i += GbkCharLength(value, i);
        value = value.substr(0, i);
    }
    return std::string(value);
}

// Reads lines until the first section of that name has ended: a setting near the top of a
// large configuration file does not cost a read of the whole file.
bool FindProfileValue(std::string_view szSection, std::string_view szKey, const std::string& szPath,
                      std::string& value) {
    // The profile functions read configuration files as well as the settings file: the larger
    // bound holds for both (the settings store keeps its own, smaller one).
    std::uint64_t nSize = 0;
    if (FileSizeOf(szPath, nSize) && nSize > kMaxConfigFileBytes) return false;
    std::ifstream file(szPath, std::ios::binary);
    if (!file) return false;
    std::string szSectionFolded = LowerAsciiGbk(TrimBlanks(szSection));
    std::string szKeyFolded = LowerAsciiGbk(TrimBlanks(szKey));
    bool bInSection = false;
    std::string szLine;
    while (std::getline(file, szLine)) {
        std::string_view text = szLine;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        CLineInfo info = ClassifyLine(text);
        if (info.kind == ELineKind::Header) {
            if (bInSection) return false;
            bInSection = EqualsIgnoreCase(info.name, szSectionFolded);
        } else if (bInSection && info.kind == ELineKind::Key && EqualsIgnoreCase(info.name, szKeyFolded)) {
            value = ValueOfLine(text, info);
            return true;
        }
    }
    return false;
}

// ---- the edit engine ------------------------------------------------------------------------

struct CLine {
    std::size_t iStart = 0;
    std::size_t iTextLength = 0;
    std::size_t iEndLength = 0;  // 0, 1 (LF) or 2 (CR LF); only the last line can have 0

    std::size_t TextEnd() const { return iStart + iTextLength; }
    std::size_t End() const { return iStart + iTextLength + iEndLength; }
};

std::vector<CLine> SplitLines(std::string_view content) {
    std::vector<CLine> lines;
    lines.reserve(content.size() / 32 + 1);
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t lf = content.find('\n', pos);
        CLine line;
        line.iStart = pos;
        if (lf == std::string_view::npos) {
            line.iTextLength = content.size() - pos;
            pos = content.size();
        } else {
            bool bCr = lf > pos && content[lf - 1] == '\r';
            line.iTextLength = lf - pos - (bCr ? 1 : 0);
            line.iEndLength = bCr ? 2 : 1;
            pos = lf + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

// Where the current value of a key lives: a line of the original content, or a line an
// earlier edit added to its section.
struct CKeyPlace {
    bool bAdded = false;
    std::size_t iIndex = 0;       // line number in the content, or index in lstAdded
    std::size_t iValueStart = 0;  // the byte after the first "=" in that line
};

// A line of the content whose value an edit replaced: the line keeps its text up to and
// including the first "=", then the value follows.
struct CReplacedValue {
    std::size_t iValueStart = 0;
    std::string_view value;
};

struct CSectionEdits {
    bool bAppended = false;             // not in the content: written at the end
    std::string szHeader;               // appended sections: the header line
    std::size_t iHeaderLine = 0;        // sections of the content: header line,
    std::size_t iEndLine = 0;           // the line after the section,
    std::size_t iLastNonBlank = 0;      // where added keys go (after this line)
    std::vector<std::string> lstAdded;  // "key=value" lines added, in order
    bool bKeysIndexed = false;
    CNameMap<CKeyPlace> keys;  // key (as written) -> first key of that name
};

class CProfileEditor {
  public:
    explicit CProfileEditor(std::string_view content) : m_content(content), m_lines(SplitLines(content)) {
        IndexSections();
        m_szLineEnd = !m_lines.empty() && m_lines[0].iEndLength > 0
                          ? std::string(content.substr(m_lines[0].TextEnd(), m_lines[0].iEndLength))
                          : std::string(kDefaultLineEnd);
    }

    // The edit's texts are kept as views: the edits must outlive the editor.
    void Apply(const CProfileEdit& edit) {
        CSectionEdits& section = FindOrAppendSection(edit.szSection);
        IndexKeys(section);
        const std::string_view key = TrimBlanks(edit.szKey);
        auto it = section.keys.find(key);
        if (it == section.keys.end()) {
            CKeyPlace place{true, section.lstAdded.size(), edit.szKey.size() + 1};
            section.lstAdded.push_back(edit.szKey + "=" + edit.szValue);
            section.keys.emplace(key, place);
            return;
        }
        const CKeyPlace& place = it->second;
        if (place.bAdded) {
            std::string& line = section.lstAdded[place.iIndex];
            line.replace(place.iValueStart, std::string::npos, edit.szValue);
        } else {
            m_replaced[place.iIndex] = CReplacedValue{place.iValueStart, edit.szValue};
        }
    }

    std::string Result() const {
        // Changes in the order of the content: a replaced line, then the lines added after it.
        struct CChange {
            std::size_t iLine;
            const CReplacedValue* pReplacement;  // the line's new value, or
            const CSectionEdits* pSection;       // the section whose added lines follow the line
        };
        std::vector<CChange> changes;
        changes.reserve(m_replaced.size() + m_sections.size());
        for (const auto& [iLine, value] : m_replaced) changes.push_back({iLine, &value, nullptr});
        for (const auto& pSection : m_sections) {
            if (!pSection->bAppended && !pSection->lstAdded.empty()) {
                changes.push_back({pSection->iLastNonBlank, nullptr, pSection.get()});
            }
        }
        std::sort(changes.begin(), changes.end(), [](const CChange& a, const CChange& b) {
            return a.iLine != b.iLine ? a.iLine < b.iLine
                                      : a.pReplacement != nullptr && b.pReplacement == nullptr;
        });

        std::string out;
        out.reserve(m_content.size() + m_content.size() / 8 + 64);
        std::size_t pos = 0;
        bool bLastLineOpen = !m_lines.empty() && m_lines.back().iEndLength == 0;
        for (const CChange& change : changes) {
            const CLine& line = m_lines[change.iLine];
            if (change.pReplacement) {
                // The line up to its first "=" as it was, then the new value.
                out.append(m_content.substr(pos, line.iStart + change.pReplacement->iValueStart - pos));
                out += change.pReplacement->value;
                out.append(m_content.substr(line.TextEnd(), line.iEndLength));
            } else {
                out.append(m_content.substr(pos, line.End() - pos));
                if (line.iEndLength == 0) {
                    out += m_szLineEnd;  // a last line without line end gets one before new lines
                    bLastLineOpen = false;
                }
                AppendLines(out, change.pSection->lstAdded);
            }
            pos = line.End();
        }
        out.append(m_content.substr(pos));

        for (const CSectionEdits* pSection : m_appended) {
            if (bLastLineOpen) {
                out += m_szLineEnd;
                bLastLineOpen = false;
            }
            out += pSection->szHeader;
            out += m_szLineEnd;
            AppendLines(out, pSection->lstAdded);
        }
        return out;
    }

  private:
    void AppendLines(std::string& out, const std::vector<std::string>& lstLines) const {
        for (const std::string& line : lstLines) {
            out += line;
            out += m_szLineEnd;
        }
    }

    std::string_view Text(std::size_t iLine) const {
        return m_content.substr(m_lines[iLine].iStart, m_lines[iLine].iTextLength);
    }

    // Only the first section of each name is ever read or edited; later ones are left alone.
    void IndexSections() {
        CSectionEdits* pCurrent = nullptr;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            CLineInfo info = ClassifyLine(Text(i));
            if (info.kind == ELineKind::Header) {
                if (pCurrent) pCurrent->iEndLine = i;
                pCurrent = nullptr;
                auto [it, bNew] = m_sectionsByName.try_emplace(info.name, nullptr);
                if (!bNew) continue;
                auto pSection = std::make_unique<CSectionEdits>();
                pSection->iHeaderLine = pSection->iLastNonBlank = i;
                pCurrent = pSection.get();
                it->second = pCurrent;
                m_sections.push_back(std::move(pSection));
            } else if (pCurrent && info.kind != ELineKind::Blank) {
                pCurrent->iLastNonBlank = i;
            }
        }
        if (pCurrent) pCurrent->iEndLine = m_lines.size();
    }

    CSectionEdits& FindOrAppendSection(const std::string& szSection) {
        const std::string_view name = TrimBlanks(szSection);
        if (auto found = m_sectionsByName.find(name); found != m_sectionsByName.end()) return *found->second;
        auto it = m_sectionsByName.emplace(name, nullptr).first;
        auto pSection = std::make_unique<CSectionEdits>();
        pSection->bAppended = true;
        pSection->szHeader = "[" + szSection + "]";
        pSection->bKeysIndexed = true;
        it->second = pSection.get();
        m_appended.push_back(pSection.get());
        m_sections.push_back(std::move(pSection));
        return *it->second;
    }

    // Keys are indexed when an edit first reaches their section, so a merge that touches a
    // few sections of a large file does not index the rest.
    void IndexKeys(CSectionEdits& section) {
        if (section.bKeysIndexed) return;
        section.bKeysIndexed = true;
        for (std::size_t i = section.iHeaderLine + 1; i < section.iEndLine; ++i) {
            CLineInfo info = ClassifyLine(Text(i));
            if (info.kind == ELineKind::Key) {
                section.keys.try_emplace(info.name, CKeyPlace{false, i, info.iValueStart});
            }
        }
    }

    std::string_view m_content;
    std::vector<CLine> m_lines;
    std::string m_szLineEnd;  // the first line's line end, used for every new line
    std::vector<std::unique_ptr<CSectionEdits>> m_sections;
    std::vector<CSectionEdits*> m_appended;
    CNameMap<CSectionEdits*> m_sectionsByName;  // keyed by views into the content or the edits
    std::unordered_map<std::size_t, CReplacedValue> m_replaced;  // line number -> new value
};

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool FileIsPresent(const std::string& szPath) {
    struct stat st {};
    return ::lstat(szPath.c_str(), &st) == 0;
}

// A settings file is often a link into a folder of dotfiles: edit the file it points to
// instead of replacing the link with a copy.
std::string FileBehindLinks(const std::string& szPath) {
    struct stat st {};
    if (::lstat(szPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return szPath;
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(szPath, error);
    return error ? szPath : target.string();
}

}  // namespace

std::string ReadProfileString(std::string_view szSection, std::string_view szKey, std::string_view szDefault,
                              const std::string& szPath) {
    std::string value;
    return FindProfileValue(szSection, szKey, szPath, value) ? value : std::string(szDefault);
}

int ReadProfileInt(std::string_view szSection, std::string_view szKey, int iDefault,
                   const std::string& szPath) {
    std::string value;
    if (!FindProfileValue(szSection, szKey, szPath, value) || value.empty()) return iDefault;
    // atoi's reading, but a number beyond the int range stops at the limit.
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r'))) ++i;
    bool bNegative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) bNegative = value[i++] == '-';
    long long iNumber = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        iNumber = std::min(iNumber * 10 + (value[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (bNegative) iNumber = -iNumber;
    return static_cast<int>(std::clamp<long long>(iNumber, INT_MIN, INT_MAX));
}

bool IsWritableProfileEdit(const CProfileEdit& edit) {
    std::string_view key = TrimBlanks(edit.szKey);
    return !HasLineBreak(edit.szSection) && !HasLineBreak(edit.szKey) && !HasLineBreak(edit.szValue) &&
           FindCharacter(edit.szSection, ']') == std::string_view::npos &&
           edit.szKey.find('=') == std::string::npos &&
           (key.empty() || (key.front() != '[' && key.front() != ';'));
}

std::string ApplyProfileEdits(std::string_view content, const std::vector<CProfileEdit>& edits) {
    CProfileEditor editor(content);
    for (const CProfileEdit& edit : edits) {
        if (IsWritableProfileEdit(edit)) editor.Apply(edit);
    }
    return editor.Result();
}

bool WriteProfileString(std::string_view szSection, std::string_view szKey, std::string_view szValue,
                        const std::string& szPath) {
    return WriteProfileStrings(
        {CProfileEdit{std::string(szSection), std::string(szKey), std::string(szValue)}}, szPath);
}

bool WriteProfileStrings(const std::vector<CProfileEdit>& edits, const std::string& szLinkedPath) {
    NoteWriteErrno(0);
    const std::string szPath = FileBehindLinks(szLinkedPath);
    std::string content;
    // A file that is there but cannot be read (or is over the bound) must not be replaced by the
    // edits alone.
    std::uint64_t nSize = 0;
    const EReadResult read = ReadWholeFileWithin(szPath, kMaxConfigFileBytes, content, nSize);
    if (read == EReadResult::TooLarge || (read == EReadResult::Failed && FileIsPresent(szPath))) return false;
    bool bAllWritable = std::all_of(edits.begin(), edits.end(), IsWritableProfileEdit);
    if (std::none_of(edits.begin(), edits.end(), IsWritableProfileEdit)) return bAllWritable;
    return WriteFileAtomically(szPath, ApplyProfileEdits(content, edits)) && bAllWritable;
}
