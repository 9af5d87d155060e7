#pragma once
// The text a cell shows: a value put through its number format code, as the users' zh-CN
// spreadsheet displays it in a column wide enough for the whole text.
//
// Covered: "General"; digit placeholders 0 # ?, decimal point, thousands separator and
// scaling by trailing commas, percent, scientific notation (E+ E-, engineering "##0.0E+0"),
// fractions ("# ?/?", "?/8"); up to four sections (positive;negative;zero;text) with
// conditions such as [>=100]; colours and other bracket words are ignored; quoted text,
// backslash escapes, "_x" (one blank), "*x" (the fill character once), currency and locale
// tags ("[$¥-804]" shows "¥", "[$-804]" nothing); dates and times in the 1900 system (with
// its 29 February 1900, serial 60) and the 1904 system, 12-hour clocks with AM/PM, A/P or
// 上午/下午, elapsed [h] [m] [s], fractions of a second, CJK weekdays "aaa"/"aaaa".
// Rounding is half away from zero on the 15 significant digits the sheet keeps, so 2.675
// under "0.00" shows "2.68". A date or time out of range shows kNumberFormatOverflow.
// The system long date and time tags ([$-F800], [$-F400]) show as zh-CN Windows writes
// them ("2024年1月15日", "13:30:00"). Month and weekday names are English whatever the locale
// tag; [DBNum] digits are not converted.

#include <string>
#include <string_view>

// What a date out of range (negative, after 9999-12-31) or a value no section takes shows.
inline constexpr std::string_view kNumberFormatOverflow = "########";

// Format code of a built-in number format id, "" for an id without one. The ids whose text
// depends on the language are those of zh-CN: 14 is "yyyy/m/d", 22 "yyyy/m/d h:mm", 5-8 and
// 41-44 the yuan currency and accounting formats, 27-36 and 50-58 the Chinese dates and times.
std::string_view BuiltinNumberFormat(int iFormatId);

// Displayed text (UTF-8) of a number under a format code; "" or "General" is the General
// format. b1904Dates selects the workbook's 1904 date system.
std::string FormatNumber(double dValue, std::string_view szFormatCode, bool b1904Dates);

// Displayed text of a text cell: the fourth section, or a section with "@", applied to it;
// the text itself when the code has neither.
std::string FormatText(std::string_view szText, std::string_view szFormatCode);

// True when the code shows numbers as dates or times (its first section has date or time parts).
bool IsDateFormat(std::string_view szFormatCode);
