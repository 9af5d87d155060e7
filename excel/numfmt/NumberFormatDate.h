#pragma once
// A date or time section applied to a serial date: days since the workbook's epoch, the
// time of day as the fraction.

#include "excel/numfmt/NumberFormatCode.h"

#include <optional>
#include <string>

// A calendar day as the sheet counts it. The 1900 system has day 0 (1900-01-00) and
// 1900-02-29 (serial 60), kept for compatibility with the first spreadsheets.
struct CSheetDate {
    int iYear = 0;
    int iMonth = 0;
    int iDay = 0;
    int iWeekday = 0;  // 0 Sunday ... 6 Saturday
};

// The day of a whole serial number (iSerial >= 0).
CSheetDate SheetDateOf(long iSerial, bool b1904Dates);

// Text of dValue under the section; nothing when the value is no date (negative, after
// 9999-12-31).
std::optional<std::string> RenderDateSection(const CFormatSection& section, double dValue, bool b1904Dates);
