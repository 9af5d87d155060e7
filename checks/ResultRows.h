#pragma once
// Findings as rows of the result list: image, item name, status word, file name (batch only)
// and remark. Every text is GBK.

#include <string>
#include <vector>

class CCheckContext;
struct CCheckResult;

enum EResultImage {
    kImageCorrect = 0,  // green check mark: "正确"
    kImageError = 1,    // orange cross: "错误", "失败", "出错"
    kImageUnknown = 2,  // yellow question mark: "不明", "取消"
    kImageWarning = 3,  // red warning lamp: "警告"
};

struct CResultRow {
    int iImage = kImageUnknown;
    std::string szItem;
    std::string szStatus;
    std::string szFile;  // shown only while the list has the file-name column
    std::string szRemark;

    bool IsErrorOrWarning() const { return iImage == kImageError || iImage == kImageWarning; }
    bool operator==(const CResultRow&) const = default;
};

// How a failed item's findings read in the remark column.
enum class ERemarkStyle {
    WindowAndLine,  // "窗口名称:" window ",行号:" line, two blanks, detail
    DetailOnly,     // the detail alone
    ErrorText,      // the detail text of the finding's error code
};

CResultRow MakeResultRow(int iImage, const std::string& szItem, const char* szStatusUtf8,
                         const std::string& szRemark = {});

// The rows of one item after its check ran (or was skipped): no usable context, an item that
// does not apply to language files, passed, or one row per finding.
void AppendItemRows(const CCheckContext* pContext, int iItem, bool bPassed, ERemarkStyle style,
                    std::vector<CResultRow>& rows);

// The remark of one finding in a style.
std::string RemarkOf(const CCheckResult& result, ERemarkStyle style);

// The text of the detail box for a row: the remark, prefixed by the file name in a batch.
std::string DetailBoxText(const CResultRow& row, bool bWithFileColumn);
