// The workbook's sheets, names and warnings: what the model holds, whatever file it came from.

#include "excel/Workbook.h"
#include "platform/AsciiCase.h"

#include <algorithm>

// Keeps a workbook's ordered sheets, defined names and warnings in memory. The sheets are held
// through owning pointers and addressed by positions that start at 1, so 0 or null stands for "no
// such sheet". Sheet names and defined names are compared without regard to ASCII case. Adding a
// sheet or altering a defined name sets m_bWorkbookChanged, and name edits also set
// m_bNamesChanged; calls that alter nothing leave both alone. A warning with the same kind and
// text as an earlier one is dropped.
void CWorkbook::Warn(EExcelWarning eKind, std::string szMessage) {
    for (const CExcelWarning& said : m_lstWarnings)
        if (said.eKind == eKind && said.szMessage == szMessage) return;
    m_lstWarnings.push_back({eKind, std::move(szMessage)});
}

bool CWorkbook::HasWarning(EExcelWarning eKind) const {
    return std::any_of(m_lstWarnings.begin(), m_lstWarnings.end(),
                       [eKind](const CExcelWarning& w) { return w.eKind == eKind; });
}

CWorksheet* CWorkbook::GetWorksheet(int n) {
    return n >= 1 && n <= GetWorksheetCount() ? m_lstSheets[static_cast<std::size_t>(n - 1)].get() : nullptr;
}

const CWorksheet* CWorkbook::GetWorksheet(int n) const {
    return n >= 1 && n <= GetWorksheetCount() ? m_lstSheets[static_cast<std::size_t>(n - 1)].get() : nullptr;
}

CWorksheet* CWorkbook::FindWorksheet(std::string_view szName) {
    for (auto& sheet : m_lstSheets)
        if (EqualsIgnoringAsciiCase(sheet->GetName(), szName)) return sheet.get();
    return nullptr;
}

int CWorkbook::IndexOf(const CWorksheet& sheet) const {
    for (std::size_t i = 0; i < m_lstSheets.size(); ++i)
        if (m_lstSheets[i].get() == &sheet) return static_cast<int>(i) + 1;
    // No sheet has position 0, so SetDefinedName can use it to recognise a sheet of another
    // workbook.
    return 0;
}

std::string CWorkbook::FreeSheetName() const {
    // Takes the lowest free number: with "sheet1" and "Sheet3" present, the result is "Sheet2".
    for (int n = 1;; ++n) {
        std::string name = "Sheet" + std::to_string(n);
        bool bTaken = false;
        for (const auto& sheet : m_lstSheets)
            bTaken = bTaken || EqualsIgnoringAsciiCase(sheet->GetName(), name);
        if (!bTaken) return name;
    }
}

CWorksheet& CWorkbook::AddWorksheet(int iPosition) {
    std::unique_ptr<CWorksheet> sheet(new CWorksheet(*this, FreeSheetName()));
    sheet->m_bChanged = true;
    // Taken before the move empties the pointer; the sheet itself stays where it is on the heap,
    // so the reference remains good.
    CWorksheet& added = *sheet;
    // With three sheets, position 2 inserts at index 1, while 0 or 4 appends.
    if (iPosition < 1 || iPosition > GetWorksheetCount())
        m_lstSheets.push_back(std::move(sheet));
    else
        m_lstSheets.insert(m_lstSheets.begin() + (iPosition - 1), std::move(sheet));
    m_bWorkbookChanged = true;
    return added;
}

const CDefinedName* CWorkbook::FindDefinedName(std::string_view szName, const CWorksheet* pSheet) const {
    const CDefinedName* pGlobal = nullptr;
    for (const CDefinedName& name : m_lstNames) {
        if (!EqualsIgnoringAsciiCase(name.szName, szName)) continue;
        if (pSheet && name.pSheet == pSheet) return &name;
        // A global match is only remembered, because a sheet-local one, which wins, may still
        // follow.
        if (!name.pSheet && !pGlobal) pGlobal = &name;
    }
    return pGlobal;
}

CExcelResult CWorkbook::SetDefinedName(std::string_view szName, std::string_view szFormula,
                                       const CWorksheet* pSheet, bool bHidden) {
    if (!IsValidDefinedName(szName))
        return CExcelResult::Failure("\"" + std::string(szName) +
                                     "\" cannot be a defined name: a name starts with a letter or \"_\", "
                                     "holds letters, digits, \"_\" and \".\", and is no cell reference.");
    // Only one "=" is dropped: "=A1" is stored as "A1", and "=" alone fails as empty.
    if (!szFormula.empty() && szFormula.front() == '=') szFormula.remove_prefix(1);
    if (szFormula.empty())
        return CExcelResult::Failure("The defined name \"" + std::string(szName) + "\" needs a formula.");
    if (pSheet && IndexOf(*pSheet) == 0)
        return CExcelResult::Failure("The defined name \"" + std::string(szName) +
                                     "\" is to be local to a worksheet of another workbook.");
    CDefinedName wanted{std::string(szName), std::string(szFormula), pSheet, bHidden};
    for (CDefinedName& name : m_lstNames) {
        // Scope is part of the identity, so a global and a local name may share a spelling.
        if (name.pSheet != pSheet || !EqualsIgnoringAsciiCase(name.szName, szName)) continue;
        if (name == wanted) return CExcelResult::Success();
        name = std::move(wanted);
        m_bNamesChanged = m_bWorkbookChanged = true;
        return CExcelResult::Success();
    }
    m_lstNames.push_back(std::move(wanted));
    m_bNamesChanged = m_bWorkbookChanged = true;
    return CExcelResult::Success();
}

// Matches the scope exactly, without FindDefinedName's fallback: a null pSheet removes only the
// global name.
bool CWorkbook::RemoveDefinedName(std::string_view szName, const CWorksheet* pSheet) {
    const std::size_t n = std::erase_if(m_lstNames, [&](const CDefinedName& name) {
        return name.pSheet == pSheet && EqualsIgnoringAsciiCase(name.szName, szName);
    });
    if (n > 0) m_bNamesChanged = m_bWorkbookChanged = true;
    return n > 0;
}
