#pragma once
// TSV fields: tab, line break and backslash escaped so that a field stays one field on one line.

#include <string>
#include <string_view>

// Appends text to line as one TSV field (\t, \n, \r, \\).
void AppendTsvField(std::string& line, std::string_view text);
