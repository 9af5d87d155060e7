#include "checks/ControlTypeCheck.h"

#include <string_view>

#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "checks/Finding.h"
#include "platform/ProgramText.h"

namespace {

// What a control's type says about the position lines it must carry.
enum class ETypeClass { kHint, kItem, kOther };

ETypeClass ClassifyType(std::string_view szType) {
    if (szType.starts_with("hint")) return ETypeClass::kHint;  // "hint", "hint_i", "hint_e", ...
    if (szType == "item") return ETypeClass::kItem;            // exactly, "Item" is any other type
    return ETypeClass::kOther;
}

bool HasRect(const CControl& control) {
    return control.m_bHasRect != 0;
}
bool HasNoRect(const CControl& control) {
    return control.m_bHasRect == 0;
}
bool HasNoWidth(const CControl& control) {
    return control.m_rcRect.Width() == 0;
}

// The position rules of each class; the first rule of the control's class that holds gives
// its one warning.
struct CPositionRule {
    ETypeClass typeClass;
    bool (*pBreaks)(const CControl&);
    int iCode;
    const char* szDetail;  // UTF-8
};

const CPositionRule kPositionRules[] = {
    {ETypeClass::kHint, HasRect, kErrorPosition, "hint类型控件，定义了位置信息"},
    {ETypeClass::kItem, HasRect, kErrorPosition, "Item类型控件，只需要w值即可"},
    {ETypeClass::kItem, HasNoWidth, kErrorPosition, "Item类型控件，未定义w值"},
    {ETypeClass::kOther, HasNoRect, kErrorIncompleteRect, "非hint类型控件，位置信息定义不全"},
};

}  // namespace

int CheckControlType(CCheckContext& context) {
    if (!context.IsOk()) return -1;
    const CCfgFile& file = context.File();
    bool bFound = false;
    auto record = [&](const CControl& control, int iCode, const char* szDetail, int bWarning) {
        context.AddResult(MakeFinding(context, iCode, kItemControlType, control.m_iCtrlLineNum,
                                      control.m_szSection, GbkText(szDetail), bWarning));
        bFound = true;
    };

    CSection section;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        file.CopySection(i, section);
        for (int j = 0; j < section.m_iControlNum && j < kMaxControlsPerSection; ++j) {
            const CControl& control = section.SlotAt(j);
            // An empty type is an error of its own; its position is still judged (as any other type).
            if (control.m_szType.empty()) record(control, kErrorEmptyType, "控件类型为空", 0);
            const ETypeClass typeClass = ClassifyType(control.m_szType);
            for (const CPositionRule& rule : kPositionRules) {
                if (rule.typeClass != typeClass || !rule.pBreaks(control)) continue;
                record(control, rule.iCode, rule.szDetail, 1);
                break;
            }
        }
    }
    return bFound ? -1 : 0;
}
