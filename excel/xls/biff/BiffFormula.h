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

#include <cstdint>

// Bounds on turning tokens into text, against crafted tokens: the text of one formula, and the
// text built while turning all of a workbook's formulas into text, every step counted.
struct CBiffFormulaBudget {
    std::uint64_t iMaxTextBytes = 64u << 10;  // one formula's text, and any part of it
    std::uint64_t iWorkLeft = UINT64_MAX;     // all formulas together
    bool bExhausted = false;                  // iWorkLeft ran out (a formula then gives nullopt)
    std::uint64_t iTooLong = 0;               // formulas given up for their text's length
    // Counts iBytes of text built; false when the work left does not cover them.
    bool Spend(std::uint64_t iBytes) {
        if (iBytes > iWorkLeft) {
            bExhausted = true;
            return false;
        }
        iWorkLeft -= iBytes;
        return true;
    }
};

// What the tokens of a workbook refer to by number.
struct CBiffFormulaNames {
    // Per entry of the workbook's EXTERNSHEET list: the sheet part of a reference as written
    // before "!" ("Sheet2", "'My sheet'", "Sheet1:Sheet3"), or "#REF" for a deleted sheet.
    std::vector<std::string> lstExternSheets;
    // The workbook's defined names in NAME-record order (tokens count them from 1), as a
    // formula writes them; functions the format lacks are names too ("_xlfn.IFERROR").
    std::vector<std::string> lstDefinedNames;
    // Per NAME record (may be shorter): the sheet part of a name local to a sheet ("Data",
    // "'My sheet'"), "" for a name of the whole workbook.
    std::vector<std::string> lstDefinedNameSheets{};
    // The sheet part of the sheet whose formulas are read: its own names show without it.
    std::string szFormulaSheet{};
    // The SUPBOOK records: what tNameX tokens reach through an EXTERNSHEET entry.
    struct CSupBook {
        bool bSelf = false;   // this workbook (its names are the NAME records)
        bool bAddIn = false;  // add-in functions (EDATE, or "_xlfn.IFERROR" as some writers store it)
        std::vector<std::string> lstNames;  // its EXTERNNAME records in order (tokens count from 1)
    };
    std::vector<CSupBook> lstSupBooks{};
    std::vector<int> lstExternSheetBooks{};  // per EXTERNSHEET entry: its SUPBOOK (-1: none)
    // Where the work of turning tokens into text is counted; nullptr: only the default length
    // limit of one formula holds.
    CBiffFormulaBudget* pBudget = nullptr;
};

// The formula text of a token array, for the cell at (iRow, iCol); nullopt when it holds a
// token this engine does not know, or its text would pass the budget of names.pBudget (the
// caller keeps the tokens and the last value).
std::optional<std::string> DecompileBiffFormula(std::string_view szTokens, int iRow, int iCol,
                                                const CBiffFormulaNames& names);
// The same with the data a FORMULA record keeps after the tokens ("rgcb": the values of
// constant arrays such as {1,2;3,4}); without it a constant array gives nullopt.
std::optional<std::string> DecompileBiffFormula(std::string_view szTokens, std::string_view szExtra, int iRow,
                                                int iCol, const CBiffFormulaNames& names);

// The tokens of a shared formula (SHRFMLA, relative references stored as offsets) made into
// the tokens of one cell at (iRow, iCol) that uses it; false when it cannot be done.
bool ExpandSharedBiffFormula(std::string_view szSharedTokens, int iRow, int iCol, std::string& szTokens);

// The size of the token at iPos of a token array, its first byte included; 0 for a token this
// engine does not know or one cut short.
std::size_t BiffTokenSize(std::string_view szTokens, std::size_t iPos);

// A function the .xls function table lacks, as a .xls file calls it: by name, through a
// tName or tNameX token before a tFuncVar with number 255.
struct CBiffNamedFunction {
    // The name the file stores: "_xlfn.IFERROR" for functions newer than the format (a hidden
    // NAME record), "EDATE" for the Analysis ToolPak's (an EXTERNNAME of the add-in SUPBOOK).
    std::string szName;
    bool bAddIn = false;  // true: an EXTERNNAME; false: a NAME record
};

// What a formula's names stand for when it is compiled, and how. The default refuses defined
// names and the functions the table lacks, and compiles a cell's ordinary formula.
struct CBiffCompileOptions {
    // The NAME record (from 1) a defined name stands for; szSheet is the sheet part written
    // before it ("Data" of "Data!Rate"), "" when none. 0: no such name (refused).
    std::function<int(std::string_view szName, std::string_view szSheet)> fnDefinedName;
    // The token that names a function the table lacks (a tName, 5 bytes, or a tNameX, 7 bytes,
    // in their reference class); "" when the workbook cannot name it (refused).
    std::function<std::string(const CBiffNamedFunction& function)> fnNamedFunction;
    // A defined name's formula: references stay references, and a union needs no parentheses
    // ("Data!$A:$A,Data!$1:$1").
    bool bNameFormula = false;
    // An array formula: operators work on whole arrays.
    bool bArrayFormula = false;
};
// The tokens of a formula text (without "="); nullopt when the text uses something this engine
// cannot write (then the caller reports it). References to other sheets ask
// fnExternSheetIndex for the EXTERNSHEET entry of a sheet name (-1: no such sheet).
std::optional<std::string> CompileBiffFormula(
    std::string_view szFormula, const std::function<int(std::string_view szSheet)>& fnExternSheetIndex,
    const CBiffCompileOptions& options = {});

// How a .xls file calls the function a formula text names ("IFERROR", "_xlfn.IFNA", "EDATE"),
// when its table lacks it; nullopt for a function in the table or no function at all.
std::optional<CBiffNamedFunction> BiffNamedFunctionOf(std::string_view szFormulaName);
// The formula text of a function a .xls file calls by name: "_xlfn.IFERROR" -> "IFERROR" (the
// .xlsx format knows the functions of Excel 2007 by their plain name), "_xlfn.IFNA" and "EDATE"
// unchanged.
std::string FormulaNameOfBiffNamedFunction(std::string_view szStored);

// Every defined-name index in the tokens (tName, and tNameX into this workbook's own names
// when bSelfExternSheet says an EXTERNSHEET entry is one) given by fnNew(old); false when the
// tokens cannot be walked or fnNew gives 0 for one.
bool RenumberBiffNames(std::string& szTokens, const std::function<int(int iOld)>& fnNew,
                       const std::function<bool(int iExternSheet)>& bSelfExternSheet);
