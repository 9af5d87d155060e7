#include "cfg/ConfigWriterLayout.h"

#include <algorithm>
#include <cstdint>

#include "cfg/CfgFile.h"
#include "cfg/CfgLines.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kPreviewLine = "[preview]";

// Which position lines a control carries, by its type.
enum class EGeometry { None, WidthOnly, Rectangle };

EGeometry GeometryOfType(std::string_view szType) {
    if (szType.starts_with("hint")) return EGeometry::None;
    if (szType == "item") return EGeometry::WidthOnly;
    return EGeometry::Rectangle;
}

// Appends lines, each ended with CR LF, to the text being built.
class CTextBuilder {
  public:
    explicit CTextBuilder(std::string& szOut) : m_szOut(szOut) {}

    void Text(std::string_view text) { m_szOut += text; }
    void EndLine() { m_szOut += kLineEnd; }
    void Line(std::string_view text) {
        Text(text);
        EndLine();
    }
    void Pair(std::string_view key, std::string_view suffix, std::string_view value) {
        Text(key);
        Text(suffix);
        Text("=");
        Line(value);
    }
    void Number(std::string_view key, std::string_view suffix, std::int64_t iValue) {
        Pair(key, suffix, std::to_string(iValue));
    }

  private:
    std::string& m_szOut;
};

std::int64_t ClampBelowOne(std::int64_t iValue) {
    return iValue < 1 ? 0 : iValue;
}

void ComposeControl(CTextBuilder& out, const CControl& control, const std::string& szEnglish) {
    const std::string& name = control.m_szCaption;
    out.Pair(name, "", control.m_szType);
    out.Pair(name, "_cap0", szEnglish);
    out.Pair(name, "_cap1", control.m_szValue);
    // In 64 bits: the edges are saturated ints, and their difference must not overflow.
    const CRect& rc = control.m_rcRect;
    const std::int64_t iWidth = static_cast<std::int64_t>(rc.right) - rc.left;
    const std::int64_t iHeight = static_cast<std::int64_t>(rc.bottom) - rc.top;
    switch (GeometryOfType(control.m_szType)) {
        case EGeometry::None:
            break;
        case EGeometry::WidthOnly:
            // An item's width is written as held, negative or not; only a rectangle is clamped.
            out.Number(name, "_w", iWidth);
            break;
        case EGeometry::Rectangle:
            out.Number(name, "_x", rc.left);
            out.Number(name, "_y", rc.top);
            out.Number(name, "_w", ClampBelowOne(iWidth));
            out.Number(name, "_h", ClampBelowOne(iHeight));
            break;
    }
    out.EndLine();
}

void ComposeMainSection(CTextBuilder& out, const CSection& section, const CSection& reference, bool bFirst) {
    // The first window's header is the "[preview]" line, already part of the header area.
    if (!bFirst) out.Text(section.m_szSectionName);
    out.EndLine();
    out.EndLine();
    // The count of the controls that follow, whatever the window declared before.
    const int n = std::clamp(section.m_iControlNum, 0, kMaxControlsPerSection);
    out.Number("controlnumber", "", n);
    out.EndLine();
    for (int j = 0; j < n; ++j) ComposeControl(out, section.SlotAt(j), reference.GetControlValue(j));
    out.Number("bmpnumber", "", static_cast<std::int64_t>(section.m_lstPictures.size()));
    for (const std::string& picture : section.m_lstPictures) out.Line(picture);
    out.EndLine();
}

bool ComposeMainFile(const CCfgFile& file, const CCfgFile& reference, std::string_view szOriginal,
                     std::string& szText) {
    std::string szOut;
    szOut.reserve(szOriginal.size() + szOriginal.size() / 4);  // the layout adds a few lines
    CTextBuilder out(szOut);
    CLineCursor cursor(szOriginal);
    std::string_view line;
    bool bPreviewSeen = false;
    while (!bPreviewSeen && cursor.Next(line)) {
        out.Line(line);
        bPreviewSeen = line == kPreviewLine;
    }
    if (!bPreviewSeen) return false;

    CSection section, referenceSection;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        file.CopySection(i, section);
        // A reference without this window gives empty English captions rather than stale ones.
        if (!reference.CopySection(i, referenceSection)) referenceSection.m_iControlNum = 0;
        ComposeMainSection(out, section, referenceSection, i == 0);
    }
    szText = std::move(szOut);
    return true;
}

void ComposeLanguageFile(const CCfgFile& file, std::string_view szOriginal, std::string& szText) {
    std::string szOut;
    CTextBuilder out(szOut);
    CLineCursor cursor(szOriginal);
    std::string_view line;
    // A file that starts with its "[preview]" line gets that line from its first window;
    // copying it as well would add an empty window in front.
    if (cursor.Next(line) && line != kPreviewLine) out.Line(line);

    CSection section;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        file.CopySection(i, section);
        out.Line(section.m_szSectionName);
        const int n = std::clamp(section.m_iControlNum, 0, kMaxControlsPerSection);
        for (int j = 0; j < n; ++j) out.Line(section.SlotAt(j).m_szValue);
    }
    szText = std::move(szOut);
}

}  // namespace

bool ComposeConfigText(const CCfgFile& file, const CCfgFile* pReference, std::string_view szOriginal,
                       std::string& szText) {
    if (!file.IsMainFile()) {
        ComposeLanguageFile(file, szOriginal, szText);
        return true;
    }
    return pReference && ComposeMainFile(file, *pReference, szOriginal, szText);
}
