#pragma once
// A realistic translation workbook for the benchmarks: key, Simplified Chinese, English,
// fifteen more languages and the version; a bracketed section row (light blue) every few rows,
// and some "#N/A" cells (yellow) where a translation is missing.

#include "excel/ExcelResult.h"

#include <string>

CExcelResult GenerateTranslationWorkbook(const std::string& szPath, int iDataRows, unsigned iSeed = 1);

// The benchmarks' workbook of 50,000 rows, written once per run to the temporary folder.
const std::string& BenchWorkbook();
