#pragma once
// Cell texts as the translation-workbook operations see them: the displayed text converted to
// GBK (what they compare, search and show), and a value turned into text as a formula's &""
// turns it.

#include <string>

#include "excel/CellValue.h"

class CWorksheet;

// The cell's displayed text in GBK; "" for an empty cell.
std::string CellTextGbk(const CWorksheet& sheet, int iRow, int iCol);

// A value as text the way appending "" in a formula makes it (UTF-8): a text itself, a number
// in up to 15 significant digits ("0.1", "1E+20"), "TRUE"/"FALSE", "" for an empty cell. An
// error stays the error.
CCellValue ValueAsText(const CCellValue& value);

// A text cell value from GBK bytes.
CCellValue GbkTextValue(const std::string& szGbk);
