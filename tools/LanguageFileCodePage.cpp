/*
 * Guesses a code page by encoding each known language name into its own candidate page and
 * comparing the bytes with the start of the line. One table drives both the guess and the list
 * offered to the user, so a new row reaches both. The variant for a path only fetches the first
 * line and hands it on. Whatever gives no match ends in GBK.
 */
#include "tools/LanguageFileCodePage.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "cfg/CfgFileRead.h"
#include "cfg/CfgText.h"
#include "platform/CodePage.h"

namespace {

// Each code page with the names its languages give themselves (UTF-8).
struct CCodePageLanguages {
    CDisplayCodePage codePage;
    // Unused slots stay null and end the name loop early; the 1252 row fills all ten, so an
    // eleventh name needs a larger array.
    std::array<const char*, 10> lstNativeNames;
};

const CCodePageLanguages kCodePageLanguages[] = {
    {{936, "简体中文 (GBK, 936)"}, {"简体中文"}},
    {{950, "繁体中文 (Big5, 950)"}, {"繁體中文"}},
    {{932, "日语 (Shift-JIS, 932)"}, {"日本語"}},
    {{949, "韩文 (949)"}, {"한국어"}},
    {{1252, "西欧语言 (1252)"},
     {"English", "Deutsch", "Français", "Nederlands", "Português", "Español", "Dansk", "Svenska", "Suomi",
      "Norsk"}},
    {{28592, "中欧语言 (ISO-8859-2)"}, {"Magyar", "Čeština", "Slovenčina", "Polski"}},
    {{28594, "爱沙尼亚语 (ISO-8859-4)"}, {"Eesti"}},
    {{28595, "俄语、保加利亚语 (ISO-8859-5)"}, {"Русский", "Български"}},
    {{28597, "希腊语 (ISO-8859-7)"}, {"Ελληνικά"}},
    {{1254, "意大利语、土耳其语 (1254)"}, {"Italiano", "Türkçe"}},
    {{1255, "希伯来语 (1255)"}, {"עברית"}},
    {{1256, "阿拉伯语 (1256)"}, {"العربية"}},
    {{874, "泰文 (874)"}, {"ไทย"}},
    {{1258, "越南文 (1258)"}, {"Tiếng Việt"}},
    {{65001, "UTF-8 (65001)"}, {"Română"}},
};

bool IsRightToLeft(int iCodePage) {
    return iCodePage == 1255 || iCodePage == 1256;
}

}  // namespace

const std::vector<CDisplayCodePage>& DisplayCodePages() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<CDisplayCodePage> s_list = [] {
        std::vector<CDisplayCodePage> list;
        for (const CCodePageLanguages& entry : kCodePageLanguages) list.push_back(entry.codePage);
        return list;
    }();
    return s_list;
}

int GuessCodePageFromFirstLine(std::string_view firstLine) {
    // Tested before trimming and before the names, so a marked file is UTF-8 whatever language it
    // names.
    if (firstLine.starts_with("\xEF\xBB\xBF")) return kCodePageUtf8;
    const std::string_view text = TrimView(firstLine);
    // Rows are tried in table order and the first match wins.
    for (const CCodePageLanguages& entry : kCodePageLanguages) {
        const int iCodePage = entry.codePage.iCodePage;
        for (const char* szName : entry.lstNativeNames) {
            if (!szName) break;
            const std::string name = Utf8ToCodePage(iCodePage, szName).szBytes;
            if (text.starts_with(name)) return iCodePage;
            // One byte per character: the visual order of a reversed file is the bytes reversed.
            if (IsRightToLeft(iCodePage) && text.ends_with(std::string(name.rbegin(), name.rend())))
                return iCodePage;
        }
    }
    return kCodePageGbk;
}

int GuessLanguageFileCodePage(const std::string& szPath) {
    std::string firstLine;
    if (!ReadFirstLine(szPath, firstLine)) return kCodePageGbk;
    return GuessCodePageFromFirstLine(firstLine);
}
