// Which sheet settings a save in the other format cannot keep: what the model does not hold
// (kept only from a file of the same format) and what the .xls format has no record for.

#include "excel/Workbook.h"
#include "excel/xls/SheetSettingsBiff.h"
#include "excel/xls/XlsSource.h"
#include "excel/xlsx/XlsxSource.h"

#include <utility>

std::vector<CExcelWarning> CWorkbook::SettingsNotCarried(const std::string& szExtension) const {
    const bool bToXls = szExtension == ".xls";
    std::vector<CExcelWarning> lst;
    for (const auto& sheet : m_lstSheets) {
        // A sheet saved in the format it was read from keeps what the model does not hold.
        bool bSameFormat;
        if (bToXls) {
            const int i = sheet->m_iSourcePosition;
            bSameFormat = m_pXlsSource && m_pXlsSource->iBiffVersion == 8 && i >= 0 &&
                          static_cast<std::size_t>(i) < m_pXlsSource->lstSheets.size() &&
                          m_pXlsSource->lstSheets[static_cast<std::size_t>(i)].pSheet == sheet.get();
        } else {
            bSameFormat = m_pXlsxSource && !sheet->m_szPartName.empty() &&
                          m_pXlsxSource->package.Has(sheet->m_szPartName);
        }
        std::vector<std::string> lstLost;
        if (!bSameFormat) lstLost = sheet->m_settings.lstNotModelled;
        if (bToXls)
            for (std::string& what : BiffSettingsNotCarried(sheet->m_settings))
                lstLost.push_back(std::move(what));
        for (const std::string& what : lstLost)
            lst.push_back({EExcelWarning::NotCarried, "Worksheet \"" + sheet->GetName() + "\": the " + what +
                                                          " cannot be saved in the " + szExtension +
                                                          " file."});
    }
    return lst;
}
