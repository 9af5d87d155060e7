#pragma once
// The one result row each key/value transfer ends with, and the questions they ask.

#include <string>

#include "checks/ResultRows.h"

enum class EKeyValueOperation { ExportKeys, ExportValues, ImportValues };

enum EKeyValueOutcome {
    kKeyValueDone = 0,
    kKeyValueFailed = -1,  // export: the file could not be written; import: the file not loaded or written
    kKeyValueCancelled = 2,
};

// The questions, UTF-8; "Yes" chooses English.
inline constexpr const char* kAskExportEnglish = "是否导出英文的Value值?\n按“是”选择英文";
inline constexpr const char* kAskImportEnglish = "是否替换英文的Value值?\n按“是”选择英文";

// The row of an operation's outcome, with a remark (GBK) when there is more to say.
CResultRow MakeKeyValueRow(EKeyValueOperation operation, int iOutcome, const std::string& szRemark = {});
