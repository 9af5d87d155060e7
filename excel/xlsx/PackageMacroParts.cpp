/*
 * Gathers the macro project part that the workbook's internal relations point to, then that part's
 * relations part and the existing internal targets it names.
 */
#include "excel/xlsx/PackageMacroParts.h"

#include "excel/xlsx/PackageSource.h"

CPackageMacroParts FindPackageMacroParts(CPackageSource& package,
                                         const std::vector<CRelation>& lstWorkbookRelations) {
    CPackageMacroParts parts;
    for (const CRelation& rel : lstWorkbookRelations) {
        if (rel.bExternal || !IsRelationOfKind(rel.szType, "vbaProject")) continue;
        // The id is kept even when the target part is absent, so lstRelationIds can hold entries
        // while IsEmpty() is true.
        parts.lstRelationIds.push_back(rel.szId);
        if (!package.Has(rel.szTarget)) continue;
        parts.lstParts.push_back(rel.szTarget);
        const std::string szRelations = RelationsPartOf(rel.szTarget);
        std::string szXml;
        // A relations part that is absent, unreadable or over 1 MiB leaves just the project part
        // listed.
        if (!package.Has(szRelations) || !package.Read(szRelations, szXml, 1u << 20)) continue;
        parts.lstParts.push_back(szRelations);
        // Signatures and the project's data go with it; nothing else refers to them.
        for (const CRelation& inner : ParseRelations(szXml, rel.szTarget))
            if (!inner.bExternal && package.Has(inner.szTarget)) parts.lstParts.push_back(inner.szTarget);
    }
    return parts;
}
