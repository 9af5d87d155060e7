/*
 * Each styling function skips an empty range and applies its own CStyleChange, so where ranges
 * overlap FormatStringCells has to run before MarkSectionRow and SetChineseFont, or it replaces
 * their fill and font.
 */
#include "workbook/WorkbookStyles.h"

#include "cfg/CfgText.h"
#include "excel/Worksheet.h"

bool IsSectionText(std::string_view szText) {
    const std::string_view text = TrimView(szText);
    // The empty test comes first because front() and back() are undefined on an empty view; "[]"
    // passes, a lone "[" does not.
    return !text.empty() && text.front() == '[' && text.back() == ']';
}

void FormatStringCells(CWorksheet& sheet, const CRangeRef& block, int iFillColour) {
    if (block.iLastRow < block.iFirstRow || block.iLastCol < block.iFirstCol) return;
    sheet.SetColumnWidth(block.iFirstCol, block.iLastCol, 20);
    sheet.SetRowHeight(block.iFirstRow, block.iLastRow, 30);
    CStyleChange change;
    change.eVertical = EVerticalAlignment::Top;
    change.eHorizontal = EHorizontalAlignment::Left;
    change.bWrapText = true;
    change.borders = CBorderLine{EBorderStyle::Thin, 0x000000};
    change.iFillColour = iFillColour;
    change.szFontName = "Times New Roman";
    change.dFontSize = 12;
    sheet.ApplyStyle(block, change);
}

void MarkSectionRow(CWorksheet& sheet, int iRow, int iLastCol) {
    if (iLastCol < 1) return;
    CStyleChange change;
    change.iFillColour = kSectionFill;
    sheet.ApplyStyle(CRangeRef{iRow, 1, iRow, iLastCol}, change);
    // With iLastCol 1 there is no further cell to fill; with 4, column 1 is copied over whatever
    // columns 2 to 4 held.
    if (iLastCol > 1)
        sheet.AutoFill(CRangeRef::Cell(iRow, 1), CRangeRef{iRow, 1, iRow, iLastCol}, EAutoFillType::Copy);
}

void SetChineseFont(CWorksheet& sheet, int iCol, int iFirstRow, int iLastRow) {
    if (iLastRow < iFirstRow) return;
    CStyleChange change;
    change.szFontName = "宋体";
    sheet.ApplyStyle(CRangeRef{iFirstRow, iCol, iLastRow, iCol}, change);
}
