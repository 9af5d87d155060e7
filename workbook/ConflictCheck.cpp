#include "workbook/ConflictCheck.h"

#include <algorithm>

#include "excel/Workbook.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/CheckedText.h"
#include "workbook/ConflictPairs.h"
#include "workbook/SheetLayout.h"

namespace {

constexpr int kSortColumn = 3;  // column C, whatever the English column is

// Numbers rows 1..iLastRow in a new column and sorts the rows below the header by column C.
void NumberAndSortRows(CWorksheet& sheet, int iLastRow) {
    const int iHeaderCells = static_cast<int>(ReadHeaderRow(sheet).size());
    // After every used column, so that the sort moves whole rows and overwrites nothing.
    int iNumberCol = std::max(iHeaderCells, sheet.GetLastColumn()) + 1;
    if (iNumberCol > kMaxSheetColumns) iNumberCol = iHeaderCells + 1;
    for (int r = 1; r <= iLastRow; ++r) sheet.SetValue(r, iNumberCol, CCellValue::Text(std::to_string(r)));
    sheet.Sort(CRangeRef{1, 1, iLastRow, std::max(iNumberCol, kSortColumn)}, kSortColumn, true, true, EHeaderRow::Yes);
}

// The GBK form of each row's text for the finding texts, made when a finding first needs it.
class CShownTexts {
public:
    explicit CShownTexts(const std::vector<std::string>& lstTexts)
        : m_lstTexts(lstTexts), m_lstShown(lstTexts.size()), m_lstDone(lstTexts.size(), false) {}
    const std::string& operator[](std::size_t i) {
        if (!m_lstDone[i]) {
            m_lstShown[i] = GbkForRow(m_lstTexts[i]);
            m_lstDone[i] = true;
        }
        return m_lstShown[i];
    }

private:
    const std::vector<std::string>& m_lstTexts;
    std::vector<std::string> m_lstShown;
    std::vector<bool> m_lstDone;
};

std::string Numbered(const std::string& szText, int iRow) { return szText + "(" + std::to_string(iRow) + ")"; }

}  // namespace

CWorkbookOutcome CheckConflicts(const CTranslationCheckRequest& request, CTranslationCheckResult& result,
                                CProgressState& progress) {
    CWorkbookOutcome outcome;
    CLanguageColumn language;
    CWorksheet* pSheet = FindCheckedColumns(request, language, outcome);
    if (!pSheet) return outcome;
    const int iLastRow = FindLastDataRow(*pSheet);
    if (iLastRow < 2) return outcome;  // no row to compare
    NumberAndSortRows(*pSheet, iLastRow);

    std::vector<std::string> lstEnglish, lstTranslation;  // rows 2..iLastRow of the sorted sheet
    for (int r = 2; r <= iLastRow; ++r) {
        lstEnglish.push_back(TrimmedCellText(*pSheet, r, request.iEnglishColumn));
        lstTranslation.push_back(TrimmedCellText(*pSheet, r, language.iColumn));
    }
    progress.SetPercentage(5);
    if (progress.IsCancelRequested()) {
        outcome.status = EWorkbookStatus::Cancelled;
        return outcome;
    }

    CConflictFinder finder(lstEnglish, lstTranslation);
    CShownTexts shownEnglish(lstEnglish), shownTranslation(lstTranslation);
    CStyleChange mark;
    mark.iFillColour = request.iMarkColour;
    const std::string& szName = language.szName;
    std::vector<CConflictPair> lstPairs;
    const int iRows = finder.RowCount();
    for (int i = 0; i < iRows; ++i) {
        if (progress.IsCancelRequested()) {
            outcome.status = EWorkbookStatus::Cancelled;
            return outcome;
        }
        progress.SetPercentage(5 + static_cast<int>(95LL * i / iRows));
        finder.PairsOf(i, lstPairs);
        for (const CConflictPair& pair : lstPairs) {
            const int j = pair.iSecond;
            if (pair.kind == EConflictKind::SameEnglish) {
                result.lstFindings.push_back(GbkText("英语相同,") + szName + GbkText("翻译不同\n英语为:") + shownEnglish[i] +
                                             "\n" + GbkText("冲突的翻译分别为:") + Numbered(shownTranslation[i], i + 2) +
                                             GbkText("、") + Numbered(shownTranslation[j], j + 2));
                if (request.bMark) pSheet->ApplyStyle(CRangeRef::Cell(j + 2, language.iColumn), mark);
            } else {
                result.lstFindings.push_back(GbkText("英语不同,") + szName + GbkText("翻译相同") + "\n" + szName +
                                             GbkText("为：") + shownTranslation[i] + "\n" + GbkText("冲突的英语分别为:") +
                                             Numbered(shownEnglish[i], i + 2) + GbkText("、") +
                                             Numbered(shownEnglish[j], j + 2));
                if (request.bMark) pSheet->ApplyStyle(CRangeRef::Cell(j + 2, request.iEnglishColumn), mark);
            }
        }
    }
    result.bChanged = request.bMark;
    progress.SetPercentage(100);
    return outcome;
}
