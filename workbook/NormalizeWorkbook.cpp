#include "workbook/NormalizeWorkbook.h"

#include "excel/Workbook.h"
#include "platform/ProgressState.h"
#include "workbook/SheetLayout.h"
#include "workbook/WorkbookStyles.h"

bool NormalizeWorkbook(CWorkbook& book, int iSheetIndex, int iReleaseColour, CProgressState& progress) {
    CWorksheet* pSheet = book.GetWorksheet(iSheetIndex);
    if (!pSheet) return false;
    const CSheetLayout layout = ReadSheetLayout(*pSheet);
    for (int c = 1; c <= layout.m_iColNum; ++c) {
        if (progress.IsCancelRequested()) return true;
        pSheet->SetColumnWidth(c, c, 20);
        progress.SetPercentage(c * 100 / (layout.m_iColNum + 1));
        for (int r = 1; r <= layout.m_iRowNum; ++r) {
            CStyleChange change;
            change.iFillColour = IsSectionText(pSheet->GetText(r, c)) ? kSectionFill : iReleaseColour;
            pSheet->ApplyStyle(CRangeRef::Cell(r, c), change);
        }
    }
    progress.SetPercentage(100);
    return true;
}
