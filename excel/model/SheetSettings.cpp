/*
 * Changes a sheet's settings, the active sheet and a sheet's visibility, and sets the flags that
 * record a change. Settings go through SetSettings, which compares before it marks anything, so
 * equal values leave the sheet unmarked. Visibility has no field of its own here: it is read from
 * and written into the sheet's kept attribute text.
 */
#include "excel/model/SheetSettings.h"

#include "excel/Workbook.h"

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
    // The stored pointer is compared, not followed, so one that matches no sheet gives the first
    // sheet, and an empty workbook gives null.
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
    // For ` state="hidden"` the length is 15: taking off the 8 characters before the value and the
    // closing quote leaves 6, "hidden". Unknown values read as visible.
    const std::string_view state = std::string_view(m_szSheetAttributes).substr(at + 8, length - 9);
    return state == "veryHidden" ? ESheetVisibility::VeryHidden
           : state == "hidden"   ? ESheetVisibility::Hidden
                                 : ESheetVisibility::Visible;
}

void CWorksheet::SetVisibility(ESheetVisibility eVisibility) {
    if (eVisibility == GetVisibility()) return;
    const auto [at, length] = StateAttributeSpan(m_szSheetAttributes);
    // The old attribute goes first so that two never stand side by side; visible is written as no
    // attribute at all.
    if (at != std::string::npos) m_szSheetAttributes.erase(at, length);
    if (eVisibility != ESheetVisibility::Visible)
        m_szSheetAttributes +=
            eVisibility == ESheetVisibility::Hidden ? " state=\"hidden\"" : " state=\"veryHidden\"";
    // The sheet list carries it: in .xlsx the workbook part, in .xls the sheet records.
    m_pBook->m_bWorkbookChanged = true;
}
