#pragma once
// The standard look of a translation workbook before it is handed on: every column of the table
// 20 wide, window-section cells (a text in square brackets) light blue, every other cell of the
// table in the release colour. Texts, fonts, heights, alignment and borders stay.

class CProgressState;
class CWorkbook;

// Changes the worksheet in memory; false (nothing changed) when the workbook has no such sheet.
// A cancel stops between columns; the caller then leaves the file unsaved.
bool NormalizeWorkbook(CWorkbook& book, int iSheetIndex, int iReleaseColour, CProgressState& progress);
