#include "excel/model/SheetSettings.h"

#include "excel/xlsx/PackageSource.h"
#include "excel/xls/SheetSettingsBiff.h"
#include "excel/Workbook.h"
#include "excel/xls/XlsSource.h"

#include <utility>

void CWorksheet::SetSettings(const CSheetSettings& settings) {
    if (settings == m_settings) return;
    m_settings = settings;
    m_bSettingsChanged = true;
    MarkChanged();
}

CWorksheet* CWorkbook::GetActiveSheet() {
    return const_cast<CWorksheet*>(std::as_const(*this).GetActiveSheet());
}

const CWorksheet* CWorkbook::GetActiveSheet() const {
    for (const auto& sheet : m_lstSheets)
        if (sheet.get() == m_pActiveSheet) return sheet.get();
    return m_lstSheets.empty() ? nullptr : m_lstSheets.front().get();
}

void CWorkbook::SetActiveSheet(const CWorksheet& sheet) {
    if (IndexOf(sheet) == 0 || GetActiveSheet() == &sheet) return;
    m_pActiveSheet = &sheet;
    m_bWorkbookChanged = true;
    // The sheet shown is the one selected tab: tabs left selected would open grouped.
    for (const auto& each : m_lstSheets) {
        const bool bSelected = each.get() == &sheet;
        if (each->m_settings.view.bSelected == bSelected) continue;
        CSheetSettings settings = each->m_settings;
        settings.view.bSelected = bSelected;
        each->SetSettings(settings);
    }
}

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
            bSameFormat = m_pSource && !sheet->m_szPartName.empty() && m_pSource->Has(sheet->m_szPartName);
        }
        std::vector<std::string> lstLost;
        if (!bSameFormat) lstLost = sheet->m_settings.lstNotModelled;
        if (bToXls)
            for (std::string& what : BiffSettingsNotCarried(sheet->m_settings)) lstLost.push_back(std::move(what));
        for (const std::string& what : lstLost)
            lst.push_back({EExcelWarning::NotCarried, "Worksheet \"" + sheet->GetName() + "\": the " + what +
                                                          " cannot be saved in the " + szExtension + " file."});
    }
    return lst;
}

namespace {

// Where the state attribute of a sheet's kept attributes lies, with its leading space.
std::pair<std::size_t, std::size_t> StateAttributeSpan(std::string_view szAttributes) {
    const std::size_t at = szAttributes.find(" state=\"");
    if (at == std::string_view::npos) return {std::string_view::npos, 0};
    const std::size_t end = szAttributes.find('"', at + 8);
    return {at, end == std::string_view::npos ? szAttributes.size() - at : end + 1 - at};
}

}  // namespace

ESheetVisibility CWorksheet::GetVisibility() const {
    const auto [at, length] = StateAttributeSpan(m_szSheetAttributes);
    if (at == std::string::npos) return ESheetVisibility::Visible;
    const std::string_view state = std::string_view(m_szSheetAttributes).substr(at + 8, length - 9);
    return state == "veryHidden" ? ESheetVisibility::VeryHidden
           : state == "hidden"   ? ESheetVisibility::Hidden
                                 : ESheetVisibility::Visible;
}

void CWorksheet::SetVisibility(ESheetVisibility eVisibility) {
    if (eVisibility == GetVisibility()) return;
    const auto [at, length] = StateAttributeSpan(m_szSheetAttributes);
    if (at != std::string::npos) m_szSheetAttributes.erase(at, length);
    if (eVisibility != ESheetVisibility::Visible)
        m_szSheetAttributes +=
            eVisibility == ESheetVisibility::Hidden ? " state=\"hidden\"" : " state=\"veryHidden\"";
    // The sheet list carries it: in .xlsx the workbook part, in .xls the sheet records.
    m_pBook->m_bWorkbookChanged = true;
}
