/*
 * Builds the result row of a key/value transfer by looking up the operation's texts and letting
 * the outcome choose image and status.
 */
#include "tools/KeyValueRows.h"

#include "platform/ProgramText.h"

namespace {

struct CKeyValueOperationInfo {
    EKeyValueOperation operation;
    const char* szItem;
    const char* szFailedStatus;
};

const CKeyValueOperationInfo kOperations[] = {
    {EKeyValueOperation::ExportKeys, "导出Key值", "错误"},
    {EKeyValueOperation::ExportValues, "导出Value值", "错误"},
    {EKeyValueOperation::ImportValues, "导入Value值", "出错"},
};

}  // namespace

CResultRow MakeKeyValueRow(EKeyValueOperation operation, int iOutcome, const std::string& szRemark) {
    // The first entry is the fallback, so info is valid even for an operation the table lacks.
    const CKeyValueOperationInfo* info = &kOperations[0];
    for (const CKeyValueOperationInfo& entry : kOperations)
        if (entry.operation == operation) info = &entry;
    const std::string szItem = GbkText(info->szItem);
    switch (iOutcome) {
        case kKeyValueDone:
            return MakeResultRow(kImageCorrect, szItem, "成功", szRemark);
        case kKeyValueCancelled:
            return MakeResultRow(kImageUnknown, szItem, "取消", szRemark);
        // Every other number counts as failure: ImportValues with -1 gives "出错", an export "错误".
        default:
            return MakeResultRow(kImageError, szItem, info->szFailedStatus, szRemark);
    }
}
