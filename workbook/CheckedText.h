#pragma once
// Cell texts as the translation checks compare and show them. They compare the displayed text
// as Unicode (UTF-8), trimmed of blanks, tabs and line ends, so that two texts a code page
// cannot hold never look alike; they show it in GBK, the result rows' code page.

#include <string>
#include <string_view>

class CWorksheet;

// The displayed text of a cell (UTF-8) without white space at either end.
std::string TrimmedCellText(const CWorksheet& sheet, int iRow, int iCol);

// A translation that is missing: empty once trimmed, or the #N/A error value the checks and
// the generated workbooks leave where a translation is missing.
bool IsUntranslated(const CWorksheet& sheet, int iRow, int iCol, std::string_view szTrimmed);

// The GBK form of a UTF-8 text for a result row; a character GBK cannot hold is written as
// "<U+05D0>" rather than turned into a question mark.
std::string GbkForRow(std::string_view szUtf8);
