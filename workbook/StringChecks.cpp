#include "workbook/StringChecks.h"

#include <algorithm>

#include "cfg/CfgText.h"
#include "checks/ValueChecks.h"
#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/CheckedText.h"
#include "workbook/LanguageTables.h"
#include "workbook/SheetLayout.h"
#include "workbook/UpdateTranslations.h"

namespace {

// The %-format signature of a text as it reads in GBK (the byte after each "%").
std::string SignatureOf(std::string_view szUtf8) {
    if (szUtf8.find('%') == std::string_view::npos) return {};
    return FormatSignature(Utf8ToGbk(szUtf8));
}

bool HasControlCharacter(std::string_view szText) {
    return std::any_of(szText.begin(), szText.end(), [](char c) { return c >= 0x01 && c <= 0x1F; });
}

// Whether a text fits a code page; a text of ASCII alone is taken as fitting without a
// conversion where the code page holds every ASCII character.
class CCodePageFit {
  public:
    explicit CCodePageFit(int iCodePage) : m_iCodePage(iCodePage) {
        std::string szAscii;
        for (int c = 1; c < 0x80; ++c) szAscii += static_cast<char>(c);
        m_bHoldsAscii = IsRepresentable(iCodePage, std::string_view(szAscii));
    }
    bool Holds(std::string_view szUtf8) const {
        const bool bAscii = std::all_of(szUtf8.begin(), szUtf8.end(), [](char c) { return (c & 0x80) == 0; });
        return (bAscii && m_bHoldsAscii) || IsRepresentable(m_iCodePage, szUtf8);
    }

  private:
    int m_iCodePage;
    bool m_bHoldsAscii = false;
};

// The columns to check: the chosen language's, or every language but English and Simplified Chinese.
std::vector<CLanguageColumn> CheckedColumns(const CWorksheet& sheet, int iLanguage) {
    std::vector<CLanguageColumn> lstLanguages = LanguageColumnsOf(sheet);
    if (iLanguage != kAllLanguages) {
        if (iLanguage < 0 || iLanguage >= static_cast<int>(lstLanguages.size())) return {};
        return {lstLanguages[iLanguage]};
    }
    std::erase_if(lstLanguages, [](const CLanguageColumn& language) {
        return language.szName == GbkText("英文") || language.szName == GbkText("简体中文");
    });
    return lstLanguages;
}

}  // namespace

int FindStringCheckEnglishColumn(const CWorksheet& sheet) {
    const std::vector<std::string> lstHeader = ReadHeaderRow(sheet);
    for (int c = static_cast<int>(lstHeader.size()); c >= 1; --c)
        if (LanguageName(lstHeader[c - 1]) == GbkText("英文")) return c;
    return -1;
}

CWorkbookOutcome CheckWorkbookStrings(const CTranslationCheckRequest& request,
                                      CTranslationCheckResult& result, CProgressState& progress) {
    CWorkbookOutcome outcome;
    auto stop = [&](EWorkbookStatus status, const char* szMessageUtf8) {
        outcome.status = status;
        if (szMessageUtf8) outcome.szMessage = GbkText(szMessageUtf8);
        return outcome;
    };
    CWorksheet* pSheet = request.pBook->GetWorksheet(request.iSheetIndex);
    if (!pSheet) return stop(EWorkbookStatus::Stopped, "EXCEL文件中没有设置的默认工作表");
    const int iEnglishCol = FindStringCheckEnglishColumn(*pSheet);
    if (iEnglishCol < 0) return stop(EWorkbookStatus::Stopped, "EXCEL表中未找到英文列,故无法检查!");
    const std::vector<CLanguageColumn> lstColumns = CheckedColumns(*pSheet, request.iLanguage);
    if (lstColumns.empty() && request.iLanguage != kAllLanguages)
        return stop(EWorkbookStatus::Stopped, "未选择语言!");

    // The English texts and their signatures, read once.
    const int iLastRow = FindLastDataRow(*pSheet);
    const int iRows = std::max(iLastRow - 1, 0);
    std::vector<std::string> lstEnglish, lstEnglishSignature;
    for (int r = 2; r <= iLastRow; ++r) {
        lstEnglish.push_back(TrimmedCellText(*pSheet, r, iEnglishCol));
        lstEnglishSignature.push_back(SignatureOf(lstEnglish.back()));
    }

    CStyleChange mark;
    mark.iFillColour = request.iMarkColour;
    const long long iCells = static_cast<long long>(iRows) * static_cast<long long>(lstColumns.size());
    long long iChecked = 0;
    for (const CLanguageColumn& language : lstColumns) {
        const int c = language.iColumn;
        const CCodePageFit fit(CodePageOfLanguage(language.szName));
        const std::string& szName = language.szName;
        for (int r = 2; r <= iLastRow; ++r, ++iChecked) {
            if (progress.IsCancelRequested()) return stop(EWorkbookStatus::Cancelled, nullptr);
            progress.SetPercentage(static_cast<int>(100 * iChecked / iCells));
            const std::string& szEnglish = lstEnglish[r - 2];
            const std::string szText = pSheet->GetText(r, c);
            const std::string_view szTranslation = TrimView(szText);
            const std::size_t iFindingsBefore = result.FoundCount();
            if (!szEnglish.empty() && IsUntranslated(*pSheet, r, c, szTranslation)) {
                if (request.bMark) pSheet->SetValue(r, c, CCellValue::Error("#N/A"));
                result.AddFinding([&] {
                    return szName + GbkText("有未翻译的字符串:\n行号为:") + std::to_string(r) + "\n" +
                           GbkText("英文为:") + GbkForRow(szEnglish);
                });
            } else {
                if (!fit.Holds(szText))
                    result.AddFinding([&] {
                        return szName + GbkText("的翻译中包含非当前语言字符集的字符:\n行号为:") +
                               std::to_string(r) + "\n" + GbkText("翻译为:") + GbkForRow(szTranslation);
                    });
                if (const std::string szSignature = SignatureOf(szTranslation);
                    szSignature != lstEnglishSignature[r - 2])
                    result.AddFinding([&] {
                        return szName + GbkText("的翻译中%s%d的格式与英文中不一致,") + GbkText("\n行号:") +
                               std::to_string(r) + GbkText("\n当前格式为:") + szSignature +
                               GbkText("\n英文格式为:") + lstEnglishSignature[r - 2];
                    });
                if (HasControlCharacter(szTranslation))
                    result.AddFinding(
                        [&] { return GbkText("\n行号:") + std::to_string(r) + GbkText("含有特殊字符"); });
            }
            if (request.bMark && result.FoundCount() > iFindingsBefore) {
                pSheet->ApplyStyle(CRangeRef::Cell(r, c), mark);
                result.bChanged = true;
            }
        }
    }
    progress.SetPercentage(100);
    return outcome;
}
