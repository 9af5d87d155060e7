/*
 * Works out the formula text of a cell in a shared group, though only the anchor holds text. The
 * constructor maps each group number to its anchor, and TextAt moves the anchor's text by the
 * member's distance from it. The anchors point into the sheet's formula list, so the object is
 * usable only while that list stays unchanged.
 */
#include "excel/model/SharedFormulaGroups.h"

#include "excel/model/FormulaReferences.h"
#include "excel/model/CarriedAttributes.h"

CSharedFormulaGroups::CSharedFormulaGroups(const CWorksheet& sheet) {
    bool bAny = false;
    for (const CWorksheet::CFormula& f : sheet.m_lstFormula) bAny = bAny || IsGroupMember(f);
    if (!bAny) return;
    for (const CWorksheet::CRow& row : sheet.m_lstRows)
        for (const CWorksheet::CCell& cell : row.lstCells) {
            if (!cell.bFormula) continue;
            const CWorksheet::CFormula& f = sheet.m_lstFormula[cell.iRef];
            if (!f.szText.empty() && IsGroupMember(f))
                m_mapAnchors.emplace(std::string(FindCarriedAttribute(f.szAttributes, "si")),
                                     CAnchor{row.iRow, cell.iCol, &f.szText});
        }
}

bool CSharedFormulaGroups::IsGroupMember(const CWorksheet::CFormula& formula) {
    return FindCarriedAttribute(formula.szAttributes, "t") == "shared";
}

std::string CSharedFormulaGroups::TextAt(const CWorksheet::CFormula& formula, int iRow, int iCol) const {
    if (!formula.szText.empty() || !IsGroupMember(formula)) return formula.szText;
    auto it = m_mapAnchors.find(FindCarriedAttribute(formula.szAttributes, "si"));
    if (it == m_mapAnchors.end()) return {};
    // With an anchor in B2 holding "A1*2", the member in B5 is 3 rows and 0 columns away and reads
    // "A4*2".
    return ShiftFormulaReferences(*it->second.pText, iRow - it->second.iRow, iCol - it->second.iCol);
}

std::string CSharedFormulaGroups::AttributesOutsideGroup(std::string_view szAttributes) {
    return CarriedAttributesExcept(szAttributes, {"t", "ref", "si"});
}
