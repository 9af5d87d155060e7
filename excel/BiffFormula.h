#pragma once
// Formulas as .xls files store them: a parsed token array ("rgce") instead of text. Reading a
// .xls file turns the tokens into the text a spreadsheet shows ("SUM(A1:B3)*2", without "=");
// writing a formula the program set turns its text into tokens. Internal to the engine.
//
// Rows and columns here count from 0, as the file stores them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the tokens of a workbook refer to by number.
struct CBiffFormulaNames {
    // Per entry of the workbook's EXTERNSHEET list: the sheet part of a reference as written
    // before "!" ("Sheet2", "'My sheet'", "Sheet1:Sheet3"), or "#REF" for a deleted sheet.
    std::vector<std::string> lstExternSheets;
    // The workbook's defined names in NAME-record order (tokens count them from 1).
    std::vector<std::string> lstDefinedNames;
};

// The formula text of a token array, for the cell at (iRow, iCol); nullopt when it holds a
// token this engine does not know (the caller keeps the tokens and the last value).
std::optional<std::string> DecompileBiffFormula(std::string_view szTokens, int iRow, int iCol,
                                                const CBiffFormulaNames& names);
// The same with the data a FORMULA record keeps after the tokens ("rgcb": the values of
// constant arrays such as {1,2;3,4}); without it a constant array gives nullopt.
std::optional<std::string> DecompileBiffFormula(std::string_view szTokens, std::string_view szExtra, int iRow,
                                                int iCol, const CBiffFormulaNames& names);

// The tokens of a shared formula (SHRFMLA, relative references stored as offsets) made into
// the tokens of one cell at (iRow, iCol) that uses it; false when it cannot be done.
bool ExpandSharedBiffFormula(std::string_view szSharedTokens, int iRow, int iCol, std::string& szTokens);

// The tokens of a formula text (without "="); nullopt when the text uses something this engine
// cannot write (then the caller reports it). References to other sheets ask
// fnExternSheetIndex for the EXTERNSHEET entry of a sheet name (-1: no such sheet).
std::optional<std::string> CompileBiffFormula(std::string_view szFormula,
                                              const std::function<int(std::string_view szSheet)>& fnExternSheetIndex);
