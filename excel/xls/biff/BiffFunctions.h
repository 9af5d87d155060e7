#pragma once
// The worksheet functions a .xls formula can call, by the number the tokens store for them.
// Internal to the engine: the .xls formula reader and writer share this one table.

#include <string_view>

// How an operand is handed to a function (or a function's result to its caller): as a
// reference the function reads itself, as one value, or as an array of values. The choice
// changes what the spreadsheet computes (a range handed as a value is cut to one cell).
enum class EOperandClass : unsigned char { Reference, Value, Array };

struct CBiffFunction {
    int iIndex;               // the function's number in the token
    std::string_view szName;  // as written in a formula, upper case
    int iMinArgs;
    int iMaxArgs;            // equal to iMinArgs: a fixed count, stored without a count
    bool bVolatile;          // computed again on every change (NOW, OFFSET, ...)
    EOperandClass eReturns;  // Reference for functions that give a range (INDEX, OFFSET)
    // The class of each argument, 'R', 'V' or 'A', or 'P' for one the function hands back as its
    // result (the branches of IF, the choices of CHOOSE): it takes the class the call itself
    // has. The last letter repeats for further arguments.
    std::string_view szArgClasses;

    bool HasFixedArgCount() const { return iMinArgs == iMaxArgs; }
    // The class of argument iArg (from 0) in a call that itself has class eCall.
    EOperandClass ArgClass(int iArg, EOperandClass eCall) const;
};

// nullptr for a number or a name that is not in the table.
const CBiffFunction* FindBiffFunction(int iIndex);
const CBiffFunction* FindBiffFunction(std::string_view szName);  // letter case aside
