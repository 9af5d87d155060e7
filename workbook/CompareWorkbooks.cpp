/*
 * Compares two worksheet ranges cell by cell and writes them interleaved, with differing cells
 * coloured, to a new workbook. CompareWorkbooks cuts both ranges to their common size, opens both
 * sides, copies each pair of rows or columns next to each other and then marks it. Saving is the
 * last step, so a run stopped or cancelled earlier leaves no difference file. ReadCompareSheets
 * supplies the sheet names and suggested ranges, and ParseRangeCell reads a typed cell name.
 * Messages, warnings and status travel in the CWorkbookOutcome.
 */
#include "workbook/CompareWorkbooks.h"

#include <algorithm>
#include <memory>

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/ColumnNames.h"
#include "workbook/SheetLayout.h"

namespace {

// Plain ranges instead of isalpha, which depends on the locale and is undefined for negative char
// values such as GBK bytes.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int kWhite = 0xFFFFFF;

// One compared workbook and the worksheet chosen in it.
struct COpenSide {
    std::unique_ptr<CWorkbook> pBook = std::make_unique<CWorkbook>();
    // Obtained from pBook, so the two must be kept together for as long as the sheet is read.
    const CWorksheet* pSheet = nullptr;
};

// On false the outcome is complete and the caller just returns it. A file that does not open is
// Failed; a sheet index that does not exist is Stopped.
bool OpenSide(const CCompareSide& side, COpenSide& open, CWorkbookOutcome& outcome) {
    if (CExcelResult opened = open.pBook->Open(side.szPath); !opened) {
        outcome.status = EWorkbookStatus::Failed;
        outcome.szMessage = GbkText("无法打开EXCEL文件:") + Utf8ToGbk(opened.szMessage);
        return false;
    }
    // Noted before the sheet is looked up, so the warnings are kept even when the sheet is
    // missing.
    outcome.NoteWarnings(*open.pBook, side.szPath);
    open.pSheet = open.pBook->GetWorksheet(side.iSheetIndex);
    if (!open.pSheet) {
        outcome.status = EWorkbookStatus::Stopped;
        outcome.szMessage = GbkText("EXCEL文件中没有选择的工作表:") + Utf8ToGbk(side.szPath) + " (" +
                            std::to_string(side.iSheetIndex) + ")";
        return false;
    }
    return true;
}

// Values and formats of the source block at (iRow, iCol) of the difference sheet. Formulas
// become the values they show: moved to the difference sheet they would refer to other cells.
void CopyBlock(const CWorksheet& source, const CRangeRef& block, CWorksheet& target, int iRow, int iCol) {
    // The order matters: CopyTo brings the cells over, PasteValues then replaces the formulas by
    // their values, and the white fill comes last so that a colour from the source cannot pass for
    // a difference mark.
    source.CopyTo(block, target, iRow, iCol);
    source.PasteValues(block, target, iRow, iCol);
    CStyleChange white;
    white.iFillColour = kWhite;
    target.ApplyStyle(CRangeRef{iRow, iCol, iRow + block.RowCount() - 1, iCol + block.ColumnCount() - 1},
                      white);
}

}  // namespace

// Reads letters up to the first digit and digits after it, skipping other characters on the way:
// "B$12" gives row 12, column 2. The first character must be a letter, so "$B$12" fails. iRow and
// iCol are written only on success.
bool ParseRangeCell(std::string_view szText, int& iRow, int& iCol) {
    if (szText.size() <= 1 || !IsAsciiLetter(szText[0])) return false;
    std::string szLetters;
    std::size_t i = 0;
    for (; i < szText.size() && !IsAsciiDigit(szText[i]); ++i)
        if (IsAsciiLetter(szText[i])) szLetters += szText[i];
    // More than two letters would make ColumnNumber return -1; reaching the end here means there
    // is no row number.
    if (szLetters.size() > 2 || i == szText.size()) return false;
    long long iNumber = 0;
    for (; i < szText.size(); ++i) {
        if (!IsAsciiDigit(szText[i])) continue;
        iNumber = iNumber * 10 + (szText[i] - '0');
        // Tested after each digit, so a long run of digits is refused before iNumber can overflow.
        if (iNumber > kMaxSheetRows) return false;
    }
    if (iNumber < 1) return false;
    iRow = static_cast<int>(iNumber);
    iCol = ColumnNumber(szLetters);
    return true;
}

// Rows and columns beyond the smaller range are not compared: 10 x 5 against 8 x 7 gives 8 x 5.
CCompareBlock CompareBlockOf(const CRangeRef& first, const CRangeRef& second) {
    return {std::min(first.RowCount(), second.RowCount()),
            std::min(first.ColumnCount(), second.ColumnCount())};
}

bool FitsDifferenceSheet(const CCompareBlock& block, ECompareBy eBy, bool bXls) {
    const long long iMaxRows = bXls ? 65536 : kMaxSheetRows, iMaxColumns = bXls ? 256 : kMaxSheetColumns;
    // The last pair's second line is line 3k + 2 for k = count - 1.
    if (eBy == ECompareBy::Rows) return 3LL * block.iRows - 1 <= iMaxRows && block.iColumns <= iMaxColumns;
    return 3LL * block.iColumns - 1 <= iMaxColumns && block.iRows <= iMaxRows;
}

CWorkbookOutcome CompareWorkbooks(const CCompareRequest& request, CProgressState& progress,
                                  int& iDifferences) {
    CWorkbookOutcome outcome;
    iDifferences = 0;
    // Returns the outcome gathered so far, so warnings already noted survive a cancel.
    auto cancel = [&] {
        outcome.status = EWorkbookStatus::Cancelled;
        return outcome;
    };
    const CCompareBlock block = CompareBlockOf(request.first.range, request.second.range);
    // Checked before any file is opened, and against the larger sheet limits.
    if (block.iRows < 1 || block.iColumns < 1 || !FitsDifferenceSheet(block, request.eBy, false)) {
        outcome.status = EWorkbookStatus::Stopped;
        outcome.szMessage = GbkText("请正确选择比较区域!");
        return outcome;
    }
    COpenSide first, second;
    if (!OpenSide(request.first, first, outcome)) return outcome;
    progress.SetPercentage(5);
    if (progress.IsCancelRequested()) return cancel();
    if (!OpenSide(request.second, second, outcome)) return outcome;
    progress.SetPercentage(10);
    if (progress.IsCancelRequested()) return cancel();

    CWorkbook book;
    CWorksheet& diff = *book.GetWorksheet(1);
    CStyleChange mark;
    mark.iFillColour = request.iMarkColour;
    const bool bByRows = request.eBy == ECompareBy::Rows;
    // By rows, a pair is two rows and its cells run across; by columns, both are turned round.
    // Below, k counts pairs and j the cells within one.
    const int iPairs = bByRows ? block.iRows : block.iColumns;
    const int iCells = bByRows ? block.iColumns : block.iRows;
    const CRangeRef& a = request.first.range;
    const CRangeRef& b = request.second.range;
    for (int k = 0; k < iPairs; ++k) {
        if (progress.IsCancelRequested()) return cancel();
        // Pair k is line 3k + 1 (first workbook) and 3k + 2 (second) of the difference sheet.
        const int iLine = 3 * k + 1;
        if (bByRows) {
            CopyBlock(*first.pSheet,
                      {a.iFirstRow + k, a.iFirstCol, a.iFirstRow + k, a.iFirstCol + iCells - 1}, diff, iLine,
                      1);
            CopyBlock(*second.pSheet,
                      {b.iFirstRow + k, b.iFirstCol, b.iFirstRow + k, b.iFirstCol + iCells - 1}, diff,
                      iLine + 1, 1);
        } else {
            CopyBlock(*first.pSheet,
                      {a.iFirstRow, a.iFirstCol + k, a.iFirstRow + iCells - 1, a.iFirstCol + k}, diff, 1,
                      iLine);
            CopyBlock(*second.pSheet,
                      {b.iFirstRow, b.iFirstCol + k, b.iFirstRow + iCells - 1, b.iFirstCol + k}, diff, 1,
                      iLine + 1);
        }
        // Marking has to follow both CopyBlock calls, because their white fill would wipe out the
        // marks.
        for (int j = 0; j < iCells; ++j) {
            const int iRowA = bByRows ? a.iFirstRow + k : a.iFirstRow + j,
                      iColA = bByRows ? a.iFirstCol + j : a.iFirstCol + k;
            const int iRowB = bByRows ? b.iFirstRow + k : b.iFirstRow + j,
                      iColB = bByRows ? b.iFirstCol + j : b.iFirstCol + k;
            // Displayed texts are compared, so the same number shown as "1" and "1.00" counts as a
            // difference.
            if (first.pSheet->GetText(iRowA, iColA) == second.pSheet->GetText(iRowB, iColB)) continue;
            // Counts cell pairs, not rows or columns; after a cancel it holds the number found up
            // to then.
            ++iDifferences;
            if (bByRows)
                diff.ApplyStyle(CRangeRef{iLine, j + 1, iLine + 1, j + 1}, mark);
            else
                diff.ApplyStyle(CRangeRef{j + 1, iLine, j + 1, iLine + 1}, mark);
        }
        // The save of a large difference workbook takes about as long as laying out its pairs.
        progress.SetPercentage(10 + 60 * (k + 1) / iPairs);
    }
    // The last chance to cancel: once SaveAs has begun, the request is no longer looked at.
    if (progress.IsCancelRequested()) return cancel();
    if (CExcelResult saved = book.SaveAs(request.szDiffPath); !saved) {
        outcome.status = EWorkbookStatus::Failed;
        outcome.szMessage = GbkText("无法保存新的EXCEL文件:") + Utf8ToGbk(saved.szMessage);
        return outcome;
    }
    outcome.NoteWarnings(book, request.szDiffPath);
    progress.SetPercentage(100);
    return outcome;
}

CWorkbookOutcome ReadCompareSheets(const std::string& szPath, std::vector<CCompareSheet>& lstSheets,
                                   CProgressState& progress) {
    CWorkbookOutcome outcome;
    lstSheets.clear();
    CWorkbook book;
    if (CExcelResult opened = book.Open(szPath); !opened) {
        outcome.status = EWorkbookStatus::Failed;
        outcome.szMessage = GbkText("无法打开EXCEL文件:") + Utf8ToGbk(opened.szMessage);
        return outcome;
    }
    outcome.NoteWarnings(book, szPath);
    progress.SetPercentage(80);
    // Worksheets count from 1, so entry n - 1 of the list describes worksheet n.
    for (int n = 1; n <= book.GetWorksheetCount(); ++n) {
        const CWorksheet& sheet = *book.GetWorksheet(n);
        CCompareSheet entry;
        entry.szName = sheet.GetName();
        // The header row and the last data row are preferred to the sheet's own extent, which is
        // used only when they give nothing.
        const int iHeaderColumns = static_cast<int>(ReadHeaderRow(sheet).size());
        const int iLastDataRow = FindLastDataRow(sheet);
        // The range is written with at most two column letters.
        entry.iLastCol = std::clamp(iHeaderColumns > 0 ? iHeaderColumns : sheet.GetLastColumn(), 1, 675);
        entry.iLastRow = std::max(iLastDataRow > 0 ? iLastDataRow : sheet.GetLastRow(), 1);
        lstSheets.push_back(std::move(entry));
    }
    progress.SetPercentage(100);
    return outcome;
}
