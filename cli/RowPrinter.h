#pragma once
// Result rows on the terminal: an aligned table, JSON or TSV, all UTF-8.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "checks/ResultRows.h"

enum class ERowFormat { Table, Json, Tsv };

// "table" (or empty), "json", "tsv"; false for any other name.
bool ParseRowFormat(std::string_view szName, ERowFormat& format);

void PrintRows(const std::vector<CResultRow>& rows, bool bWithFile, ERowFormat format, std::ostream& out);

// Columns a UTF-8 text takes on a terminal (East Asian wide characters take two).
int DisplayWidth(std::string_view utf8);
