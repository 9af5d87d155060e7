/*
 * Converts between column numbers counted from 1 and their letters.
 */
#include "workbook/ColumnNames.h"

std::string ColumnLetters(int iColumn) {
    if (iColumn >= 1 && iColumn <= 26) return std::string(1, static_cast<char>('A' + iColumn - 1));
    if (iColumn >= 27 && iColumn <= 675) {
        // 53 gives 52 / 26 = 2 and remainder 0, so "BA"; 52 gives 1 and 25, so "AZ".
        const int iFirst = (iColumn - 1) / 26, iSecond = (iColumn - 1) % 26;
        return {static_cast<char>('A' + iFirst - 1), static_cast<char>('A' + iSecond)};
    }
    return {};
}

int ColumnNumber(std::string_view szLetters) {
    if (szLetters.empty() || szLetters.size() > 2) return -1;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    // 'A' is 65, hence 64. Characters are not checked, so callers must pass letters only.
    if (szLetters.size() == 1) return upper(szLetters[0]) - 64;
    return (upper(szLetters[0]) - 64) * 26 + (upper(szLetters[1]) - 64);
}

std::string CellName(int iColumn, int iRow) {
    return ColumnLetters(iColumn) + std::to_string(iRow);
}
