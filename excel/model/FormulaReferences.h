#pragma once
// Formula text as the spreadsheet writes it (A1 style, without the leading "="), cut into
// tokens, and the references in it moved as the spreadsheet moves them when a formula is
// copied. Internal to the engine.
//
//   ShiftFormulaReferences("SUM(A1:B2)*$C$1", 2, 0)   -> "SUM(A3:B4)*$C$1"
//   ShiftFormulaReferences("A1&\"A1\"", -1, 0)        -> "#REF!&\"A1\""

#include <string>
#include <string_view>
#include <vector>

enum class EFormulaToken {
    Space,       // blanks and line breaks (between two references: their intersection)
    Number,      // 12, 1.5, 1E+20
    Text,        // "text", with "" for a quote inside
    Boolean,     // TRUE, FALSE
    Error,       // #N/A, #REF!, ...; may carry a sheet prefix (Sheet2!#REF!)
    Reference,   // A1, $A$1:B2, A:C, 3:5, with or without a sheet prefix
    Name,        // a defined name, a table reference (Table1[Column]), or anything else word-like
    Function,    // a function's name; the "(" follows as its own token
    Operator,    // + - * / ^ & = <> < <= > >= % :
    Open,        // (
    Close,       // )
    Comma,       // argument separator, or the union of references
    ArrayOpen,   // {
    ArrayClose,  // }
    ArrayRow,    // ; between the rows of a constant array
    Other,       // anything this reading does not understand (kept as it is)
};

// The shape of a reference.
enum class EReferenceShape { Cell, Area, Columns, Rows };

// One end of a reference, rows and columns from 1 (a whole-column reference has no row: 0).
struct CReferencePart {
    int iRow = 0;
    int iCol = 0;
    bool bRowAbsolute = false;  // written with "$"
    bool bColAbsolute = false;
};

struct CFormulaToken {
    EFormulaToken eKind = EFormulaToken::Other;
    std::string_view szText;  // exactly as written, sheet prefix included
    // References (and errors with a sheet prefix): the sheet part as written before "!"
    // ("Sheet2", "'My sheet'"), empty for the formula's own sheet.
    std::string_view szSheet;
    EReferenceShape eShape = EReferenceShape::Cell;
    CReferencePart first;
    CReferencePart last;  // equal to first for a single cell
};

// The tokens of a formula; their texts put together give the formula back unchanged.
std::vector<CFormulaToken> TokenizeFormula(std::string_view szFormula);

// The sheet name a prefix stands for: quotes removed ("'It''s'" -> "It's").
std::string SheetNameOfPrefix(std::string_view szSheet);

// The formula with every relative row moved by iRowOffset and every relative column by
// iColOffset, as when it is copied that far; "$" parts stay. A reference that would leave
// the sheet becomes #REF! (after its sheet prefix). Texts, names, function names and
// everything else stay byte for byte.
std::string ShiftFormulaReferences(std::string_view szFormula, int iRowOffset, int iColOffset);
