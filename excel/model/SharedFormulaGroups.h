#pragma once
// The shared-formula groups of an .xlsx worksheet. The file writes a group's formula once, in
// its first cell (the anchor); the other members carry only the group number, and each reads
// the formula with its relative references moved by its distance from the anchor. Whoever
// needs a member's own text (copying it, showing it, saving it as .xls) asks here.

#include "excel/Worksheet.h"

#include <map>
#include <string>
#include <string_view>

class CSharedFormulaGroups {
  public:
    // Finds the anchors of the sheet's groups (one pass over its cells).
    explicit CSharedFormulaGroups(const CWorksheet& sheet);

    static bool IsGroupMember(const CWorksheet::CFormula& formula);
    // The formula text (without "=") of the formula of cell (iRow, iCol): its own text, or for a
    // group member the group's text as it reads there; "" when the member's group has no anchor.
    std::string TextAt(const CWorksheet::CFormula& formula, int iRow, int iCol) const;
    // The attributes of a member made those of a formula of its own (group attributes dropped).
    static std::string AttributesOutsideGroup(std::string_view szAttributes);

  private:
    struct CAnchor {
        int iRow = 0;
        int iCol = 0;
        const std::string* pText = nullptr;
    };
    std::map<std::string, CAnchor, std::less<>> m_mapAnchors;  // by group number ("si")
};
