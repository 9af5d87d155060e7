/*
 * Answers questions about languages by walking small constant tables from the top and returning
 * the first match. Table entries are UTF-8 and go through GbkText for the comparison, because the
 * names passed in are GBK.
 */
#include "workbook/LanguageTables.h"

#include <array>

#include "cfg/CfgText.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"

namespace {

struct CCodePageRow {
    // The first row fills all 11 places; shorter rows leave null pointers at the end, which the
    // search has to skip. A row with more names needs a larger array.
    std::array<const char*, 11> lstNames;  // UTF-8 here, compared in GBK
    int iCodePage;
};

// A charset name does not always lead to the ISO code page of the same number: ISO8859-2 gives
// 28592, but ISO8859-6 gives 1256.
const CCodePageRow kCodePageRows[] = {
    {{"ISO8859-1", "英文", "德语", "法语", "荷兰", "葡萄牙", "西班牙", "丹麦", "瑞典", "芬兰", "挪威"}, 1252},
    {{"ISO8859-2", "匈牙利", "捷克", "斯洛伐克", "波兰"}, 28592},
    {{"ISO8859-4", "爱沙尼亚语", "爱沙尼亚", "爱沙尼亚文"}, 28594},
    {{"ISO8859-5", "俄语", "保加利亚"}, 28595},
    {{"ISO8859-6", "阿拉伯语"}, 1256},
    {{"ISO8859-7", "希腊"}, 28597},
    {{"ISO8859-8", "希伯来语"}, 1255},
    {{"ISO8859-9", "意大利", "土耳其语"}, 1254},
    {{"ISO8859-11", "泰文", "泰语"}, 874},
    {{"UTF_8", "罗马尼亚语"}, 65001},
    {{"简体中文", "GB2312-0"}, 936},
    {{"繁体中文", "Big5"}, 950},
    {{"日语", "SHIFT-JIS", "日文"}, 932},
    {{"韩文", "KS_C_5601", "韩语"}, 949},
    {{"越南文", "越南语"}, 1258},
};

struct CEnglishName {
    const char* szChinese;  // UTF-8 here, compared in GBK
    const char* szEnglish;
};

const CEnglishName kEnglishNames[] = {
    {"简体中文", "SimChinese"},  {"英文", "English"},        {"俄语", "Russian"},    {"保加利亚", "Bulgaria"},
    {"匈牙利", "Hungary"},       {"希腊", "Greece"},         {"德语", "German"},     {"意大利", "Italy"},
    {"捷克", "Czech"},           {"斯洛伐克", "Slovakia"},   {"法语", "French"},     {"波兰", "Poland"},
    {"荷兰", "Netherlands"},     {"葡萄牙", "Portugal"},     {"西班牙", "Spain"},    {"希伯来语", "Hebrew"},
    {"罗马尼亚语", "Romanian"},  {"土耳其语", "Turkish"},    {"日语", "Japanese"},   {"韩文", "Korean"},
    {"繁体中文", "TradChinese"}, {"泰文", "Thai"},           {"阿拉伯语", "Arabic"}, {"丹麦", "Denmark"},
    {"瑞典", "Sweden"},          {"爱沙尼亚语", "Estonian"}, {"韩语", "Korean"},     {"泰语", "Thai"},
    {"挪威", "Norway"},          {"芬兰", "Finland"},
};

}  // namespace

int CodePageOfLanguage(std::string_view szName) {
    const std::string_view name = TrimView(szName);
    for (const CCodePageRow& row : kCodePageRows)
        for (const char* szEntry : row.lstNames)
            if (szEntry && name == GbkText(szEntry)) return row.iCodePage;
    return kCodePageGbk;
}

std::string EnglishLanguageName(std::string_view szName) {
    // Nothing is trimmed here, unlike in CodePageOfLanguage: a name with a leading blank is not
    // found and gives an empty string.
    for (const CEnglishName& entry : kEnglishNames)
        if (szName == GbkText(entry.szChinese)) return entry.szEnglish;
    return {};
}

bool IsRightToLeftCodePage(int iCodePage) {
    // Of the table's rows only the ISO8859-8 one yields 1255; Arabic gets 1256 and so is not
    // reversed.
    return iCodePage == 1255;
}
