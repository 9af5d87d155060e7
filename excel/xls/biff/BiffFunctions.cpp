/*
 * Holds the table of worksheet functions that a .xls formula calls by number, with the argument
 * limits, volatility and operand classes of each. The compiler looks a function up by name, checks
 * the argument count against its row, then asks ArgClass for the class of one argument after
 * another. The table is constant, so both lookups hand out pointers into it that stay valid for
 * the whole run and that callers do not own. A name or number without a row gives nullptr.
 */
#include "excel/xls/biff/BiffFunctions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

// These three constants fill the result column; argument classes are letters in the last column,
// read by ArgClass. A function marked R, such as INDEX or OFFSET, can stand where an area is
// expected, so the compiler gives the call whatever class its place asks for.
constexpr EOperandClass R = EOperandClass::Reference;
// The result is a single value. The compiler still raises the call to an array where its place
// asks for one, as for ABS inside SUMPRODUCT.
constexpr EOperandClass V = EOperandClass::Value;
// Marks the functions whose result is a whole block of cells: TRANSPOSE, MINVERSE and MMULT.
constexpr EOperandClass A = EOperandClass::Array;
// A row of the table reads: number stored in the file, name, fewest and most arguments, volatile
// or not, class of the result, argument classes. The last letter also stands for all further
// arguments. NPV with "VR" takes its first argument as a value and the rest as references; VLOOKUP
// with "VRV" and four arguments gets V, R, V, V. The number goes into the compiled formula, so a
// wrong one calls a different function.
constexpr int kMany = 30;  // the most arguments a .xls formula passes to one call

// Ranges handed to aggregating and lookup functions go as references ('R'): handed as values
// the spreadsheet would cut them down to the one cell beside the formula. Functions that work
// on whole arrays element by element take 'A'.
constexpr std::array kFunctions = {
    CBiffFunction{0, "COUNT", 0, kMany, false, V, "R"},
    CBiffFunction{1, "IF", 2, 3, false, R, "VP"},
    CBiffFunction{2, "ISNA", 1, 1, false, V, "V"},
    CBiffFunction{3, "ISERROR", 1, 1, false, V, "V"},
    CBiffFunction{4, "SUM", 0, kMany, false, V, "R"},
    CBiffFunction{5, "AVERAGE", 1, kMany, false, V, "R"},
    CBiffFunction{6, "MIN", 1, kMany, false, V, "R"},
    CBiffFunction{7, "MAX", 1, kMany, false, V, "R"},
    CBiffFunction{8, "ROW", 0, 1, false, V, "R"},
    CBiffFunction{9, "COLUMN", 0, 1, false, V, "R"},
    CBiffFunction{10, "NA", 0, 0, false, V, ""},
    CBiffFunction{11, "NPV", 2, kMany, false, V, "VR"},
    CBiffFunction{12, "STDEV", 1, kMany, false, V, "R"},
    CBiffFunction{13, "DOLLAR", 1, 2, false, V, "V"},
    CBiffFunction{14, "FIXED", 1, 3, false, V, "V"},
    CBiffFunction{15, "SIN", 1, 1, false, V, "V"},
    CBiffFunction{16, "COS", 1, 1, false, V, "V"},
    CBiffFunction{17, "TAN", 1, 1, false, V, "V"},
    CBiffFunction{18, "ATAN", 1, 1, false, V, "V"},
    CBiffFunction{19, "PI", 0, 0, false, V, ""},
    CBiffFunction{20, "SQRT", 1, 1, false, V, "V"},
    CBiffFunction{21, "EXP", 1, 1, false, V, "V"},
    CBiffFunction{22, "LN", 1, 1, false, V, "V"},
    CBiffFunction{23, "LOG10", 1, 1, false, V, "V"},
    CBiffFunction{24, "ABS", 1, 1, false, V, "V"},
    CBiffFunction{25, "INT", 1, 1, false, V, "V"},
    CBiffFunction{26, "SIGN", 1, 1, false, V, "V"},
    CBiffFunction{27, "ROUND", 2, 2, false, V, "V"},
    CBiffFunction{28, "LOOKUP", 2, 3, false, V, "VR"},
    CBiffFunction{29, "INDEX", 2, 4, false, R, "RV"},
    CBiffFunction{30, "REPT", 2, 2, false, V, "V"},
    CBiffFunction{31, "MID", 3, 3, false, V, "V"},
    CBiffFunction{32, "LEN", 1, 1, false, V, "V"},
    CBiffFunction{33, "VALUE", 1, 1, false, V, "V"},
    CBiffFunction{34, "TRUE", 0, 0, false, V, ""},
    CBiffFunction{35, "FALSE", 0, 0, false, V, ""},
    CBiffFunction{36, "AND", 1, kMany, false, V, "R"},
    CBiffFunction{37, "OR", 1, kMany, false, V, "R"},
    CBiffFunction{38, "NOT", 1, 1, false, V, "V"},
    CBiffFunction{39, "MOD", 2, 2, false, V, "V"},
    CBiffFunction{40, "DCOUNT", 3, 3, false, V, "R"},
    CBiffFunction{41, "DSUM", 3, 3, false, V, "R"},
    CBiffFunction{42, "DAVERAGE", 3, 3, false, V, "R"},
    CBiffFunction{43, "DMIN", 3, 3, false, V, "R"},
    CBiffFunction{44, "DMAX", 3, 3, false, V, "R"},
    CBiffFunction{45, "DSTDEV", 3, 3, false, V, "R"},
    CBiffFunction{46, "VAR", 1, kMany, false, V, "R"},
    CBiffFunction{47, "DVAR", 3, 3, false, V, "R"},
    CBiffFunction{48, "TEXT", 2, 2, false, V, "V"},
    CBiffFunction{56, "PV", 3, 5, false, V, "V"},
    CBiffFunction{57, "FV", 3, 5, false, V, "V"},
    CBiffFunction{58, "NPER", 3, 5, false, V, "V"},
    CBiffFunction{59, "PMT", 3, 5, false, V, "V"},
    CBiffFunction{60, "RATE", 3, 6, false, V, "V"},
    CBiffFunction{62, "IRR", 1, 2, false, V, "RV"},
    CBiffFunction{63, "RAND", 0, 0, true, V, ""},
    CBiffFunction{64, "MATCH", 2, 3, false, V, "VR"},
    CBiffFunction{65, "DATE", 3, 3, false, V, "V"},
    CBiffFunction{66, "TIME", 3, 3, false, V, "V"},
    CBiffFunction{67, "DAY", 1, 1, false, V, "V"},
    CBiffFunction{68, "MONTH", 1, 1, false, V, "V"},
    CBiffFunction{69, "YEAR", 1, 1, false, V, "V"},
    CBiffFunction{70, "WEEKDAY", 1, 2, false, V, "V"},
    CBiffFunction{71, "HOUR", 1, 1, false, V, "V"},
    CBiffFunction{72, "MINUTE", 1, 1, false, V, "V"},
    CBiffFunction{73, "SECOND", 1, 1, false, V, "V"},
    CBiffFunction{74, "NOW", 0, 0, true, V, ""},
    CBiffFunction{75, "AREAS", 1, 1, false, V, "R"},
    CBiffFunction{76, "ROWS", 1, 1, false, V, "R"},
    CBiffFunction{77, "COLUMNS", 1, 1, false, V, "R"},
    CBiffFunction{78, "OFFSET", 3, 5, true, R, "RV"},
    CBiffFunction{82, "SEARCH", 2, 3, false, V, "V"},
    CBiffFunction{83, "TRANSPOSE", 1, 1, false, A, "A"},
    CBiffFunction{86, "TYPE", 1, 1, false, V, "V"},
    CBiffFunction{97, "ATAN2", 2, 2, false, V, "V"},
    CBiffFunction{98, "ASIN", 1, 1, false, V, "V"},
    CBiffFunction{99, "ACOS", 1, 1, false, V, "V"},
    CBiffFunction{100, "CHOOSE", 2, kMany, false, R, "VP"},
    CBiffFunction{101, "HLOOKUP", 3, 4, false, V, "VRV"},
    CBiffFunction{102, "VLOOKUP", 3, 4, false, V, "VRV"},
    CBiffFunction{105, "ISREF", 1, 1, false, V, "R"},
    CBiffFunction{109, "LOG", 1, 2, false, V, "V"},
    CBiffFunction{111, "CHAR", 1, 1, false, V, "V"},
    CBiffFunction{112, "LOWER", 1, 1, false, V, "V"},
    CBiffFunction{113, "UPPER", 1, 1, false, V, "V"},
    CBiffFunction{114, "PROPER", 1, 1, false, V, "V"},
    CBiffFunction{115, "LEFT", 1, 2, false, V, "V"},
    CBiffFunction{116, "RIGHT", 1, 2, false, V, "V"},
    CBiffFunction{117, "EXACT", 2, 2, false, V, "V"},
    CBiffFunction{118, "TRIM", 1, 1, false, V, "V"},
    CBiffFunction{119, "REPLACE", 4, 4, false, V, "V"},
    CBiffFunction{120, "SUBSTITUTE", 3, 4, false, V, "V"},
    CBiffFunction{121, "CODE", 1, 1, false, V, "V"},
    CBiffFunction{124, "FIND", 2, 3, false, V, "V"},
    CBiffFunction{125, "CELL", 1, 2, true, V, "VR"},
    CBiffFunction{126, "ISERR", 1, 1, false, V, "V"},
    CBiffFunction{127, "ISTEXT", 1, 1, false, V, "V"},
    CBiffFunction{128, "ISNUMBER", 1, 1, false, V, "V"},
    CBiffFunction{129, "ISBLANK", 1, 1, false, V, "V"},
    CBiffFunction{130, "T", 1, 1, false, V, "R"},
    CBiffFunction{131, "N", 1, 1, false, V, "R"},
    CBiffFunction{140, "DATEVALUE", 1, 1, false, V, "V"},
    CBiffFunction{141, "TIMEVALUE", 1, 1, false, V, "V"},
    CBiffFunction{148, "INDIRECT", 1, 2, true, R, "V"},
    CBiffFunction{162, "CLEAN", 1, 1, false, V, "V"},
    CBiffFunction{163, "MDETERM", 1, 1, false, V, "A"},
    CBiffFunction{164, "MINVERSE", 1, 1, false, A, "A"},
    CBiffFunction{165, "MMULT", 2, 2, false, A, "A"},
    CBiffFunction{169, "COUNTA", 0, kMany, false, V, "R"},
    CBiffFunction{183, "PRODUCT", 0, kMany, false, V, "R"},
    CBiffFunction{184, "FACT", 1, 1, false, V, "V"},
    CBiffFunction{190, "ISNONTEXT", 1, 1, false, V, "V"},
    CBiffFunction{193, "STDEVP", 1, kMany, false, V, "R"},
    CBiffFunction{194, "VARP", 1, kMany, false, V, "R"},
    CBiffFunction{197, "TRUNC", 1, 2, false, V, "V"},
    CBiffFunction{198, "ISLOGICAL", 1, 1, false, V, "V"},
    CBiffFunction{212, "ROUNDUP", 2, 2, false, V, "V"},
    CBiffFunction{213, "ROUNDDOWN", 2, 2, false, V, "V"},
    CBiffFunction{216, "RANK", 2, 3, false, V, "VRV"},
    CBiffFunction{219, "ADDRESS", 2, 5, false, V, "V"},
    CBiffFunction{220, "DAYS360", 2, 3, false, V, "V"},
    CBiffFunction{221, "TODAY", 0, 0, true, V, ""},
    CBiffFunction{227, "MEDIAN", 1, kMany, false, V, "R"},
    CBiffFunction{228, "SUMPRODUCT", 1, kMany, false, V, "A"},
    CBiffFunction{229, "SINH", 1, 1, false, V, "V"},
    CBiffFunction{230, "COSH", 1, 1, false, V, "V"},
    CBiffFunction{231, "TANH", 1, 1, false, V, "V"},
    CBiffFunction{244, "INFO", 1, 1, true, V, "V"},
    CBiffFunction{261, "ERROR.TYPE", 1, 1, false, V, "V"},
    CBiffFunction{276, "COMBIN", 2, 2, false, V, "V"},
    CBiffFunction{279, "EVEN", 1, 1, false, V, "V"},
    CBiffFunction{285, "FLOOR", 2, 2, false, V, "V"},
    CBiffFunction{288, "CEILING", 2, 2, false, V, "V"},
    CBiffFunction{298, "ODD", 1, 1, false, V, "V"},
    CBiffFunction{325, "LARGE", 2, 2, false, V, "RV"},
    CBiffFunction{326, "SMALL", 2, 2, false, V, "RV"},
    CBiffFunction{327, "QUARTILE", 2, 2, false, V, "RV"},
    CBiffFunction{328, "PERCENTILE", 2, 2, false, V, "RV"},
    CBiffFunction{330, "MODE", 1, kMany, false, V, "A"},
    CBiffFunction{336, "CONCATENATE", 0, kMany, false, V, "V"},
    CBiffFunction{337, "POWER", 2, 2, false, V, "V"},
    CBiffFunction{342, "RADIANS", 1, 1, false, V, "V"},
    CBiffFunction{343, "DEGREES", 1, 1, false, V, "V"},
    CBiffFunction{344, "SUBTOTAL", 2, kMany, false, V, "VR"},
    CBiffFunction{345, "SUMIF", 2, 3, false, V, "RVR"},
    CBiffFunction{346, "COUNTIF", 2, 2, false, V, "RV"},
    CBiffFunction{347, "COUNTBLANK", 1, 1, false, V, "R"},
    CBiffFunction{354, "ROMAN", 1, 2, false, V, "V"},
    CBiffFunction{359, "HYPERLINK", 1, 2, false, V, "V"},
    CBiffFunction{361, "AVERAGEA", 1, kMany, false, V, "R"},
    CBiffFunction{362, "MAXA", 1, kMany, false, V, "R"},
    CBiffFunction{363, "MINA", 1, kMany, false, V, "R"},
};

}  // namespace

// iArg counts from 0. eCall is the class already chosen for the call itself and matters only for
// the letter P.
EOperandClass CBiffFunction::ArgClass(int iArg, EOperandClass eCall) const {
    // Has to come first: with no letters, size() - 1 would wrap round to the largest value and the
    // index below would run past the text. The rows without letters are the functions that take no
    // arguments, such as PI and NOW.
    if (szArgClasses.empty()) return EOperandClass::Value;
    // Past the end the last letter is used again: SUM has the single letter R, so its thirtieth
    // argument (iArg 29) is brought down to index 0 and is a reference too. A negative iArg
    // becomes 0 before the cast, which would otherwise make it huge and pick the last letter.
    std::size_t i = std::min(static_cast<std::size_t>(iArg < 0 ? 0 : iArg), szArgClasses.size() - 1);
    switch (szArgClasses[i]) {
        case 'R':
            return EOperandClass::Reference;
        case 'A':
            return EOperandClass::Array;
        case 'P':
            // The argument is handed through as the result of the call, as the branches of IF and
            // CHOOSE are. In SUM(CHOOSE(1,A1:A3)) CHOOSE is asked for a reference, so A1:A3 is
            // compiled as one; in CHOOSE(1,A1)+1 the same argument is a value.
            return eCall;
        // Covers V and also any letter not listed above, so a mistyped letter in the table shows
        // up as a value argument and not as an error.
        default:
            return EOperandClass::Value;
    }
}

// The numbers have gaps, 49 to 55 for one, so they cannot serve as positions in the table and the
// rows are compared one by one.
const CBiffFunction* FindBiffFunction(int iIndex) {
    for (const CBiffFunction& f : kFunctions)
        if (f.iIndex == iIndex) return &f;
    // Callers have to test for this before they use the row.
    return nullptr;
}

// Compares whole names without regard to case: vlookup finds VLOOKUP, while VLOOK finds nothing.
// Blanks around the name are not removed.
const CBiffFunction* FindBiffFunction(std::string_view szName) {
    std::string szUpper(szName);
    // toupper accepts only EOF and the values of an unsigned char. A UTF-8 byte above 0x7F can be
    // negative as a plain char, hence the cast.
    for (char& c : szUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the searched name is raised, so names in the table must be in capitals; a row with a
    // small letter would never be found here.
    for (const CBiffFunction& f : kFunctions)
        if (f.szName == szUpper) return &f;
    // ParseCall then tries the function as one called by name, and refuses the formula if that
    // fails too.
    return nullptr;
}
