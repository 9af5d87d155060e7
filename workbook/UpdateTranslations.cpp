#include "workbook/UpdateTranslations.h"

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/CellText.h"
#include "workbook/LookupMatching.h"
#include "workbook/SheetLayout.h"

namespace {

// A target row and how to find its source row.
struct CTargetRow {
    std::string szLookupKey;  // the cleaned joined text
    std::string szKey;        // the cleaned key
    std::string szSection;    // for a row matched by key: the section it stands in
    bool bByKey = false;
};

std::vector<CTargetRow> ReadTargetRows(const CWorksheet& sheet, const CSheetLayout& layout) {
    std::vector<CTargetRow> rows;
    std::string szSection;
    for (int r = 2; r <= layout.m_iRowNum; ++r) {
        CTargetRow row;
        const std::string szEnglish = CellTextGbk(sheet, r, layout.m_iEnglishCol);
        if (!szEnglish.empty() && szEnglish.front() == '[' && szEnglish.back() == ']') szSection = szEnglish;
        std::string szJoined = CellTextGbk(sheet, r, layout.m_iChineseCol) + szEnglish;
        szJoined.erase(0, szJoined.find_first_not_of(" \t\r\n\v\f"));
        if (IsAmbiguousValue(szJoined) || szEnglish.size() == 1) {
            row.bByKey = true;
            row.szSection = szSection;
        }
        row.szLookupKey = CleanLookupText(szJoined);
        if (layout.m_iKeyCol > 0) row.szKey = CleanLookupText(CellTextGbk(sheet, r, layout.m_iKeyCol));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The columns to update: the chosen language's, or every language column but Chinese and English.
std::vector<int> TargetColumns(const CWorksheet& sheet, const CSheetLayout& layout, int iLanguage) {
    std::vector<int> lstColumns;
    const std::vector<CLanguageColumn> lstLanguages = LanguageColumnsOf(sheet);
    for (int n = 0; n < static_cast<int>(lstLanguages.size()); ++n) {
        const int c = lstLanguages[n].iColumn;
        const bool bOther = c != layout.m_iChineseCol && c != layout.m_iEnglishCol;
        if (iLanguage == kAllLanguages ? bOther : n == iLanguage) lstColumns.push_back(c);
    }
    return lstColumns;
}

}  // namespace

CWorkbookOutcome UpdateTranslations(const CUpdateRequest& request, CProgressState& progress) {
    CWorkbookOutcome outcome;
    CWorksheet* pTarget = request.pTarget->GetWorksheet(request.iSheetIndex);
    if (!pTarget) return outcome.End(EWorkbookStatus::Stopped, GbkText("目标文件中没有设置的默认工作表"));
    const CSheetLayout target = ReadSheetLayout(*pTarget);
    if (target.m_iChineseCol < 1 || target.m_iEnglishCol < 1)
        return outcome.End(EWorkbookStatus::Stopped, GbkText("目标文件中未找到中文或英文，请检查目标文件!"));
    const std::vector<CTargetRow> rows = ReadTargetRows(*pTarget, target);
    progress.SetPercentage(10);

    CWorkbook sourceBook;
    if (CExcelResult opened = sourceBook.Open(request.szSourcePath); !opened)
        return outcome.End(EWorkbookStatus::Failed,
                           GbkText("无法打开源EXCEL文件:") + Utf8ToGbk(opened.szMessage));
    outcome.NoteWarnings(sourceBook, request.szSourcePath);
    const CWorksheet* pSource = sourceBook.GetWorksheet(request.iSheetIndex);
    if (!pSource) return outcome.End(EWorkbookStatus::Stopped, GbkText("源文件中没有设置的默认工作表"));
    const CSheetLayout source = ReadSheetLayout(*pSource);
    if (source.m_iChineseCol < 1 || source.m_iEnglishCol < 1)
        return outcome.End(EWorkbookStatus::Stopped, GbkText("源文件中未找到中文或英文，请检查源文件!"));
    const std::vector<CBracketRow> sections = ReadBracketRows(*pSource, source);
    if (progress.IsCancelRequested()) return outcome.End(EWorkbookStatus::Cancelled);

    // The source row of each target row, whichever column is updated. A row to match by key
    // without a key on both sides keeps its text match and is to be verified by hand.
    const CLookupColumn joined = ReadJoinedColumn(*pSource, source);
    const bool bByKey = source.m_iKeyCol > 0 && target.m_iKeyCol > 0;
    const CLookupColumn keys = bByKey ? ReadKeyColumn(*pSource, source, true) : CLookupColumn();
    const bool bCanLookUp = source.m_iRowNum > 2;
    std::vector<int> lstSourceRows(rows.size(), 0);
    for (std::size_t i = 0; bCanLookUp && i < rows.size(); ++i) {
        const CTargetRow& row = rows[i];
        lstSourceRows[i] = joined.Find(row.szLookupKey);
        if (!row.bByKey) continue;
        const int iSectionRow = bByKey ? FindBracketRow(sections, row.szSection) : 0;
        if (iSectionRow == 0)
            outcome.lstVerifyRows.push_back(static_cast<int>(i) + 2);
        else if (iSectionRow < source.m_iRowNum && !row.szKey.empty())
            lstSourceRows[i] = keys.Find(row.szKey, iSectionRow);
    }
    progress.SetPercentage(25);

    const std::vector<int> lstColumns = TargetColumns(*pTarget, target, request.iLanguage);
    int iUpdated = 0;
    for (std::size_t k = 0; k < lstColumns.size(); ++k) {
        if (progress.IsCancelRequested()) return outcome.End(EWorkbookStatus::Cancelled);
        progress.SetPercentage(25 + static_cast<int>(65 * (k + 1) / (lstColumns.size() + 1)));
        const int c = lstColumns[k];
        const int iSourceCol = FindLanguageColumn(*pSource, LanguageName(CellTextGbk(*pTarget, 1, c)));
        if (iSourceCol < 0) {
            if (request.iLanguage != kAllLanguages)
                return outcome.End(EWorkbookStatus::Stopped,
                                   GbkText("源文件中未找到选择的语言，请检查源文件!"));
            continue;  // every language: one the source lacks is left as it is
        }
        ++iUpdated;
        // A row that matches nothing, or whose match holds an error value, keeps its text.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (lstSourceRows[i] == 0) continue;
            const CCellValue value = LookupResult(*pSource, lstSourceRows[i], iSourceCol);
            if (value.eKind != ECellKind::Error) pTarget->SetValue(static_cast<int>(i) + 2, c, value);
        }
    }
    if (progress.IsCancelRequested()) return outcome.End(EWorkbookStatus::Cancelled);
    progress.SetPercentage(95);
    if (iUpdated > 0) {
        if (CExcelResult saved = request.pTarget->Save(); !saved)
            return outcome.End(EWorkbookStatus::Failed,
                               GbkText("无法保存目标EXCEL文件:") + Utf8ToGbk(saved.szMessage));
    }
    progress.SetPercentage(100);
    return outcome;
}
