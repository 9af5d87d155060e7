/*
 * Stacks the table blocks of one or two workbooks in a new workbook, at the same sheet index, then
 * removes the rows that repeat an English text and saves. The stacking order decides which row of
 * a repeated text survives, so the wider table is chosen before anything is copied. OpenTable puts
 * the reason for a failure into the outcome, and the caller only has to return it. The last cancel
 * check comes before SaveAs, so a cancelled run writes no file.
 */
#include "workbook/FilterMergeWorkbooks.h"

#include <algorithm>
#include <memory>

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/SheetLayout.h"

namespace {

// A source table: the block from A1 to its last header column and last data row.
struct CTable {
    std::unique_ptr<CWorkbook> pBook = std::make_unique<CWorkbook>();
    // Points into pBook's workbook, so it is usable only as long as the table itself lives.
    const CWorksheet* pSheet = nullptr;
    int iRows = 0;
    int iColumns = 0;
};

bool OpenTable(const std::string& szPath, int iSheetIndex, CTable& table, CWorkbookOutcome& outcome) {
    if (CExcelResult opened = table.pBook->Open(szPath); !opened) {
        outcome.End(EWorkbookStatus::Failed, GbkText("无法打开EXCEL文件:") + Utf8ToGbk(opened.szMessage));
        return false;
    }
    outcome.NoteWarnings(*table.pBook, szPath);
    table.pSheet = table.pBook->GetWorksheet(iSheetIndex);
    if (!table.pSheet) {
        outcome.End(EWorkbookStatus::Stopped,
                    GbkText("EXCEL文件中没有设置的默认工作表:") + Utf8ToGbk(szPath));
        return false;
    }
    table.iRows = FindLastDataRow(*table.pSheet);
    table.iColumns = static_cast<int>(ReadHeaderRow(*table.pSheet).size());
    return true;
}

}  // namespace

CWorkbookOutcome FilterOrMergeWorkbooks(const CFilterMergeRequest& request, CProgressState& progress) {
    CWorkbookOutcome outcome;
    const bool bMerge = !request.szSecondPath.empty();
    CTable first, second;
    if (!OpenTable(request.szFirstPath, request.iSheetIndex, first, outcome)) return outcome;
    progress.SetPercentage(bMerge ? 10 : 60);
    if (progress.IsCancelRequested()) return outcome.End(EWorkbookStatus::Cancelled);
    if (bMerge && !OpenTable(request.szSecondPath, request.iSheetIndex, second, outcome)) return outcome;
    progress.SetPercentage(bMerge ? 20 : 60);
    if (progress.IsCancelRequested()) return outcome.End(EWorkbookStatus::Cancelled);

    CWorkbook book;
    while (book.GetWorksheetCount() < request.iSheetIndex) book.AddWorksheet();
    CWorksheet& sheet = *book.GetWorksheet(request.iSheetIndex);
    // The wider table comes first (a tie: the first workbook), so its rows win.
    const CTable& wide = bMerge && first.iColumns < second.iColumns ? second : first;
    // Compares addresses, not contents. When filtering, wide is the first table and other is the
    // unopened second one, whose pSheet is null; the bMerge test before the second copy keeps it
    // from being used.
    const CTable& other = &wide == &first ? second : first;
    if (wide.iRows > 0 && wide.iColumns > 0)
        wide.pSheet->CopyTo(CRangeRef{1, 1, wide.iRows, wide.iColumns}, sheet, 1, 1);
    progress.SetPercentage(45);
    if (progress.IsCancelRequested()) return outcome.End(EWorkbookStatus::Cancelled);
    // Row 2 is the start because the wider table has already supplied the header. With 10 rows in
    // the wide table and 6 in the other, rows 2 to 6 land in rows 11 to 15.
    if (bMerge && other.iRows > 1 && other.iColumns > 0)
        other.pSheet->CopyTo(CRangeRef{2, 1, other.iRows, other.iColumns}, sheet, wide.iRows + 1, 1);
    progress.SetPercentage(70);
    if (progress.IsCancelRequested()) return outcome.End(EWorkbookStatus::Cancelled);

    // Filtering keeps the header; a merge leaves the header to the spreadsheet's guess.
    const int iColumns = std::max({first.iColumns, second.iColumns, request.iEnglishColumn});
    // iColumns includes the English column even when both headers end before it, because the
    // column compared has to lie inside the range.
    const int iRows = bMerge ? first.iRows + second.iRows : first.iRows;
    if (iRows > 0)
        sheet.RemoveDuplicates(CRangeRef{1, 1, iRows, iColumns}, {request.iEnglishColumn},
                               bMerge ? EHeaderRow::Guess : EHeaderRow::Yes);
    progress.SetPercentage(100);
    if (CExcelResult saved = book.SaveAs(request.szNewPath); !saved)
        return outcome.End(EWorkbookStatus::Failed,
                           GbkText("无法保存新的EXCEL文件:") + Utf8ToGbk(saved.szMessage));
    outcome.NoteWarnings(book, request.szNewPath);
    return outcome;
}
