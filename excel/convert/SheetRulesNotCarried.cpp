// What a save in the other format could not carry of a sheet's data validation and conditional
// formats, told as warnings.
#include "excel/xlsx/XlsxSource.h"
#include "excel/model/SheetRules.h"
#include "excel/Workbook.h"
#include "excel/xls/XlsSource.h"
#include "excel/xls/XlsStyleExport.h"

void CSheetRules::ReportNotCarried(CWorkbook& book, bool bToXls) {
    for (const auto& pSheet : book.m_lstSheets) {
        const CWorksheet& sheet = *pSheet;
        // Sheets saved in the format they were read from keep their own records or elements.
        bool bKept;
        if (bToXls) {
            const CXlsSource* pSource = book.m_pXlsSource.get();
            const int i = sheet.m_iSourcePosition;
            bKept = pSource && pSource->iBiffVersion == 8 && i >= 0 &&
                    static_cast<std::size_t>(i) < pSource->lstSheets.size() &&
                    pSource->lstSheets[static_cast<std::size_t>(i)].pSheet == &sheet;
        } else {
            bKept = book.m_pXlsxSource && !sheet.m_szPartName.empty() &&
                    book.m_pXlsxSource->package.Has(sheet.m_szPartName);
        }
        if (bKept) continue;
        std::vector<std::string> lst = sheet.m_conditionalFormats.lstNotRead;
        lst.insert(lst.end(), sheet.m_validations.lstNotRead.begin(), sheet.m_validations.lstNotRead.end());
        if (bToXls) {
            CXlsPalette scratch;
            XlsRecords(sheet, scratch, &lst);
        }
        for (std::string& sz : lst) book.Warn(EExcelWarning::NotCarried, std::move(sz));
    }
}
