#pragma once
// Matching the rows of one translation workbook against another, as the spreadsheet's
// exact-match lookup would: rows are found by their cleaned Chinese-and-English text, or by
// their key inside their window section. Texts are GBK.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "excel/CellValue.h"
#include "workbook/SheetLayout.h"

class CWorksheet;

// Leading white space removed; every double quote, apostrophe and tilde removed; at most the
// first 255 bytes kept; trailing white space removed.
std::string CleanLookupText(std::string_view szText);

// A text matched by key rather than by text: one byte long, containing ":", "~" or "/",
// beginning with "[", or longer than 255 bytes.
bool IsAmbiguousValue(std::string_view szText);

// A window section's header row: its English text ("[name]") and row.
struct CBracketRow {
    std::string szText;
    int iRow = 0;
};

// Every row from 1 to the layout's last data row whose English text begins with "[" and ends
// with "]", in row order.
std::vector<CBracketRow> ReadBracketRows(const CWorksheet& sheet, const CSheetLayout& layout);

// The row of the first entry with that text; 0 when none.
int FindBracketRow(const std::vector<CBracketRow>& lstRows, std::string_view szText);

// The first column of a lookup block: one key per row, found as the spreadsheet's exact-match
// lookup finds it (letter case aside, "*" and "?" in the key as wildcards, the first row from
// the top of the block). Keys are indexed once; a key with wildcards is found by a scan.
class CLookupColumn {
  public:
    // Rows iFirstRow.. of the column; a row without a text (an empty cell, a number) never matches.
    void Add(int iRow, std::string_view szKey);
    void AddNonText(int iRow);

    // The first row at or below iFromRow whose key matches; 0 when none. An empty key, or one
    // longer than a lookup accepts (255 characters), matches nothing.
    int Find(std::string_view szKey, int iFromRow = 0) const;

  private:
    struct CEntry {
        int iRow;
        std::string szFolded;  // "" with bText false: a cell that is no text
        bool bText;
    };
    std::vector<CEntry> m_lstEntries;                           // in row order
    std::unordered_map<std::string, std::vector<int>> m_index;  // folded key -> rows, ascending
};

// The lookup column of a sheet's joined Chinese-and-English texts, rows 2 to the last data row:
// each row's two values turned into text and joined (an error value gives its code), then
// cleaned, as the spreadsheet's join formula pasted as values and cleaned gives them.
CLookupColumn ReadJoinedColumn(const CWorksheet& sheet, const CSheetLayout& layout);

// The lookup column of a sheet's key column, rows 1 to the last data row: the texts as they
// stand (a cell that is no text never matches), or with bCleaned every cell's displayed text
// cleaned as CleanLookupText cleans it.
CLookupColumn ReadKeyColumn(const CWorksheet& sheet, const CSheetLayout& layout, bool bCleaned);

// GBK text with letter case folded as the spreadsheet ignores it: ASCII, full-width Latin,
// Greek and Cyrillic letters.
std::string FoldLetterCase(std::string_view szGbk);

// True when the folded text matches the folded pattern, "*" any run of characters and "?" one.
bool MatchesWildcards(std::string_view szText, std::string_view szPattern);

// What a lookup of column iColumn of the matched row yields, turned into text; an error value
// (#N/A) when iRow is 0.
CCellValue LookupResult(const CWorksheet& sheet, int iRow, int iColumn);
