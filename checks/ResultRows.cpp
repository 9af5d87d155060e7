/*
 * Turns the outcome of a check into rows for the result list and the text of the detail box.
 * AppendItemRows tests the cases in a fixed order: unusable context, item not meant for language
 * files, passed, then one row per stored finding. RemarkOf words each finding in the style the
 * caller passes, and fixed words go through GbkText so that they can be joined with the findings'
 * GBK texts.
 */
#include "checks/ResultRows.h"

#include "checks/CheckContext.h"
#include "checks/CheckItems.h"
#include "checks/ErrorCodes.h"
#include "checks/FindingCap.h"
#include "platform/ProgramText.h"

namespace {

constexpr const char* kRemarkNoContext = "配置文件未初始化或初始化出错";
constexpr const char* kRemarkLanguageFile = "多语言配置文件，该项未检查!";

// An item number missing from the table gives an empty name.
std::string ItemNameOf(int iItem) {
    const CCheckItemInfo* info = FindCheckItem(iItem);
    return info ? GbkText(info->szName) : std::string();
}

}  // namespace

CResultRow MakeResultRow(int iImage, const std::string& szItem, const char* szStatusUtf8,
                         const std::string& szRemark) {
    CResultRow row;
    row.iImage = iImage;
    row.szItem = szItem;
    row.szStatus = GbkText(szStatusUtf8);
    row.szRemark = szRemark;
    return row;
}

std::string RemarkOf(const CCheckResult& result, ERemarkStyle style) {
    switch (style) {
        case ERemarkStyle::DetailOnly:
            return result.m_szDetail;
        case ERemarkStyle::ErrorText:
            return FormatErrorText(result);
        case ERemarkStyle::WindowAndLine:
            break;
    }
    return GbkText("窗口名称:") + result.m_szWindow + "," + GbkText("行号:") +
           std::to_string(result.m_iLine) + "  " + result.m_szDetail;
}

void AppendItemRows(const CCheckContext* pContext, int iItem, bool bPassed, ERemarkStyle style,
                    std::vector<CResultRow>& rows) {
    const std::string szItem = ItemNameOf(iItem);
    if (!pContext || !pContext->IsOk()) {
        rows.push_back(MakeResultRow(kImageUnknown, szItem, "不明", GbkText(kRemarkNoContext)));
        return;
    }
    const CCheckItemInfo* info = FindCheckItem(iItem);
    // Must precede the test of bPassed, because a skipped item arrives as not passed and would
    // otherwise be treated as a failure.
    if (info && !info->bAppliesToLanguageFiles && !pContext->IsMainFile()) {
        rows.push_back(MakeResultRow(kImageUnknown, szItem, "不明", GbkText(kRemarkLanguageFile)));
        return;
    }
    if (bPassed) {
        rows.push_back(MakeResultRow(kImageCorrect, szItem, "正确"));
        return;
    }
    // A failed item without stored findings adds no row here.
    for (const CCheckResult& result : pContext->GetResults(iItem)) {
        // A finding marked as a warning still shows as an error unless its item has bShowsWarnings
        // set.
        const bool bWarning = info && info->bShowsWarnings && result.m_bWarning;
        rows.push_back(MakeResultRow(bWarning ? kImageWarning : kImageError, szItem,
                                     bWarning ? "警告" : "错误", RemarkOf(result, style)));
    }
    // Comes last so that the count of left-out findings closes the item's list.
    AppendLeftOutRow(szItem, pContext->GetCap(iItem), rows);
}

std::string DetailBoxText(const CResultRow& row, bool bWithFileColumn) {
    if (!bWithFileColumn) return row.szRemark;
    return GbkText("文件名称") + ":" + row.szFile + "\n" + row.szRemark;
}
