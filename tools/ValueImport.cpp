#include "tools/ValueImport.h"

#include "cfg/CfgFile.h"
#include "cfg/CfgText.h"

namespace {

// The section a window's values go to: its header without the brackets. A header with blanks
// around it is trimmed first, as the profile functions read section names.
std::string SectionNameOf(const std::string& szHeader) {
    std::string_view name = TrimView(szHeader);
    if (name.size() < 2) return {};
    return std::string(name.substr(1, name.size() - 2));
}

}  // namespace

const char* CaptionSuffixOf(ECaptionLanguage language) {
    return language == ECaptionLanguage::English ? "_cap0" : "_cap1";
}

CValueImportPlan PlanValueImport(const CCfgFile& importFile, const CCfgFile& fileUnderCheck,
                                 ECaptionLanguage language) {
    CValueImportPlan plan;
    const std::string szSuffix = CaptionSuffixOf(language);
    CSection imported, target;
    for (int i = 0; i < importFile.GetSectionCount(); ++i) {
        if (!importFile.CopySection(i, imported)) continue;
        const bool bHasTarget = fileUnderCheck.CopySection(i, target) == 1;
        const int iControls = bHasTarget ? target.m_iControlNum : 0;
        const std::string szSection = SectionNameOf(imported.m_szSectionName);
        for (int j = 0; j < imported.m_iControlNum; ++j) {
            if (j >= iControls) {
                ++plan.iSkipped;
                continue;
            }
            CProfileEdit edit{szSection, target.GetControlCaption(j) + szSuffix, imported.GetControlValue(j)};
            // A section or key that cannot stand on one line of the file is not written.
            if (!IsWritableProfileEdit(edit)) {
                ++plan.iSkipped;
                continue;
            }
            plan.lstEdits.push_back(std::move(edit));
        }
    }
    return plan;
}

bool ApplyValueImport(const CValueImportPlan& plan, const std::string& szTargetPath) {
    return WriteProfileStrings(plan.lstEdits, szTargetPath);
}
