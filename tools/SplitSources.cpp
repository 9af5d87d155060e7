/*
 * Gives one side of a split merged file the parts that belong to its own output. RestoreFromSource
 * swaps the text before the "[preview]" line for the source file's, then compares both files as
 * loaded and applies the position values that differ as profile edits. SetScreenValues is the
 * smaller alternative that needs no source and edits three values in the header area. HeaderSideOf
 * and IsUsableSplitSource look at a file on disk and change nothing.
 */
#include "tools/SplitSources.h"

#include <map>

#include "cfg/CfgFile.h"
#include "cfg/CfgFileRead.h"
#include "cfg/CfgLines.h"
#include "cfg/CfgText.h"
#include "platform/Path.h"
#include "platform/Profile.h"

namespace {

struct CScreenValues {
    EGeometrySide side;
    const char* szWidth;
    const char* szHeight;
    const char* szOutput;
};

// Indexed by EGeometrySide.
constexpr CScreenValues kScreenValues[2] = {
    {kSideCvbs, "720", "576", "CVBS"},
    {kSideVga, "1024", "768", "VGA"},
};

constexpr const char* kScreenSection = "screeninfo";

struct CGeometryValue {
    const char* szSuffix;
    int (*value)(const CRect& rect);
};

// Pairs each key suffix with the reading of the rectangle it stands for, so that one loop can
// compare and write all four. Width and height are derived from the edges, not stored.
constexpr CGeometryValue kGeometryValues[] = {
    {"_x", [](const CRect& r) { return r.left; }},
    {"_y", [](const CRect& r) { return r.top; }},
    {"_w", [](const CRect& r) { return r.Width(); }},
    {"_h", [](const CRect& r) { return r.Height(); }},
};

// The first slot with exactly this caption, or null. The pointer leads into the section passed in,
// so it is good only while that section lives and is not refilled.
const CControl* FindControlNamed(const CSection& section, const std::string& szName) {
    for (int j = 0; j < section.m_iControlNum; ++j)
        if (section.SlotAt(j).m_szCaption == szName) return &section.SlotAt(j);
    return nullptr;
}

// Profile edits that give the merged file's controls the source's single position values.
std::vector<CProfileEdit> SingleGeometryEdits(const CCfgFile& merged, const CCfgFile& source) {
    std::map<std::string, int> sourceWindows;  // the first window of each name, as the profile finds it
    // Runs backwards so that the lowest index is stored last and wins when a window name occurs
    // twice.
    for (int i = source.GetSectionCount() - 1; i >= 0; --i) {
        CSection section;
        source.CopySection(i, section);
        sourceWindows[section.m_szSectionName] = i;
    }
    std::vector<CProfileEdit> edits;
    for (int i = 0; i < merged.GetSectionCount(); ++i) {
        CSection mine, theirs;
        merged.CopySection(i, mine);
        auto found = sourceWindows.find(mine.m_szSectionName);
        // A name shorter than two characters has no brackets to strip, and size() - 2 below would
        // wrap around.
        if (found == sourceWindows.end() || mine.m_szSectionName.size() < 2) continue;
        source.CopySection(found->second, theirs);
        // "[main]" becomes "main": substr(1, 4) of six characters.
        const std::string szSection = mine.m_szSectionName.substr(1, mine.m_szSectionName.size() - 2);
        for (int j = 0; j < mine.m_iControlNum; ++j) {
            const CControl& control = mine.SlotAt(j);
            if (!control.m_bHasRect) continue;
            const CControl* other = FindControlNamed(theirs, control.m_szCaption);
            if (!other || !other->m_bHasRect) continue;
            for (const CGeometryValue& key : kGeometryValues) {
                // Keys the merge writes as a pair already carry a value for each output; only the
                // single ones need the source's.
                if (IsPairedGeometryKey(control.m_szType, key.szSuffix)) continue;
                const int iWanted = key.value(other->m_rcRect);
                if (iWanted != key.value(control.m_rcRect))
                    edits.push_back({szSection, control.m_szCaption + key.szSuffix, std::to_string(iWanted)});
            }
        }
    }
    return edits;
}

}  // namespace

EGeometrySide HeaderSideOf(const std::string& szPath) {
    const std::string szOutput = ReadProfileString(kScreenSection, "output", "", szPath);
    for (const CScreenValues& values : kScreenValues)
        if (EqualsIgnoreCase(szOutput, values.szOutput)) return values.side;
    // A missing width reads as 0 and so ends up as VGA.
    return ReadProfileInt(kScreenSection, "width", 0, szPath) == 720 ? kSideCvbs : kSideVga;
}

bool IsUsableSplitSource(const std::string& szPath) {
    std::string content;
    return ReadConfigFileContent(szPath, content) && PreviewLineOffset(content) != std::string::npos;
}

bool RestoreFromSource(std::string& szText, const std::string& szMergedPath,
                       const std::string& szSourcePath) {
    std::string source;
    if (!ReadConfigFileContent(szSourcePath, source)) return false;
    const std::size_t nSourceHeader = PreviewLineOffset(source);
    const std::size_t nTextHeader = PreviewLineOffset(szText);
    if (nSourceHeader == std::string::npos || nTextHeader == std::string::npos) return false;
    // Work goes on in a copy from here; szText is assigned only after the last point that returns
    // false.
    std::string restored = source.substr(0, nSourceHeader);
    // Appends from nTextHeader to the end, so the "[preview]" line itself comes from szText, not
    // from the source.
    restored.append(szText, nTextHeader);
    // The edits come from the merged file on disk, not from szText, so that file must still hold
    // what szText was split from.
    const std::vector<CProfileEdit> edits =
        SingleGeometryEdits(CCfgFile(szMergedPath, kCaptionEnglish), CCfgFile(szSourcePath, kCaptionEnglish));
    szText = edits.empty() ? std::move(restored) : ApplyProfileEdits(restored, edits);
    return true;
}

void SetScreenValues(std::string& szText, EGeometrySide side) {
    const std::size_t nHeader = PreviewLineOffset(szText);
    if (nHeader == std::string::npos) return;  // no header area to set values in
    const CScreenValues& values = kScreenValues[side];
    // Only the header part is handed over, so a section of the same name further down cannot be
    // touched. The result may differ in length, which replace allows for.
    const std::string header = ApplyProfileEdits(std::string_view(szText).substr(0, nHeader),
                                                 {{kScreenSection, "width", values.szWidth},
                                                  {kScreenSection, "height", values.szHeight},
                                                  {kScreenSection, "output", values.szOutput}});
    szText.replace(0, nHeader, header);
}
