#include "tools/ControlEditing.h"

#include <algorithm>

#include "cfg/CfgFile.h"
#include "cfg/CfgText.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"

namespace {

constexpr int kFirstRectTypeIndex = 3;  // "hint_q" onward keep the area given
constexpr int kFirstAreaTypeIndex = 4;  // "static" onward enable the area fields

struct CResultText {
    EControlEditResult result;
    const char* szAdd;  // UTF-8; "%s" stands for the control's name
    const char* szDelete;
    bool bKeepsDialogOpen;
};

const CResultText kResultTexts[] = {
    {EControlEditResult::Done, "增加成功!", "删除成功!", false},
    {EControlEditResult::EmptyName, "控件名称不能为空!", "", true},
    {EControlEditResult::NotSelected, "窗口、位置和类型，三个参数必须选择!", "请选择窗口和需要删除的控件!",
     true},
    {EControlEditResult::InvalidText,
     "控件名称不能含有“=”、“#”或换行，不能以“[”或注释符号开头，首尾不能有空白；Value值不能含有换行!", "",
     true},
    {EControlEditResult::NameUsed, "当前窗口下已存在名为%s的控件,请重新填写控件名称!", "", true},
    {EControlEditResult::WindowFull, "当前窗口已有400个控件，不能再增加控件!", "", true},
    {EControlEditResult::NoControl, "", "当前窗口下没有控件，无法删除!", true},
    {EControlEditResult::LanguageFile, "多语言配置文件的窗口随主配置文件，请在主配置文件中增加控件!",
     "多语言配置文件的窗口随主配置文件，请在主配置文件中删除控件!", false},
    {EControlEditResult::Failed, "增加控件失败!", "删除控件失败!", false},
};

const CResultText& TextOf(EControlEditResult result) {
    for (const CResultText& entry : kResultTexts)
        if (entry.result == result) return entry;
    return kResultTexts[std::size(kResultTexts) - 1];
}

CControlArea AreaOf(const CRect& rect) {
    return {rect.left, rect.top, rect.Width(), rect.Height()};
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The name becomes the key of the control's lines: it must read back as that control's
// declaration, not as another key, a section header, a comment or a blank-edged name.
bool IsWritableName(std::string_view name) {
    if (HasLineBreak(name) || name.find('=') != std::string_view::npos ||
        name.find('#') != std::string_view::npos)
        return false;
    if (TrimView(name) != name) return false;
    return name.front() != '[' && !IsCommentText(name);
}

bool IsHintType(std::string_view type) {
    return type.starts_with("hint");
}

// The window's controls in order, at most the section's slots.
std::vector<CControl> ControlsOf(const CSection& section) {
    const int n = std::clamp(section.m_iControlNum, 0, kMaxControlsPerSection);
    std::vector<CControl> controls(n);
    for (int j = 0; j < n; ++j) controls[j] = section.SlotAt(j);
    return controls;
}

// Stores the changed controls back into the section with both counts set to their number.
void StoreControls(CSection& section, std::vector<CControl>& controls) {
    for (std::size_t k = 0; k < controls.size(); ++k) {
        controls[k].m_iIndex = static_cast<int>(k);
        section.MutableSlotAt(static_cast<int>(k)) = controls[k];
    }
    section.m_iControlNum = section.m_iControlNumDefine = static_cast<int>(controls.size());
}

CControl MakeControl(const CNewControl& request, const std::string& szSection, const std::string& szValue) {
    CControl control;
    control.m_szCaption = request.szName;
    control.m_szValue = szValue;
    control.m_szSection = szSection;
    control.m_szType = kControlTypes[request.iType];
    if (request.iType >= kFirstRectTypeIndex) {
        const CControlArea& a = request.area;
        control.m_rcRect = {a.iX, a.iY, a.iX + a.iW, a.iY + a.iH};
    }
    // As the rewritten file will read back: every type but the hint class has a width line,
    // and all but "item" have the four position lines.
    if (!IsHintType(control.m_szType)) {
        control.m_iValueLenght = control.m_rcRect.Width();
        control.m_bHasRect = control.m_szType != "item";
    }
    return control;
}

// One window of both files while an edit changes its controls.
struct CWindowEdit {
    CSection fileWindow, referenceWindow;
    std::vector<CControl> lstFileControls, lstReferenceControls;
};

// The steps adding and deleting share: the window copied from both files, its controls changed
// by change, stored back with their counts and the window replaced in both files. Anything but
// Done from change leaves the files as they were.
template <typename Change>
EControlEditResult EditWindowControls(CCfgFile& file, CCfgFile& reference, int iWindow, Change change) {
    CWindowEdit edit;
    if (!file.CopySection(iWindow, edit.fileWindow) || !reference.CopySection(iWindow, edit.referenceWindow))
        return EControlEditResult::NotSelected;
    edit.lstFileControls = ControlsOf(edit.fileWindow);
    edit.lstReferenceControls = ControlsOf(edit.referenceWindow);
    if (const EControlEditResult result = change(edit); result != EControlEditResult::Done) return result;
    StoreControls(edit.referenceWindow, edit.lstReferenceControls);
    StoreControls(edit.fileWindow, edit.lstFileControls);
    if (!reference.ReplaceSection(iWindow, edit.referenceWindow) ||
        !file.ReplaceSection(iWindow, edit.fileWindow))
        return EControlEditResult::Failed;
    return EControlEditResult::Done;
}

}  // namespace

bool AreaFieldsEnabled(int iTypeIndex) {
    return iTypeIndex >= kFirstAreaTypeIndex;
}

std::vector<CWindowChoice> ListWindowChoices(const CCfgFile& file) {
    std::vector<CWindowChoice> windows;
    windows.reserve(file.GetSectionCount());
    CSection section;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        if (!file.CopySection(i, section)) continue;
        CWindowChoice& window = windows.emplace_back();
        window.szName = section.m_szSectionName;
        for (const CControl& control : ControlsOf(section)) {
            window.lstControls.push_back(control.m_szCaption);
            window.lstAreas.push_back(AreaOf(control.m_rcRect));
        }
    }
    return windows;
}

CControlArea ProposeArea(const CWindowChoice& window, int iPosition) {
    if (iPosition < 0 || iPosition >= static_cast<int>(window.lstAreas.size())) return {};
    return window.lstAreas[iPosition];
}

EControlEditResult AddControl(CCfgFile& file, CCfgFile& reference, const CNewControl& request) {
    if (!file.IsMainFile()) return EControlEditResult::LanguageFile;
    if (request.szName.empty()) return EControlEditResult::EmptyName;
    if (request.iType < 0 || request.iType >= kControlTypeCount) return EControlEditResult::NotSelected;
    return EditWindowControls(file, reference, request.iWindow, [&](CWindowEdit& edit) {
        const int n = static_cast<int>(edit.lstFileControls.size());
        // An empty window offers no position: its first control needs none.
        const bool bPositionChosen =
            n == 0 ? request.iPosition == -1 : request.iPosition >= 0 && request.iPosition < n;
        if (!bPositionChosen) return EControlEditResult::NotSelected;
        if (!IsWritableName(request.szName) || HasLineBreak(request.szEnglish) ||
            HasLineBreak(request.szChinese))
            return EControlEditResult::InvalidText;
        for (const CControl& control : edit.lstReferenceControls)
            if (control.m_szCaption == request.szName) return EControlEditResult::NameUsed;
        if (n >= kMaxControlsPerSection ||
            static_cast<int>(edit.lstReferenceControls.size()) >= kMaxControlsPerSection)
            return EControlEditResult::WindowFull;

        const int iAt = request.iPosition + 1;
        edit.lstReferenceControls.insert(
            edit.lstReferenceControls.begin() + std::min<int>(iAt, edit.lstReferenceControls.size()),
            MakeControl(request, edit.referenceWindow.m_szSectionName, request.szEnglish));
        edit.lstFileControls.insert(edit.lstFileControls.begin() + iAt,
                                    MakeControl(request, edit.fileWindow.m_szSectionName, request.szChinese));
        return EControlEditResult::Done;
    });
}

EControlEditResult DeleteControl(CCfgFile& file, CCfgFile& reference, const CControlChoice& choice) {
    if (!file.IsMainFile()) return EControlEditResult::LanguageFile;
    return EditWindowControls(file, reference, choice.iWindow, [&](CWindowEdit& edit) {
        if (edit.lstFileControls.empty()) return EControlEditResult::NoControl;
        if (choice.iControl < 0 || choice.iControl >= static_cast<int>(edit.lstFileControls.size()))
            return EControlEditResult::NotSelected;
        edit.lstFileControls.erase(edit.lstFileControls.begin() + choice.iControl);
        if (choice.iControl < static_cast<int>(edit.lstReferenceControls.size()))
            edit.lstReferenceControls.erase(edit.lstReferenceControls.begin() + choice.iControl);
        return EControlEditResult::Done;
    });
}

std::string ControlEditMessage(EControlEditResult result, bool bAdd, const std::string& szName) {
    const char* szText = bAdd ? TextOf(result).szAdd : TextOf(result).szDelete;
    const std::string_view text = szText;
    const std::size_t mark = text.find("%s");
    if (mark == std::string_view::npos) return GbkText(szText);
    return Utf8ToGbk(text.substr(0, mark)) + szName + Utf8ToGbk(text.substr(mark + 2));
}

bool KeepsDialogOpen(EControlEditResult result) {
    return TextOf(result).bKeepsDialogOpen;
}
