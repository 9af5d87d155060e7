#include "workbook/SheetLayout.h"

#include <cstdio>

#include "excel/Worksheet.h"
#include "platform/ProgramText.h"
#include "workbook/CellText.h"

namespace {

// The text between the first open and the first close bracket when both stand after byte 0.
bool BetweenBrackets(std::string_view text, std::string_view open, std::string_view close,
                     std::string& szOut) {
    const std::size_t nOpen = text.find(open), nClose = text.find(close);
    if (nOpen == std::string_view::npos || nClose == std::string_view::npos || nOpen == 0 || nClose == 0)
        return false;
    const std::size_t nStart = nOpen + open.size();
    szOut = nClose > nStart ? std::string(text.substr(nStart, nClose - nStart)) : std::string();
    return true;
}

}  // namespace

std::string LanguageName(std::string_view szHeader) {
    std::string szName;
    if (BetweenBrackets(szHeader, GbkText("（"), GbkText("）"), szName)) return szName;
    if (BetweenBrackets(szHeader, "(", ")", szName)) return szName;
    return std::string(szHeader);
}

std::string NativeName(std::string_view szHeader) {
    const std::size_t nOpen = szHeader.find(GbkText("（"));
    return nOpen == std::string_view::npos ? std::string() : std::string(szHeader.substr(0, nOpen));
}

std::vector<std::string> ReadHeaderRow(const CWorksheet& sheet) {
    std::vector<std::string> lstHeader;
    const int iLast = sheet.GetLastColumn();
    for (int c = 1; c <= iLast; ++c) {
        std::string szText = CellTextGbk(sheet, 1, c);
        if (szText.empty()) break;
        lstHeader.push_back(std::move(szText));
    }
    return lstHeader;
}

std::vector<CLanguageColumn> LanguageColumnsOf(const CWorksheet& sheet) {
    std::vector<CLanguageColumn> lstColumns;
    const std::vector<std::string> lstHeader = ReadHeaderRow(sheet);
    for (std::size_t i = 0; i < lstHeader.size(); ++i) {
        std::string szName = LanguageName(lstHeader[i]);
        if (szName != lstHeader[i]) lstColumns.push_back({static_cast<int>(i) + 1, std::move(szName)});
    }
    return lstColumns;
}

int FindLanguageColumn(const CWorksheet& sheet, std::string_view szName) {
    for (const CLanguageColumn& column : LanguageColumnsOf(sheet))
        if (column.szName == szName) return column.iColumn;
    return -1;
}

int FindLastDataRow(const CWorksheet& sheet) {
    for (int r = sheet.GetLastRow(); r >= 1; --r)
        if (!sheet.GetText(r, 1).empty()) return r;
    return 0;
}

CSheetLayout ReadSheetLayout(const CWorksheet& sheet) {
    CSheetLayout layout;
    layout.m_iRowNum = FindLastDataRow(sheet);
    const std::vector<std::string> lstHeader = ReadHeaderRow(sheet);
    layout.m_iColNum = static_cast<int>(lstHeader.size());
    for (int c = 1; c <= layout.m_iColNum; ++c) {
        const std::string& szText = lstHeader[c - 1];
        const std::string szLanguage = LanguageName(szText);
        if (szText == "key") {
            layout.m_iKeyCol = c;
        } else if (szText == GbkText("版本")) {
            layout.m_iVersionCol = c;
        } else if (szLanguage != szText) {
            layout.m_lstLanguage.push_back(szLanguage);
            if (szLanguage == GbkText("英文")) {
                layout.m_iEnglishCol = c;
            } else if (szLanguage == GbkText("简体中文")) {
                layout.m_iChineseCol = c;
            } else {
                ++layout.m_iOtherLangNum;
                if (layout.m_iFirstOtherCol < 0) layout.m_iFirstOtherCol = c;
            }
        }
    }
    return layout;
}

std::vector<std::string> LanguageChoiceItems(const std::vector<std::string>& lstLanguages, bool bWideNumbers,
                                             const char* szAllItemUtf8) {
    std::vector<std::string> lstItems;
    for (std::size_t n = 0; n < lstLanguages.size(); ++n) {
        char szNumber[16];
        std::snprintf(szNumber, sizeof szNumber, bWideNumbers ? "%2d:" : "%d:", static_cast<int>(n));
        lstItems.push_back(szNumber + lstLanguages[n]);
    }
    if (szAllItemUtf8) lstItems.push_back(GbkText(szAllItemUtf8));
    return lstItems;
}
