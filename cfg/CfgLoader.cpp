// Reading a configuration file into window sections: one pre-pass that finds the content end,
// the "[preview]" line and the number of window sections, then one pass over the window
// sections with the main-file or the language-file rules. The file is read whole and lines
// are classified on views into that buffer; only stored fields allocate.

#include <cstdio>
#include <new>

#include "cfg/CfgFile.h"
#include "cfg/CfgFileKind.h"
#include "cfg/CfgFileRead.h"
#include "cfg/CfgLines.h"
#include "cfg/CfgMessages.h"
#include "cfg/CfgText.h"
#include "platform/InputLimits.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"

namespace {

// Sums of numbers read from a file (an edge = origin + size, the declared totals) in 32-bit
// arithmetic: absurd numbers wrap around instead of overflowing, which is undefined behaviour.
int AddWrapping(int iOrigin, int iSize) {
    return static_cast<int>(static_cast<unsigned>(iOrigin) + static_cast<unsigned>(iSize));
}

struct CWindowArea {
    int iLineCount = 0;    // N
    int iPreviewLine = 0;  // P, 0 when there is none
    std::size_t nPreviewOffset = 0;
    std::size_t nEndOffset = 0;  // just after line N
    int iSectionCount = 0;       // header lines from P through N
    int iLongLine = 0;           // the first line over kMaxConfigLineBytes, 0 when none
    std::size_t nLongLength = 0;
};

CWindowArea FindWindowArea(std::string_view content) {
    CWindowArea area;
    CLineCursor cursor(content);
    std::string_view line;
    std::size_t nLineStart = 0;
    int iEmptyRun = 0;
    while (cursor.Next(line)) {
        const std::size_t nThisStart = nLineStart;
        nLineStart = cursor.Offset();
        if (line.size() > kMaxConfigLineBytes && area.iLongLine == 0) {
            area.iLongLine = cursor.LineNumber();
            area.nLongLength = line.size();
        }
        if (line.empty()) {
            if (++iEmptyRun >= kContentEndEmptyRun) break;
            continue;
        }
        iEmptyRun = 0;
        area.iLineCount = cursor.LineNumber();
        area.nEndOffset = cursor.Offset();
        if (area.iPreviewLine == 0) {
            if (line != "[preview]") continue;
            area.iPreviewLine = cursor.LineNumber();
            area.nPreviewOffset = nThisStart;
        }
        if (IsSectionHeaderText(TrimView(line))) ++area.iSectionCount;
    }
    return area;
}

// A line as read, split at its first "=" (no "=": empty key, the whole line as value).
struct CSplitLine {
    std::string_view key;
    std::string_view value;
};

enum class EMainLine { Blank, Comment, Header, CaptionLang, ControlNumber, Picture, Attribute, Declaration };

bool EndsWithPictureExtension(std::string_view text) {
    if (text.size() < 4 || text[text.size() - 4] != '.') return false;  // most values are no picture
    return text.ends_with(".png") || text.ends_with(".bmp") || text.ends_with(".jpg");
}

// One of "_cap0", "_cap1", "_x", "_y", "_w", "_h".
bool IsAttributeSuffix(std::string_view rest) {
    if (rest.size() == 2)
        return rest[0] == '_' && (rest[1] == 'x' || rest[1] == 'y' || rest[1] == 'w' || rest[1] == 'h');
    return rest.size() == 5 && rest.starts_with("_cap") && (rest[4] == '0' || rest[4] == '1');
}

bool IsAttributeKey(std::string_view key, std::string_view szControlName) {
    if (key.size() <= szControlName.size()) return false;
    // Almost always the name is written as declared; the letter-case-blind compare is the rare path.
    const std::string_view prefix = key.substr(0, szControlName.size());
    if (prefix != szControlName && !EqualsIgnoreCase(prefix, szControlName)) return false;
    return IsAttributeSuffix(key.substr(szControlName.size()));
}

}  // namespace

// The working state of one load (not kept afterwards).
class CCfgLoader {
  public:
    CCfgLoader(CCfgFile& file, std::string_view content) : m_file(file), m_content(content) {}

    bool Run();

  private:
    bool StartSection(std::string_view header, int iLine);
    void FinishSection();
    void FinishControl();
    CControl& NextControlSlot();
    void ReadMainLine(EMainLine lineClass, std::string_view line, const CSplitLine& split, int iLine);
    void ReadLanguageLine(std::string_view line, int iLine);
    EMainLine ClassifyMainLine(std::string_view line, CSplitLine& split) const;
    void ReadAttribute(const CSplitLine& split);

    CCfgFile& m_file;
    std::string_view m_content;
    int m_iExpectedSections = 0;
    CSection* m_pSection = nullptr;
    // The control being read: a slot of the section, or m_scratch for one beyond the 400th.
    CControl* m_pControl = nullptr;
    CControl m_scratch;
    std::string_view m_szControlName;
    CRect m_rect;
    bool m_bSeenX = false, m_bSeenY = false, m_bSeenW = false, m_bSeenH = false;
};

bool CCfgLoader::Run() {
    const CWindowArea area = FindWindowArea(m_content);
    m_file.m_iLineCount = area.iLineCount;
    if (area.iPreviewLine == 0) {
        ShowMessageBox(GbkText(kMsgIllegalConfigFile), "", EMessageIcon::Exclamation);
        return false;
    }
    // Every line is taken on views, so a long one costs no more than its bytes here; but findings
    // quote names and captions, one copy per finding.
    if (area.iLongLine > 0) {
        ShowMessageBox(
            LineTooLongText(m_file.m_szPath, area.iLongLine, area.nLongLength, kMaxConfigLineBytes), "",
            EMessageIcon::Stop);
        return false;
    }
    m_file.m_iFileKind =
        (m_file.m_iCaptionMode == kCaptionEnglish || IsMainConfigContent(m_file.m_szPath, m_content))
            ? kMainConfigFile
            : kLanguageFile;
    m_iExpectedSections = area.iSectionCount;
    m_file.m_pSections.reserve(area.iSectionCount);

    const bool bMain = m_file.m_iFileKind == kMainConfigFile;
    CLineCursor cursor(m_content.substr(0, area.nEndOffset), area.iPreviewLine, area.nPreviewOffset);
    std::string_view line;
    while (cursor.Next(line)) {
        const int iLine = cursor.LineNumber();
        if (bMain) {
            CSplitLine split;
            const EMainLine lineClass = ClassifyMainLine(line, split);
            if (lineClass != EMainLine::Header) {
                ReadMainLine(lineClass, line, split, iLine);
            } else if (!StartSection(line, iLine)) {
                return false;
            }
        } else if (!IsSectionHeaderText(TrimView(line))) {
            ReadLanguageLine(line, iLine);
        } else if (!StartSection(line, iLine)) {
            return false;
        }
    }
    FinishSection();
    return true;
}

bool CCfgLoader::StartSection(std::string_view header, int iLine) {
    FinishSection();
    // A header with a "#" note after it is a header for the window pass but not for the
    // count above; the sections follow the pass and the count only paces the progress.
    const int i = static_cast<int>(m_file.m_pSections.size());
    const int iPaced = i < m_iExpectedSections ? i : m_iExpectedSections - 1;
    if (iPaced > 0)
        Progress().AddShare(static_cast<int>(static_cast<long long>(iPaced) * 50 / m_iExpectedSections));
    if (Progress().IsCancelRequested()) return false;

    CSection& section = m_file.m_pSections.emplace_back();
    section.m_szSectionName = header;
    section.m_iIndex = i;
    section.m_iLineNum = iLine;
    section.m_iControlNum = 0;
    m_pSection = &section;
    return true;
}

void CCfgLoader::FinishSection() {
    if (!m_pSection) return;
    FinishControl();
    CSection& section = *m_pSection;
    section.m_iPictureNum = static_cast<int>(section.m_lstPictures.size());
    if (section.m_iControlOverflow > 0) {
        m_file.m_iControlOverflowTotal += section.m_iControlOverflow;
        char tail[128];
        std::snprintf(tail, sizeof tail, GbkText(kMsgControlOverflowTail).c_str(),
                      section.m_iControlOverflow);
        // Information, not a stop: the file is loaded and checked with the first 400 controls.
        ShowMessageBox(GbkText(kMsgControlOverflowHead) + section.m_szSectionName + tail, "",
                       EMessageIcon::Information);
    }
    m_pSection = nullptr;
    m_pControl = nullptr;
    m_szControlName = {};
}

void CCfgLoader::FinishControl() {
    if (!m_pControl) return;
    m_pControl->m_rcRect = m_rect;
    m_pControl->m_bHasRect = (m_bSeenX && m_bSeenY && m_bSeenW && m_bSeenH) ? 1 : 0;
    m_pControl = nullptr;
}

CControl& CCfgLoader::NextControlSlot() {
    CSection& section = *m_pSection;
    if (section.m_iControlNum >= kMaxControlsPerSection) {
        ++section.m_iControlOverflow;
        m_scratch = CControl();
        return m_scratch;
    }
    if (section.m_iControlNum == 0)
        section.ReserveSlots(section.m_iControlNumDefine > 0 ? section.m_iControlNumDefine : 32);
    CControl& control = section.AppendSlot();
    control.m_iIndex = section.m_iControlNum++;
    control.m_szSection = section.m_szSectionName;
    ++m_file.m_iControlTotal;
    return control;
}

EMainLine CCfgLoader::ClassifyMainLine(std::string_view line, CSplitLine& split) const {
    const std::size_t nHash = line.find('#');
    const std::string_view work = TrimView(nHash == std::string_view::npos ? line : line.substr(0, nHash));
    if (work.empty()) return EMainLine::Blank;
    if (IsCommentText(work)) return EMainLine::Comment;
    if (IsSectionHeaderText(work)) return EMainLine::Header;
    if (work[0] == 'c') {  // a cheap test first: most lines are attribute lines
        if (work.starts_with("caption_lang")) return EMainLine::CaptionLang;
        if (work.starts_with("controlnumber")) return EMainLine::ControlNumber;
    }
    // The first "=" of the working copy is the first "=" of the line as read, so the line is
    // split once and both views come from that split.
    const std::size_t nEqual = work.find('=');
    const std::string_view key =
        nEqual == std::string_view::npos ? std::string_view() : work.substr(0, nEqual);
    const std::string_view value = nEqual == std::string_view::npos ? work : work.substr(nEqual + 1);
    if (nEqual != std::string_view::npos) {
        const std::size_t nRawEqual = static_cast<std::size_t>(work.data() - line.data()) + nEqual;
        split = {line.substr(0, nRawEqual), line.substr(nRawEqual + 1)};
    } else {
        split = {std::string_view(), line};
    }
    const std::string_view trimmedKey = TrimView(key);
    if (EndsWithPictureExtension(TrimView(value)) || trimmedKey == "bmpnumber" ||
        (trimmedKey.size() >= 4 && EqualsIgnoreCase(trimmedKey.substr(trimmedKey.size() - 4), "_bmp")))
        return EMainLine::Picture;
    if (m_pControl && IsAttributeKey(key, m_szControlName)) return EMainLine::Attribute;
    return EMainLine::Declaration;
}

void CCfgLoader::ReadMainLine(EMainLine lineClass, std::string_view line, const CSplitLine& split,
                              int iLine) {
    CSection& section = *m_pSection;
    switch (lineClass) {
        case EMainLine::Blank:
        case EMainLine::Comment:
        case EMainLine::CaptionLang:
        case EMainLine::Header:  // handled by the caller
            return;
        case EMainLine::ControlNumber:
            if (section.m_iControlNumDefine == 0) {
                section.m_iControlNumDefine = ReadNumber(ValueOf(line));  // not split: classified early
                m_file.m_iControlNumDefineTotal =
                    AddWrapping(m_file.m_iControlNumDefineTotal, section.m_iControlNumDefine);
            }
            return;
        case EMainLine::Picture:
            if (TrimView(split.key) == "bmpnumber") {
                if (section.m_iPictureNumDefine == 0) {
                    section.m_iPictureNumDefine = ReadNumber(split.value);
                    m_file.m_iPictureNumDefineTotal =
                        AddWrapping(m_file.m_iPictureNumDefineTotal, section.m_iPictureNumDefine);
                }
            } else {
                section.m_lstPictures.emplace_back(line);
                ++m_file.m_iPictureTotal;
            }
            return;
        case EMainLine::Attribute:
            ReadAttribute(split);
            return;
        case EMainLine::Declaration: {
            FinishControl();
            CControl& control = NextControlSlot();
            control.m_iCtrlLineNum = iLine;
            control.m_szCaption = split.key;
            control.m_szType = split.value;
            m_pControl = &control;
            m_szControlName = split.key;
            m_rect = CRect();
            m_bSeenX = m_bSeenY = m_bSeenW = m_bSeenH = false;
            return;
        }
    }
}

void CCfgLoader::ReadAttribute(const CSplitLine& split) {
    const std::string_view key = split.key;
    // Storing compares the name with letter case, unlike classifying.
    if (!key.starts_with(m_szControlName)) return;
    const std::string_view rest = key.substr(m_szControlName.size());
    const std::string_view value = split.value;
    CControl& control = *m_pControl;
    const int iMode = m_file.m_iCaptionMode;
    if ((rest == "_cap0" && iMode == kCaptionEnglish) || (rest == "_cap1" && iMode == kCaptionChinese)) {
        if (control.m_szValue.empty()) control.m_szValue = value;
        return;
    }
    if (value.empty()) return;
    const int iNumber = ReadNumber(value);
    if (rest == "_x" && !m_bSeenX) {
        m_bSeenX = true;
        m_rect.left = iNumber;
    } else if (rest == "_y" && !m_bSeenY) {
        m_bSeenY = true;
        m_rect.top = iNumber;
    } else if (rest == "_w" && !m_bSeenW) {
        m_bSeenW = true;
        m_rect.right = AddWrapping(m_rect.left, iNumber);
        control.m_iValueLenght = iNumber;
    } else if (rest == "_h" && !m_bSeenH) {
        m_bSeenH = true;
        m_rect.bottom = AddWrapping(m_rect.top, iNumber);
    }
}

void CCfgLoader::ReadLanguageLine(std::string_view line, int iLine) {
    if (IsCommentText(TrimView(line))) return;
    CControl& control = NextControlSlot();
    control.m_iCtrlLineNum = iLine;
    control.m_szValue = line;
}

void CCfgFile::Load() {
    Unload();
    Progress().ClearCancel();
    std::string content;
    std::string szWhy;
    const EReadResult read = ReadConfigFile(m_szPath, content, szWhy);
    if (read == EReadResult::TooLarge) ShowMessageBox(szWhy, "", EMessageIcon::Stop);
    if (read != EReadResult::Ok) return;
    try {
        CCfgLoader loader(*this, content);
        if (!loader.Run()) {
            Unload();
            return;
        }
    } catch (const std::bad_alloc&) {
        Unload();
        ShowMessageBox(GbkText(kMsgOutOfMemory), "", EMessageIcon::Stop);
        return;
    }
    m_bLoaded = 1;
}
