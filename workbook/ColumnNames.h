#pragma once
// Column letters and cell names of the translation workbooks: "A".."Z", then "AA".."YY".

#include <string>
#include <string_view>

// 1..26 give one letter, 27..675 two ("AA" is 27, "AZ" 52, "BA" 53, "YY" 675); any other number "".
std::string ColumnLetters(int iColumn);

// The inverse after upper-casing: one letter its place in the alphabet, two letters
// (first - 64) * 26 + (second - 64); -1 for an empty text or more than two letters.
int ColumnNumber(std::string_view szLetters);

// "%s%d": the column's letters and the row, "A1".
std::string CellName(int iColumn, int iRow);
