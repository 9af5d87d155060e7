#pragma once
// The macro project of an .xlsm package: the project part the workbook part points to and the
// parts the project points to in turn (its signatures, its data). A .xlsx file may hold none
// of them. Internal to the engine.

#include "excel/xlsx/XlsxRelations.h"

#include <string>
#include <string_view>
#include <vector>

class CPackageSource;

struct CPackageMacroParts {
    std::vector<std::string> lstParts;        // with the project's own relations part
    std::vector<std::string> lstRelationIds;  // of the workbook part's relations to the project
    bool IsEmpty() const { return lstParts.empty(); }
};

// The macro parts of a package, given the workbook part and its relations.
CPackageMacroParts FindPackageMacroParts(CPackageSource& package,
                                         const std::vector<CRelation>& lstWorkbookRelations);

// The content type a package gives its macro project (often as the default of ".bin").
inline constexpr std::string_view kMacroProjectContentType = "application/vnd.ms-office.vbaProject";
