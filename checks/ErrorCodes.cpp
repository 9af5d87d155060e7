#include "checks/ErrorCodes.h"

#include <string>

#include "platform/CodePage.h"
#include "platform/ProgramText.h"

namespace {

// One argument of a detail format: a fixed word, or a field of the finding.
enum class EArgument { kNone, kWord, kLine, kWindow, kFile, kDetail };

struct CArgument {
    EArgument kind = EArgument::kNone;  // kNone: past the last argument
    const char* szWord = nullptr;       // UTF-8, for kWord
};

constexpr CArgument Word(const char* szWord) {
    return {EArgument::kWord, szWord};
}
constexpr CArgument kLine{EArgument::kLine};
constexpr CArgument kWindow{EArgument::kWindow};
constexpr CArgument kFile{EArgument::kFile};
constexpr CArgument kDetail{EArgument::kDetail};

constexpr int kMaxArguments = 8;

struct CErrorFormat {
    int iCode;
    const char* szFormat;  // UTF-8; only %s and %d, filled in order from the arguments
    CArgument arguments[kMaxArguments];
};

// The two blanks after the first "%s" of most formats belong to the text.
const CErrorFormat kErrorFormats[] = {
    {kErrorMemory, "动态内存错误", {}},
    {kErrorEmptyType,
     "%s  %s:%d,%s:%s,%s:%s",
     {Word("控件类型非法"), Word("行号"), kLine, Word("窗口名"), kWindow, Word("文件名"), kFile}},
    {kErrorWindowCount, "%s  %s:%s %s", {Word("窗口数量不一致"), Word("文件名"), kFile, kDetail}},
    {kErrorControlCount,
     "%s  %s:%d,%s:%s,%s:%s %s",
     {Word("控件数量不一致"), Word("行号"), kLine, Word("窗口名"), kWindow, Word("文件名"), kFile, kDetail}},
    {kErrorPictureCount,
     "%s  %s:%d,%s:%s,%s:%s %s",
     {Word("图片数量不一致"), Word("行号"), kLine, Word("窗口名"), kWindow, Word("文件名"), kFile, kDetail}},
    {kErrorIncompleteRect,
     "%s  %s:%d,%s:%s,%s:%s %s",
     {Word("控件参数非法"), Word("行号"), kLine, Word("窗口名"), kWindow, Word("文件名"), kFile, kDetail}},
    {kErrorPosition,
     "%s  %s:%d,%s:%s,%s:%s %s",
     {Word("控件参数非法"), Word("行号"), kLine, Word("窗口名"), kWindow, Word("文件名"), kFile, kDetail}},
    {kErrorMaxWindows, "%s  %s:%s %s", {Word("最大窗口数量错误"), Word("文件名"), kFile, kDetail}},
    {kErrorMaxControls, "%s  %s:%s %s", {Word("最大控件数量错误"), Word("文件名"), kFile, kDetail}},
    {kErrorMaxPictures, "%s  %s:%s %s", {Word("最大图片数量错误"), Word("文件名"), kFile, kDetail}},
    {kErrorFileNameLength, "%s  %s:%s %s", {Word("文件名长度错误"), Word("文件名"), kFile, kDetail}},
    {kErrorWindowNameLength,
     "%s  %s:%d,%s:%s,%s:%s %s",
     {Word("窗口名长度错误"), Word("行号"), kLine, Word("窗口名"), kWindow, Word("文件名"), kFile, kDetail}},
    {kErrorStringFormat,
     "%s  %s:%d,%s:%s,%s:%s %s",
     {Word("字符串格式错误"), Word("行号"), kLine, Word("窗口名"), kWindow, Word("文件名"), kFile, kDetail}},
    {kErrorSameKey,
     "%s  %s:%s,%s:%s %s",
     {Word("含有相同名称控件"), Word("窗口名"), kWindow, Word("文件名"), kFile, kDetail}},
    {kErrorPictureUsage, "%s,%s:%s %s", {Word("含有未使用或未定义的图片"), Word("文件名"), kFile, kDetail}},
    {kErrorFileName, "%s,%s:%s %s", {Word("文件名错误"), Word("文件名"), kFile, kDetail}},
    {kErrorConsistency, "%s:%d\n%s:%s\n%s", {Word("行号"), kLine, Word("窗口名"), kWindow, kDetail}},
};

std::string ArgumentText(const CArgument& argument, const CCheckResult& result) {
    switch (argument.kind) {
        case EArgument::kWord:
            return GbkText(argument.szWord);
        case EArgument::kLine:
            return std::to_string(result.m_iLine);
        case EArgument::kWindow:
            return result.m_szWindow;
        case EArgument::kFile:
            return result.m_szFile;  // already GBK, as every text of a finding
        case EArgument::kDetail:
            return result.m_szDetail;
        case EArgument::kNone:
            break;
    }
    return {};
}

// Fills %s and %d in order; the texts are joined as bytes, so a "%" inside a window name or a
// detail is never taken for a conversion.
std::string FillFormat(const CErrorFormat& format, const CCheckResult& result) {
    const std::string& szFormat = GbkText(format.szFormat);
    std::string szText;
    int iNext = 0;
    for (std::size_t i = 0; i < szFormat.size(); ++i) {
        const bool bConversion = szFormat[i] == '%' && i + 1 < szFormat.size() &&
                                 (szFormat[i + 1] == 's' || szFormat[i + 1] == 'd');
        if (!bConversion) {
            szText += szFormat[i];
            continue;
        }
        if (iNext < kMaxArguments) szText += ArgumentText(format.arguments[iNext++], result);
        ++i;
    }
    return szText;
}

}  // namespace

std::string FormatErrorText(const CCheckResult& result) {
    for (const CErrorFormat& format : kErrorFormats)
        if (format.iCode == result.m_iCode) return FillFormat(format, result);
    return GbkText("未知错误");
}
