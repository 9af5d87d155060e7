#include "checks/ValueChecks.h"

#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "checks/Finding.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"

std::string FormatSignature(std::string_view text) {
    // Byte by byte: "%" is never a trail byte of GBK or of the other code pages of the
    // language files, so a "%" found here is always a real one, whatever the file's code page.
    std::string szSignature;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        szSignature += '%';
        if (i + 1 < text.size()) szSignature += text[++i];
    }
    return szSignature;
}

namespace {

// Walks every control j of every window i of the file under check together with control j
// of window i of the reference. A partner that the reference lacks (no window i, or no
// control j in it) reads as an empty value and caption, and its line as -1.
template <typename Visit>
void ForEachPairedControl(const CCheckContext& context, Visit visit) {
    const CCfgFile& file = context.File();
    const CCfgFile& reference = context.Reference();
    CSection section;
    CSection referenceSection;
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        file.CopySection(i, section);
        // A failed copy leaves the scratch as it was: empty it, or the previous window would pair.
        if (!reference.CopySection(i, referenceSection)) referenceSection.m_iControlNum = 0;
        for (int j = 0; j < section.m_iControlNum && j < kMaxControlsPerSection; ++j)
            visit(section, referenceSection, j);
    }
}

}  // namespace

int CheckStringFormat(CCheckContext& context) {
    if (!context.IsOk()) return -1;
    const bool bMainFile = context.File().IsMainFile();
    // A language file's finding names the reference file, so the translator knows where the
    // line number points.
    const std::string szReferenceLinePrefix =
        "\n" + Utf8ToGbk(context.Reference().GetFileName()) + GbkText("文件中行号:");
    bool bFound = false;
    ForEachPairedControl(context, [&](const CSection& section, const CSection& referenceSection, int j) {
        const std::string szSignature = FormatSignature(section.GetControlValue(j));
        const std::string szReferenceSignature = FormatSignature(referenceSection.GetControlValue(j));
        if (szSignature == szReferenceSignature) return;
        // In a main file the Chinese caption stands two lines below the declaration.
        const int iLine = bMainFile ? section.GetControlLine(j) + 2 : section.GetControlLine(j);
        std::string szDetail =
            bMainFile ? FormatDetail("\n当前字符串格式为:%s\n参考字符串格式为:%s", szSignature.c_str(),
                                     szReferenceSignature.c_str())
                      : FormatDetail("%s%d\n当前字符串格式为:%s\n参考字符串格式为:%s",
                                     szReferenceLinePrefix.c_str(), referenceSection.GetControlLine(j) + 1,
                                     szSignature.c_str(), szReferenceSignature.c_str());
        context.AddResult(MakeFinding(context, kErrorStringFormat, kItemStringFormat, iLine,
                                      section.m_szSectionName, std::move(szDetail)));
        bFound = true;
    });
    return bFound ? -1 : 0;
}

int CheckMissingTranslation(CCheckContext& context) {
    if (!context.IsOk()) return -1;
    const bool bMainFile = context.File().IsMainFile();
    bool bFound = false;
    ForEachPairedControl(context, [&](const CSection& section, const CSection& referenceSection, int j) {
        const std::string& szReferenceValue = referenceSection.GetControlValue(j);
        if (!section.GetControlValue(j).empty() || szReferenceValue.empty()) return;
        const std::string& szCaption = referenceSection.GetControlCaption(j);
        const int iLine = bMainFile ? section.GetControlLine(j) + 2 : section.GetControlLine(j);
        std::string szDetail =
            bMainFile ? FormatDetail("\n控件Caption为:%s\n参考控件Value为:%s", szCaption.c_str(),
                                     szReferenceValue.c_str())
                      : FormatDetail("\n在参考文件中行号:%d\n控件Caption为:%s\n参考控件Value为:%s",
                                     referenceSection.GetControlLine(j) + 1, szCaption.c_str(),
                                     szReferenceValue.c_str());
        context.AddResult(MakeFinding(context, kErrorMissingTranslation, kItemMissingTranslation, iLine,
                                      section.m_szSectionName, std::move(szDetail)));
        bFound = true;
    });
    return bFound ? -1 : 0;
}
