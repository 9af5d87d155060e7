#include "tools/MergedGeometry.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "cfg/CfgLines.h"
#include "cfg/CfgText.h"
#include "cfg/Section.h"
#include "platform/AsciiCase.h"

namespace {

constexpr std::string_view kGeometrySuffixes[4] = {"_x", "_y", "_w", "_h"};
constexpr int kSuffixX = 0, kSuffixY = 1, kSuffixW = 2, kSuffixH = 3;

int GeometrySuffixIndex(std::string_view rest) {
    for (int i = 0; i < 4; ++i)
        if (rest == kGeometrySuffixes[i]) return i;
    return -1;
}

// The position keys the merge writes for a control type: none for the hint class, "_w" for an
// "item", all four for every other type.
bool IsWrittenForType(std::string_view szType, int iSuffix) {
    if (szType.starts_with("hint")) return false;
    return szType != "item" || iSuffix == kSuffixW;
}

std::string_view TrimBlanks(std::string_view s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The section name of a header line as the profile functions read it; false for no header.
bool ProfileHeaderName(std::string_view line, std::string& szFolded) {
    const std::string_view text = TrimBlanks(line);
    if (text.empty() || text.front() != '[') return false;
    std::string_view rest = text.substr(1);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(rest[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < rest.size()) {
            ++i;
        } else if (rest[i] == ']') {
            rest = rest.substr(0, i);
            break;
        }
    }
    szFolded = LowerAsciiGbk(TrimBlanks(rest));
    return true;
}

// The key of a line as the profile functions read it; false for a line that holds no key.
bool ProfileKey(std::string_view line, std::string_view& key) {
    const std::string_view text = TrimBlanks(line);
    if (text.empty() || text.front() == '[' || text.front() == ';') return false;
    const std::size_t nEqual = line.find('=');
    if (nEqual == std::string_view::npos) return false;
    key = TrimBlanks(line.substr(0, nEqual));
    return true;
}

bool EndsWithPictureExtension(std::string_view text) {
    return text.ends_with(".png") || text.ends_with(".bmp") || text.ends_with(".jpg");
}

bool IsAttributeSuffix(std::string_view rest) {
    return GeometrySuffixIndex(rest) >= 0 || rest == "_cap0" || rest == "_cap1";
}

struct CScanControl {
    std::string_view szName;
    std::string_view szType;
    bool bKept = true;                    // one of the window's first 400 controls, the ones the merge writes
    int iLastLine = 0;                    // its declaration or its last attribute line
    int iAttached[4] = {-1, -1, -1, -1};  // the line the loader reads each position from
};

// A position line the merge appended, and who wrote it last.
struct CStray {
    int iLine = 0;
    std::string_view szControl;
    std::string_view szSection;
    int iSuffix = 0;
    int iValues[2] = {0, 0};
    int iMissing[2] = {0, 0};  // what each side reads without the line
    int iAfterLine = 0;
};

// Walks the window sections with the loader's line classes, recording for every control the
// lines its position is read from, and for every position key the line the profile functions
// find first. A window is resolved when it ends, so only one window's keys are held at a time.
class CGeometryScanner {
  public:
    explicit CGeometryScanner(std::string_view content) {
        const CContentExtent extent = MeasureContent(content);
        CLineCursor cursor(content.substr(0, extent.nEndOffset));
        std::string_view line;
        while (cursor.Next(line)) m_lines.push_back(line);
        m_attached.assign(m_lines.size(), 0);
    }

    CMergedGeometry Scan() {
        int iPreview = -1;
        for (int i = 0; i < static_cast<int>(m_lines.size()) && iPreview < 0; ++i) {
            if (m_lines[i] == "[preview]")
                iPreview = i;
            else
                NoteHeaderAreaSection(m_lines[i]);
        }
        if (iPreview < 0) return std::move(m_result);
        for (int i = iPreview; i < static_cast<int>(m_lines.size()); ++i) ReadLine(i);
        FinishSection(static_cast<int>(m_lines.size()));
        Finish();
        return std::move(m_result);
    }

  private:
    // Header-area sections come first for the profile functions: a window of the same name is
    // never the one they edit.
    void NoteHeaderAreaSection(std::string_view line) {
        std::string szName;
        if (ProfileHeaderName(line, szName)) m_firstSections.try_emplace(szName, CSectionRange{-1, -1});
    }

    void ReadLine(int i) {
        const std::string_view line = m_lines[i];
        const std::size_t nHash = line.find('#');
        const std::string_view work =
            TrimView(nHash == std::string_view::npos ? line : line.substr(0, nHash));
        if (!work.empty() && !IsCommentText(work) && IsSectionHeaderText(work)) {
            FinishSection(i);
            StartSection(i);
            return;
        }
        NoteProfileKey(i);
        if (work.empty() || IsCommentText(work) || !m_bInSection || work.starts_with("caption_lang") ||
            work.starts_with("controlnumber"))
            return;
        const std::size_t nEqual = work.find('=');
        const std::string_view key =
            nEqual == std::string_view::npos ? std::string_view() : work.substr(0, nEqual);
        const std::string_view value = nEqual == std::string_view::npos ? work : work.substr(nEqual + 1);
        std::string_view rawKey, rawValue = line;
        if (nEqual != std::string_view::npos) {
            const std::size_t nRawEqual = static_cast<std::size_t>(work.data() - line.data()) + nEqual;
            rawKey = line.substr(0, nRawEqual);
            rawValue = line.substr(nRawEqual + 1);
        }
        const std::string_view trimmedKey = TrimView(key);
        if (EndsWithPictureExtension(TrimView(value)) || trimmedKey == "bmpnumber" ||
            (trimmedKey.size() >= 4 && EqualsIgnoreCase(trimmedKey.substr(trimmedKey.size() - 4), "_bmp")))
            return;
        if (!m_controls.empty() && IsAttributeLine(key)) {
            CScanControl& control = m_controls.back();
            control.iLastLine = i;
            if (!rawKey.starts_with(control.szName)) return;  // stored only with the name's own case
            const int iSuffix = GeometrySuffixIndex(rawKey.substr(control.szName.size()));
            if (iSuffix >= 0 && !rawValue.empty() && control.iAttached[iSuffix] < 0) {
                control.iAttached[iSuffix] = i;
                m_attached[i] = 1;
            }
            return;
        }
        CScanControl& control = m_controls.emplace_back();
        control.szName = rawKey;
        control.szType = rawValue;
        control.bKept = m_controls.size() <= static_cast<std::size_t>(kMaxControlsPerSection);
        control.iLastLine = i;
    }

    bool IsAttributeLine(std::string_view key) const {
        const std::string_view name = m_controls.back().szName;
        return key.size() > name.size() && EqualsIgnoreCase(key.substr(0, name.size()), name) &&
               IsAttributeSuffix(key.substr(name.size()));
    }

    void StartSection(int i) {
        const std::string_view line = m_lines[i];
        m_bInSection = true;
        m_iSectionLine = i;
        m_controls.clear();
        m_keys.clear();
        const std::string_view inner =
            line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view();
        m_szMergeName = LowerAsciiGbk(TrimBlanks(inner));
        std::string szProfileName;
        ProfileHeaderName(line, szProfileName);
        // Only the first section of a name is ever read or edited by the profile functions.
        m_bFirstOfName = m_firstSections.try_emplace(szProfileName, CSectionRange{i, -1}).second;
        m_szProfileName = std::move(szProfileName);
    }

    // The first line of each position key in the current window, when the profile functions
    // would edit this window.
    void NoteProfileKey(int i) {
        if (!m_bInSection || !m_bFirstOfName) return;
        std::string_view key;
        if (!IsPositionKey(m_lines[i], key)) return;
        m_keys.try_emplace(LowerAsciiGbk(key), i);
    }

    static bool IsPositionKey(std::string_view line, std::string_view& key) {
        if (!ProfileKey(line, key) || key.size() < 2 || key[key.size() - 2] != '_') return false;
        const char c = static_cast<char>(key.back() | 0x20);
        return c == 'x' || c == 'y' || c == 'w' || c == 'h';
    }

    // The keys of an earlier window of the name the merge wrote to (windows sharing a name).
    const std::unordered_map<std::string, int>* KeysOf(const std::string& szName) {
        if (m_bFirstOfName && szName == m_szProfileName) return &m_keys;
        auto it = m_firstSections.find(szName);
        if (it == m_firstSections.end() || it->second.iHeader < 0 || it->second.iEnd < 0) return nullptr;
        if (m_szOtherName != szName) {
            m_szOtherName = szName;
            m_otherKeys.clear();
            std::string_view key;
            for (int i = it->second.iHeader + 1; i < it->second.iEnd; ++i)
                if (IsPositionKey(m_lines[i], key)) m_otherKeys.try_emplace(LowerAsciiGbk(key), i);
        }
        return &m_otherKeys;
    }

    void FinishSection(int iEnd) {
        if (!m_bInSection) return;
        if (m_bFirstOfName) m_firstSections[m_szProfileName].iEnd = iEnd;
        const std::unordered_map<std::string, int>* pKeys = KeysOf(m_szMergeName);
        if (pKeys) {
            for (const CScanControl& control : m_controls)
                if (control.bKept) ResolveControl(control, *pKeys);
        }
        m_bInSection = false;
    }

    void ResolveControl(const CScanControl& control, const std::unordered_map<std::string, int>& keys) {
        // Left and top per side, as the split files read them.
        int iEdges[2][2] = {{0, 0}, {0, 0}};
        for (int s : {kSuffixX, kSuffixY})
            if (control.iAttached[s] >= 0)
                iEdges[s][0] = iEdges[s][1] = ReadNumber(ValueOf(m_lines[control.iAttached[s]]));
        for (int s = 0; s < 4; ++s) {
            if (!IsWrittenForType(control.szType, s)) continue;
            auto found = keys.find(
                LowerAsciiGbk(TrimBlanks(std::string(control.szName) + std::string(kGeometrySuffixes[s]))));
            if (found == keys.end()) continue;
            int iValues[2];
            if (!ParseGeometryPair(ValueOf(m_lines[found->second]), iValues[0], iValues[1])) continue;
            m_result.bHasPairs = true;
            if (control.iAttached[s] >= 0) {
                CGeometryRewrite& rewrite = m_result.lstRewrites.emplace_back();
                rewrite.iLine = control.iAttached[s];
                for (int side = 0; side < 2; ++side) {
                    rewrite.szValues[side] = std::to_string(iValues[side]);
                    if (s == kSuffixX || s == kSuffixY) iEdges[s][side] = iValues[side];
                }
            } else if (!m_attached[found->second]) {
                // The merge appended it; the last control that wrote the key owns it.
                CStray& stray = m_strays[found->second];
                stray = CStray{
                    found->second, control.szName, m_lines[m_iSectionLine], s, {iValues[0], iValues[1]}};
                for (int side = 0; side < 2; ++side) {
                    // Without the line a side reads 0 for "_x" and "_y", and a width or height
                    // that ends at 0: minus its left or top edge.
                    if (s == kSuffixW) stray.iMissing[side] = -iEdges[kSuffixX][side];
                    if (s == kSuffixH) stray.iMissing[side] = -iEdges[kSuffixY][side];
                }
                stray.iAfterLine = control.iLastLine;
            }
        }
    }

    void Finish() {
        std::sort(m_result.lstRewrites.begin(), m_result.lstRewrites.end(),
                  [](const CGeometryRewrite& a, const CGeometryRewrite& b) { return a.iLine < b.iLine; });
        for (const auto& [iLine, stray] : m_strays) {
            CStrayGeometryLine& out = m_result.lstStray.emplace_back();
            out.iLine = iLine;
            out.szKey = std::string(KeyOf(m_lines[iLine]));
            out.szControl = std::string(stray.szControl);
            out.szSection = std::string(stray.szSection);
            bool bAsIfMissing = true;
            for (int side = 0; side < 2; ++side) {
                out.szValues[side] = std::to_string(stray.iValues[side]);
                if (stray.iValues[side] != stray.iMissing[side]) bAsIfMissing = false;
            }
            out.bMoved = !bAsIfMissing;
            out.iAfterLine = stray.iAfterLine;
        }
        std::sort(m_result.lstStray.begin(), m_result.lstStray.end(),
                  [](const CStrayGeometryLine& a, const CStrayGeometryLine& b) { return a.iLine < b.iLine; });
    }

    struct CSectionRange {
        int iHeader;  // -1 for a section of the header area
        int iEnd;
    };

    std::vector<std::string_view> m_lines;
    std::vector<char> m_attached;  // per line: a control's position is read from it
    CMergedGeometry m_result;
    // The current window.
    bool m_bInSection = false;
    int m_iSectionLine = 0;
    std::string m_szMergeName;
    std::string m_szProfileName;
    bool m_bFirstOfName = false;
    std::vector<CScanControl> m_controls;
    std::unordered_map<std::string, int> m_keys;  // folded position key -> its first line
    // Every section name met so far, and where the windows among them lie.
    std::unordered_map<std::string, CSectionRange> m_firstSections;
    std::string m_szOtherName;
    std::unordered_map<std::string, int> m_otherKeys;
    std::unordered_map<int, CStray> m_strays;  // by line
};

bool ParseInt(std::string_view text, int& iValue) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, iValue);
    return error == std::errc() && ptr == end;
}

}  // namespace

bool IsPairedGeometryKey(std::string_view szType, std::string_view szSuffix) {
    const int iSuffix = GeometrySuffixIndex(szSuffix);
    return iSuffix >= 0 && IsWrittenForType(szType, iSuffix);
}

bool ParseGeometryPair(std::string_view text, int& iFirst, int& iSecond) {
    const std::size_t nComma = text.find(',');
    if (nComma == std::string_view::npos) return false;
    const std::string_view first = text.substr(0, nComma), second = text.substr(nComma + 1);
    // from_chars takes a leading "-" but no "+" or blank, which is the "%d" form.
    return ParseInt(first, iFirst) && ParseInt(second, iSecond);
}

CMergedGeometry ScanMergedGeometry(std::string_view content) {
    return CGeometryScanner(content).Scan();
}
