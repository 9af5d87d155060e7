#pragma once
// What reading a workbook accepts, whatever its format: a file beyond these is refused with a
// message naming the limit, before it can run the process out of memory or time. Each value is
// far above what a real translation workbook reaches (about 20,000 rows in twenty languages,
// a few MB) and low enough to keep the model within a few GB. Tests lower them to show each
// refusal with a small file. The limits of the .xlsx package's parts are CPackageLimits.

#include <cstdint>
#include <string>

// What the .xlsx reader accepts of the package's parts; a part beyond these is refused with a
// message naming it.
struct CPackageLimits {
    std::uint64_t iMaxPartBytes = 512ull << 20;          // one part, uncompressed
    std::uint64_t iMaxSharedStringsBytes = 80ull << 20;  // the shared-string table
    std::uint64_t iMaxTotalBytes = 2ull << 30;           // all parts read, uncompressed
    std::uint64_t iMaxRatio = 250;                       // uncompressed / compressed, for parts over 1 MiB
    std::uint64_t iMaxEntries = 20000;
};

struct CWorkbookLimits {
    // The file is read whole into memory before anything else; 1 GiB is fifty times a large
    // .xls and far more than any .xlsx of a million rows.
    std::uint64_t iMaxFileBytes = 1ull << 30;
    // Cells in all sheets together. A cell takes 16 bytes, up to twice that while its row grows:
    // 50 million cells stay within about 1.6 GB (a full 1,048,576-row sheet of 19 languages is
    // 20 million cells).
    std::uint64_t iMaxCells = 50'000'000;
    // Formula records (each a text, the cached result and the stored tokens: about 150 bytes
    // before its text): 10 million stay within about 1.5 GB.
    std::uint64_t iMaxFormulas = 10'000'000;
    // Texts of the shared-string table; each takes 16 bytes before its characters.
    std::uint64_t iMaxSharedStrings = 16u << 20;
    // The text of one formula, as an .xlsx file writes it or as read from a .xls file's tokens.
    // The spreadsheet allows 8,192 characters (at most 24 KiB as UTF-8); a longer text comes from
    // a crafted file, and the cell is read as its last value with a warning.
    std::uint64_t iMaxFormulaTextBytes = 64u << 10;
    // Text built while turning all formula tokens of a .xls file into text, every step counted
    // (a shared formula is turned into text once per cell that uses it): bounds the time and
    // memory a small file of shared formulas can make the reader spend.
    std::uint64_t iMaxFormulaWorkBytes = 4ull << 30;
    // Sheets of a workbook (the spreadsheet's own limit is memory; real workbooks have tens).
    std::uint64_t iMaxSheets = 10000;
    // Cell formats, fonts and number formats of a .xls file, each: a cell, a format and a font
    // name them by a 16-bit index, so no more can be used; each is turned into a styles part of
    // several times its size.
    std::uint64_t iMaxXlsStyleRecords = 65536;
    // Merged blocks of one sheet; those past it are skipped with a warning.
    std::uint64_t iMaxMergedRanges = 1u << 20;
    // Column formats of one sheet as set from its column entries, each column an entry costs
    // 64 bytes and its attributes: one entry may cover all 16,384 columns, and a file may repeat
    // such entries without end. A sheet formatting every column once costs a few MB; entries
    // past the limit are skipped with a warning.
    std::uint64_t iMaxColumnBytes = 64u << 20;
    CPackageLimits package;
};

// 1048576 -> "1,048,576": counts and sizes in the messages of the limits.
inline std::string GroupedNumber(std::uint64_t iValue) {
    std::string sz = std::to_string(iValue);
    for (std::size_t i = sz.size(); i > 3; i -= 3) sz.insert(i - 3, 1, ',');
    return sz;
}

// The refusals of a sheet whose cells or formulas pass the workbook's limit.
inline std::string TooManyCellsMessage(const std::string& szSheet, std::uint64_t iMaxCells) {
    return "The worksheet \"" + szSheet + "\" is too large to be read safely: the workbook holds more than " +
           GroupedNumber(iMaxCells) + " cells.";
}
inline std::string TooManyFormulasMessage(const std::string& szSheet, std::uint64_t iMaxFormulas) {
    return "The worksheet \"" + szSheet + "\" is too large to be read safely: the workbook holds more than " +
           GroupedNumber(iMaxFormulas) + " formulas.";
}
inline std::string TooManyStringsMessage(std::uint64_t iMaxItems) {
    return "The shared-string table of the workbook is too large to be read safely: it holds more than " +
           GroupedNumber(iMaxItems) + " strings.";
}
inline std::string TooManySheetsMessage(std::uint64_t iMaxSheets) {
    return "The workbook is too large to be read safely: it has more than " + GroupedNumber(iMaxSheets) +
           " sheets.";
}
// The warning of a sheet whose merged blocks past the limit were skipped.
inline std::string MergedRangesSkippedMessage(const std::string& szWhere, std::uint64_t iSkipped,
                                              std::uint64_t iMax) {
    return szWhere + ": " + GroupedNumber(iSkipped) + " merged blocks skipped past the first " +
           GroupedNumber(iMax) + ", too many to be read safely";
}
inline std::string ColumnsSkippedMessage(const std::string& szWhere, std::uint64_t iSkipped) {
    return szWhere + ": " + GroupedNumber(iSkipped) +
           " column entries skipped, their columns formatted over and over, too many to be read safely";
}
