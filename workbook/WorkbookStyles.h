#pragma once
// The look the translation workbooks give their cells: the strings' block, the light-blue
// section rows and the font for Chinese and Japanese text.

#include <string_view>

#include "excel/CellAddress.h"

class CWorksheet;

inline constexpr int kSectionFill = 0x99CCFF;  // light blue, 0xRRGGBB

// A window-section text: without surrounding white space it begins with "[" and ends with "]".
bool IsSectionText(std::string_view szText);

// Width 20, height 30, top and left aligned, wrapped, thin black borders, the given fill
// (0xRRGGBB), Times New Roman 12.
void FormatStringCells(CWorksheet& sheet, const CRangeRef& block, int iFillColour);

// The section row r: light blue from column 1 to iLastCol, the section name of A r in each of them.
void MarkSectionRow(CWorksheet& sheet, int iRow, int iLastCol);

// "宋体" for column iCol, rows iFirstRow..iLastRow.
void SetChineseFont(CWorksheet& sheet, int iCol, int iFirstRow, int iLastRow);
