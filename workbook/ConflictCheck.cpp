/*
 * Numbers and sorts the sheet, reads the two text columns into lists, and turns the pairs
 * CConflictFinder reports into finding texts and marks. The sort has to come before the reading,
 * because list index k stands for sheet row k + 2 in the findings and the marks alike. Marks are
 * gathered as flags while the pairs are walked and applied after the last one, so a cancel leaves
 * no cell coloured, though the sheet is by then already sorted and numbered.
 */
#include "workbook/ConflictCheck.h"

#include <algorithm>
#include <cstdio>

#include "excel/Workbook.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/CheckedText.h"
#include "workbook/ConflictPairs.h"
#include "workbook/SheetLayout.h"

namespace {

constexpr int kSortColumn = 3;  // column C, whatever the English column is

// Numbers rows 1..iLastRow in a new column (numbers, so that sorting by them restores the order)
// and sorts the rows below the header by column C.
void NumberAndSortRows(CWorksheet& sheet, int iLastRow) {
    // Header cells and used columns are counted separately because data may reach further right
    // than the header: 5 header cells and data up to column 7 put the numbers in column 8.
    const int iHeaderCells = static_cast<int>(ReadHeaderRow(sheet).size());
    // After every used column, so that the sort moves whole rows and overwrites nothing.
    int iNumberCol = std::max(iHeaderCells, sheet.GetLastColumn()) + 1;
    if (iNumberCol > kMaxSheetColumns) iNumberCol = iHeaderCells + 1;
    for (int r = 1; r <= iLastRow; ++r) sheet.SetValue(r, iNumberCol, CCellValue::Number(r));
    // The range has to contain both the number column and the sort column. A sheet with one used
    // column gets its numbers in column 2, and the range is still widened to column 3.
    sheet.Sort(CRangeRef{1, 1, iLastRow, std::max(iNumberCol, kSortColumn)}, kSortColumn, true, true,
               EHeaderRow::Yes);
}

// The GBK form of each row's text for the finding texts, made when a finding first needs it.
class CShownTexts {
  public:
    // Keeps a reference to the caller's list, which must outlive this object and keep its size,
    // since the two caches are sized from it here.
    explicit CShownTexts(const std::vector<std::string>& lstTexts)
        : m_lstTexts(lstTexts), m_lstShown(lstTexts.size()), m_lstDone(lstTexts.size(), false) {}
    const std::string& operator[](std::size_t i) {
        if (!m_lstDone[i]) {
            m_lstShown[i] = GbkForRow(m_lstTexts[i]);
            m_lstDone[i] = true;
        }
        // The cache is never resized after construction, so a returned reference stays valid while
        // further rows are converted. The finding texts rely on this: they hold the texts of rows
        // i and j of one list at the same time.
        return m_lstShown[i];
    }

  private:
    const std::vector<std::string>& m_lstTexts;
    std::vector<std::string> m_lstShown;
    // Kept apart from the texts because an empty string is also a possible result and could not
    // tell a converted row from one still to do.
    std::vector<bool> m_lstDone;
};

// The finding texts of one language, their fixed parts in GBK made once.
class CFindingTexts {
  public:
    // szLanguage is spliced between the GBK parts without conversion, so it has to be GBK already.
    explicit CFindingTexts(const std::string& szLanguage)
        : m_szSameEnglish(GbkText("英语相同,") + szLanguage + GbkText("翻译不同\n英语为:")),
          m_szTranslations("\n" + GbkText("冲突的翻译分别为:")),
          m_szSameTranslation(GbkText("英语不同,") + szLanguage + GbkText("翻译相同") + "\n" + szLanguage +
                              GbkText("为：")),
          m_szEnglishTexts("\n" + GbkText("冲突的英语分别为:")),
          m_szAnd(GbkText("、")) {}

    // "英语相同,L翻译不同\n英语为:E\n冲突的翻译分别为:T1(i)、T2(j)"
    std::string SameEnglish(const std::string& szEnglish, const std::string& szFirst, int iFirst,
                            const std::string& szSecond, int iSecond) const {
        return Join(m_szSameEnglish, szEnglish, m_szTranslations, szFirst, iFirst, szSecond, iSecond);
    }
    // "英语不同,L翻译相同\nL为：T\n冲突的英语分别为:E1(i)、E2(j)"
    std::string SameTranslation(const std::string& szTranslation, const std::string& szFirst, int iFirst,
                                const std::string& szSecond, int iSecond) const {
        return Join(m_szSameTranslation, szTranslation, m_szEnglishTexts, szFirst, iFirst, szSecond, iSecond);
    }

  private:
    std::string Join(const std::string& szHead, const std::string& szShared, const std::string& szMiddle,
                     const std::string& szFirst, int iFirst, const std::string& szSecond, int iSecond) const {
        // An int takes at most 11 characters, so with two brackets and the terminator 14 of the 16
        // bytes are used and nothing is cut off. That is also why the returned lengths can go
        // straight to append.
        char szFirstRow[16], szSecondRow[16];
        const int nFirst = std::snprintf(szFirstRow, sizeof szFirstRow, "(%d)", iFirst);
        const int nSecond = std::snprintf(szSecondRow, sizeof szSecondRow, "(%d)", iSecond);
        std::string szText;
        // The 32 spare bytes cover both bracketed row numbers, at most 13 characters each, so the
        // text is built in one allocation.
        szText.reserve(szHead.size() + szShared.size() + szMiddle.size() + szFirst.size() + szSecond.size() +
                       m_szAnd.size() + 32);
        szText.append(szHead).append(szShared).append(szMiddle).append(szFirst).append(szFirstRow, nFirst);
        szText.append(m_szAnd).append(szSecond).append(szSecondRow, nSecond);
        return szText;
    }

    std::string m_szSameEnglish, m_szTranslations, m_szSameTranslation, m_szEnglishTexts, m_szAnd;
};

// Fills the cells of column iCol whose rows are flagged (index 0 is row 2), run by run.
void MarkRows(CWorksheet& sheet, int iCol, const std::vector<bool>& lstMarked, int iColour) {
    CStyleChange mark;
    mark.iFillColour = iColour;
    const int iCount = static_cast<int>(lstMarked.size());
    // Each run of flagged rows becomes one range, which saves a style call per cell. Flags 0, 1,
    // 1, 0 give iFirst = 1 and stop with k = 3, so rows 3 to 4 are filled; k is already one past
    // the run, hence k + 1 for its last row.
    for (int k = 0; k < iCount;) {
        if (!lstMarked[k]) {
            ++k;
            continue;
        }
        const int iFirst = k;
        while (k < iCount && lstMarked[k]) ++k;
        sheet.ApplyStyle(CRangeRef{iFirst + 2, iCol, k + 1, iCol}, mark);
    }
}

}  // namespace

CWorkbookOutcome CheckConflicts(const CTranslationCheckRequest& request, CTranslationCheckResult& result,
                                CProgressState& progress) {
    CWorkbookOutcome outcome;
    CLanguageColumn language;
    CWorksheet* pSheet = FindCheckedColumns(request, language, outcome);
    if (!pSheet) return outcome;
    const int iLastRow = FindLastDataRow(*pSheet);
    // Leaves before the numbering, so a sheet with only a header is not altered.
    if (iLastRow < 2) return outcome;  // no row to compare
    NumberAndSortRows(*pSheet, iLastRow);

    std::vector<std::string> lstEnglish, lstTranslation;  // rows 2..iLastRow of the sorted sheet
    for (int r = 2; r <= iLastRow; ++r) {
        // Both lists get one entry per row, empty cells included; skipping one would shift the
        // index of every row after it.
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
    const CFindingTexts texts(language.szName);
    // The later row of each pair, by row: its translation cell (English equal) or its English cell.
    std::vector<bool> lstMarkTranslation(lstEnglish.size(), false), lstMarkEnglish(lstEnglish.size(), false);
    std::vector<CConflictPair> lstPairs;
    const int iRows = finder.RowCount();
    for (int i = 0; i < iRows; ++i) {
        if (progress.IsCancelRequested()) {
            outcome.status = EWorkbookStatus::Cancelled;
            return outcome;
        }
        // Runs from 5 to at most 99 inside the loop; 100 is set only once the marks are done.
        progress.SetPercentage(5 + static_cast<int>(95LL * i / iRows));
        finder.PairsOf(i, lstPairs);
        for (const CConflictPair& pair : lstPairs) {
            const int j = pair.iSecond;
            if (pair.kind == EConflictKind::SameEnglish) {
                // The text is built inside the callable, so neither the GBK conversion nor the
                // joining costs anything unless AddFinding invokes it. Indexes 0 and 2 are shown
                // as rows 2 and 4.
                result.AddFinding([&] {
                    return texts.SameEnglish(shownEnglish[i], shownTranslation[i], i + 2, shownTranslation[j],
                                             j + 2);
                });
                // Setting a flag twice does no harm, so a row that is the later one of many pairs
                // is still filled once. A row found by both kinds of conflict gets both of its
                // cells filled.
                lstMarkTranslation[j] = true;
            } else {
                result.AddFinding([&] {
                    return texts.SameTranslation(shownTranslation[i], shownEnglish[i], i + 2, shownEnglish[j],
                                                 j + 2);
                });
                lstMarkEnglish[j] = true;
            }
        }
    }
    if (request.bMark) {
        MarkRows(*pSheet, language.iColumn, lstMarkTranslation, request.iMarkColour);
        MarkRows(*pSheet, request.iEnglishColumn, lstMarkEnglish, request.iMarkColour);
    }
    result.bChanged = request.bMark;
    progress.SetPercentage(100);
    return outcome;
}
