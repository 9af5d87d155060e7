#pragma once
// Texts of the workbook commands that the command line must recognise to answer them.

// The question before a changed workbook is written over its file (--save answers yes).
inline constexpr const char* kAskSaveWorkbook = "EXCEL文件已修改，是否保存？";

// The workbook file filters: to open, and to save with .xlsx or .xls offered first.
inline constexpr const char* kWorkbookFilterXlsFirst = "EXCEL文件(*.xls)|*.xls|EXCEL文件(*.xlsx)|*.xlsx||";
inline constexpr const char* kWorkbookFilterXlsxFirst = "EXCEL文件(*.xlsx)|*.xlsx|EXCEL文件(*.xls)|*.xls||";

// The question before a value import from a main configuration file (--english answers yes,
// --chinese no).
inline constexpr const char* kAskImportEnglishValues = "是否导入英文的Value值?\n按“是”选择英文";
