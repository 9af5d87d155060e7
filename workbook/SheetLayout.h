#pragma once
// The layout of a translation workbook's worksheet: row 1 is the header ("key", one column per
// language, "版本" the version), rows 2 and below one string each. Header texts and language
// names are GBK; columns and rows count from 1, -1 means absent.

#include <string>
#include <string_view>
#include <vector>

class CWorksheet;

struct CSheetLayout {
    int m_iRowNum = 0;                       // last data row (0: column A is empty down to row 1)
    int m_iColNum = 0;                       // header cells before the first empty one
    int m_iOtherLangNum = 0;                 // language columns other than English and Simplified Chinese
    int m_iKeyCol = -1;                      // header "key"
    int m_iVersionCol = -1;                  // header "版本"
    int m_iEnglishCol = -1;                  // language "英文"
    int m_iChineseCol = -1;                  // language "简体中文"
    int m_iFirstOtherCol = -1;               // first other language column
    std::vector<std::string> m_lstLanguage;  // every language column's name, in header order
};

// The language name of a header text: between the first "（" and "）" when both stand after
// byte 0, else between the first "(" and ")" likewise, else the whole text. A header cell is a
// language column exactly when its language name differs from its text.
std::string LanguageName(std::string_view szHeader);

// The text before the first "（"; "" when there is none.
std::string NativeName(std::string_view szHeader);

// The header texts of row 1 from A1 up to the first empty cell (GBK).
std::vector<std::string> ReadHeaderRow(const CWorksheet& sheet);

// A language column of the header row: a cell whose language name differs from its text.
struct CLanguageColumn {
    int iColumn = 0;
    std::string szName;  // GBK
};

// The language columns of row 1, from A1 up to the first empty cell, in header order (the
// items of the language choice, item n being the n-th of them).
std::vector<CLanguageColumn> LanguageColumnsOf(const CWorksheet& sheet);

// The first language column whose language name is szName (GBK); -1 when none.
int FindLanguageColumn(const CWorksheet& sheet, std::string_view szName);

// The last row, counted up from the last used row, whose column-A cell is not empty; 0 when none.
int FindLastDataRow(const CWorksheet& sheet);

CSheetLayout ReadSheetLayout(const CWorksheet& sheet);

// The language list of the language choice: "%d:%s" (or "%2d:%s" with bWideNumbers) for each
// language name, counted from 0, and the item for all languages at the end when given (GBK).
std::vector<std::string> LanguageChoiceItems(const std::vector<std::string>& lstLanguages, bool bWideNumbers,
                                             const char* szAllItemUtf8);
