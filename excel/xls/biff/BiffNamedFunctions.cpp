// The worksheet functions a .xls file cannot call by number: newer than the format, or the
// Analysis ToolPak's, which the format only knew as an add-in. A .xls file calls them by name.
#include "platform/AsciiCase.h"
#include "excel/xls/biff/BiffFormula.h"
#include "excel/xls/biff/BiffFunctions.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Names built here get the prefix in this lower-case spelling, whatever case the input used.
// HasFuturePrefix matches it in any letter case.
constexpr std::string_view kFuturePrefix = "_xlfn.";

// Excel 2007's new functions: .xlsx files name them plainly, .xls files as "_xlfn." names.
constexpr std::array<std::string_view, 12> kExcel2007 = {
    "AVERAGEIF",        "AVERAGEIFS", "COUNTIFS",     "CUBEKPIMEMBER", "CUBEMEMBER", "CUBEMEMBERPROPERTY",
    "CUBERANKEDMEMBER", "CUBESET",    "CUBESETCOUNT", "CUBEVALUE",     "IFERROR",    "SUMIFS",
};

// The Analysis ToolPak's functions: built in since Excel 2007 (.xlsx names them plainly), an
// add-in's functions in a .xls file (EXTERNNAME records of the add-in SUPBOOK).
constexpr std::string_view kAnalysisToolPak[] = {
    "ACCRINT",    "ACCRINTM",    "AMORDEGRC",   "AMORLINC",  "BESSELI", "BESSELJ",   "BESSELK",
    "BESSELY",    "BIN2DEC",     "BIN2HEX",     "BIN2OCT",   "COMPLEX", "CONVERT",   "COUPDAYBS",
    "COUPDAYS",   "COUPDAYSNC",  "COUPNCD",     "COUPNUM",   "COUPPCD", "CUMIPMT",   "CUMPRINC",
    "DEC2BIN",    "DEC2HEX",     "DEC2OCT",     "DELTA",     "DISC",    "DOLLARDE",  "DOLLARFR",
    "DURATION",   "EDATE",       "EFFECT",      "EOMONTH",   "ERF",     "ERFC",      "FACTDOUBLE",
    "FVSCHEDULE", "GCD",         "GESTEP",      "HEX2BIN",   "HEX2DEC", "HEX2OCT",   "IMABS",
    "IMAGINARY",  "IMARGUMENT",  "IMCONJUGATE", "IMCOS",     "IMDIV",   "IMEXP",     "IMLN",
    "IMLOG10",    "IMLOG2",      "IMPOWER",     "IMPRODUCT", "IMREAL",  "IMSIN",     "IMSQRT",
    "IMSUB",      "IMSUM",       "INTRATE",     "ISEVEN",    "ISODD",   "LCM",       "MDURATION",
    "MROUND",     "MULTINOMIAL", "NETWORKDAYS", "NOMINAL",   "OCT2BIN", "OCT2DEC",   "OCT2HEX",
    "ODDFPRICE",  "ODDFYIELD",   "ODDLPRICE",   "ODDLYIELD", "PRICE",   "PRICEDISC", "PRICEMAT",
    "QUOTIENT",   "RANDBETWEEN", "RECEIVED",    "SERIESSUM", "SQRTPI",  "TBILLEQ",   "TBILLPRICE",
    "TBILLYIELD", "WEEKNUM",     "WORKDAY",     "XIRR",      "XNPV",    "YEARFRAC",  "YIELD",
    "YIELDDISC",  "YIELDMAT",
};

// Functions of Excel 2010 and later: both formats name them with the "_xlfn." prefix (some
// with a further "_xlws." one, kept as written).
constexpr std::string_view kLater[] = {
    "ACOT",
    "ACOTH",
    "AGGREGATE",
    "ARABIC",
    "ARRAYTOTEXT",
    "BASE",
    "BETA.DIST",
    "BETA.INV",
    "BINOM.DIST",
    "BINOM.DIST.RANGE",
    "BINOM.INV",
    "BITAND",
    "BITLSHIFT",
    "BITOR",
    "BITRSHIFT",
    "BITXOR",
    "BYCOL",
    "BYROW",
    "CEILING.MATH",
    "CEILING.PRECISE",
    "CHISQ.DIST",
    "CHISQ.DIST.RT",
    "CHISQ.INV",
    "CHISQ.INV.RT",
    "CHISQ.TEST",
    "CHOOSECOLS",
    "CHOOSEROWS",
    "COMBINA",
    "CONCAT",
    "CONFIDENCE.NORM",
    "CONFIDENCE.T",
    "COT",
    "COTH",
    "COVARIANCE.P",
    "COVARIANCE.S",
    "CSC",
    "CSCH",
    "DAYS",
    "DECIMAL",
    "DROP",
    "ENCODEURL",
    "ERF.PRECISE",
    "ERFC.PRECISE",
    "EXPAND",
    "EXPON.DIST",
    "F.DIST",
    "F.DIST.RT",
    "F.INV",
    "F.INV.RT",
    "F.TEST",
    "FIELDVALUE",
    "FILTER",
    "FILTERXML",
    "FLOOR.MATH",
    "FLOOR.PRECISE",
    "FORECAST.ETS",
    "FORECAST.ETS.CONFINT",
    "FORECAST.ETS.SEASONALITY",
    "FORECAST.ETS.STAT",
    "FORECAST.LINEAR",
    "FORMULATEXT",
    "GAMMA",
    "GAMMA.DIST",
    "GAMMA.INV",
    "GAMMALN.PRECISE",
    "GAUSS",
    "GROUPBY",
    "HSTACK",
    "HYPGEOM.DIST",
    "IFNA",
    "IFS",
    "IMAGE",
    "IMCOSH",
    "IMCOT",
    "IMCSC",
    "IMCSCH",
    "IMSEC",
    "IMSECH",
    "IMSINH",
    "IMTAN",
    "ISFORMULA",
    "ISO.CEILING",
    "ISOMITTED",
    "ISOWEEKNUM",
    "LAMBDA",
    "LET",
    "LOGNORM.DIST",
    "LOGNORM.INV",
    "MAKEARRAY",
    "MAP",
    "MAXIFS",
    "MINIFS",
    "MODE.MULT",
    "MODE.SNGL",
    "MUNIT",
    "NEGBINOM.DIST",
    "NETWORKDAYS.INTL",
    "NORM.DIST",
    "NORM.INV",
    "NORM.S.DIST",
    "NORM.S.INV",
    "NUMBERVALUE",
    "PDURATION",
    "PERCENTILE.EXC",
    "PERCENTILE.INC",
    "PERCENTOF",
    "PERCENTRANK.EXC",
    "PERCENTRANK.INC",
    "PERMUTATIONA",
    "PHI",
    "PIVOTBY",
    "POISSON.DIST",
    "QUARTILE.EXC",
    "QUARTILE.INC",
    "RANDARRAY",
    "RANK.AVG",
    "RANK.EQ",
    "REDUCE",
    "REGEXEXTRACT",
    "REGEXREPLACE",
    "REGEXTEST",
    "RRI",
    "SCAN",
    "SEC",
    "SECH",
    "SEQUENCE",
    "SHEET",
    "SHEETS",
    "SKEW.P",
    "SORT",
    "SORTBY",
    "STDEV.P",
    "STDEV.S",
    "STOCKHISTORY",
    "SWITCH",
    "T.DIST",
    "T.DIST.2T",
    "T.DIST.RT",
    "T.INV",
    "T.INV.2T",
    "T.TEST",
    "TAKE",
    "TEXTAFTER",
    "TEXTBEFORE",
    "TEXTJOIN",
    "TEXTSPLIT",
    "TOCOL",
    "TOROW",
    "TRIMRANGE",
    "UNICHAR",
    "UNICODE",
    "UNIQUE",
    "VALUETOTEXT",
    "VAR.P",
    "VAR.S",
    "VSTACK",
    "WEBSERVICE",
    "WEIBULL.DIST",
    "WORKDAY.INTL",
    "WRAPCOLS",
    "WRAPROWS",
    "XLOOKUP",
    "XMATCH",
    "XOR",
};

// A template because kExcel2007 is a std::array and the other lists are plain arrays; std::begin
// and std::end take both. The comparison is exact and the lists are upper case, so a caller must
// convert the name first. The search is linear and needs no sorted list.
template <class List>
bool Holds(const List& list, std::string_view szUpper) {
    return std::find(std::begin(list), std::end(list), szUpper) != std::end(list);
}

// The size test is strict, so the bare prefix with no name after it does not count, and callers
// can cut the prefix off knowing that at least one character remains.
bool HasFuturePrefix(std::string_view sz) {
    return sz.size() > kFuturePrefix.size() &&
           EqualsIgnoringAsciiCase(sz.substr(0, kFuturePrefix.size()), kFuturePrefix);
}

std::string UpperAscii(std::string_view sz) {
    std::string out(sz);
    // std::toupper is undefined for negative values other than EOF, and a byte of a UTF-8 name can
    // be negative as a plain char, hence the cast.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Turns a formula's function name into the name a .xls file stores, with a flag that is true just
// for the add-in's functions. "sumifs" gives "_xlfn.SUMIFS" and false, "edate" gives "EDATE" and
// true, "xor" gives "_xlfn.XOR" and false. The result is empty both for a function that has a
// number and for an unknown name, so a caller that must tell these apart has to ask
// FindBiffFunction.
std::optional<CBiffNamedFunction> BiffNamedFunctionOf(std::string_view szFormulaName) {
    std::string upper = UpperAscii(szFormulaName);
    if (HasFuturePrefix(upper)) {
        // Both views point into upper, which must stay alive and unchanged while they are used;
        // the result copies the text.
        std::string_view rest = std::string_view(upper).substr(kFuturePrefix.size());
        // The further prefix is set aside for the lookup alone: "_xlfn._xlws.SORT" is looked up as
        // "SORT", but the result is built from rest and so keeps both prefixes. It is compared in
        // upper case because upper has been converted.
        std::string_view bare = rest.substr(0, 6) == "_XLWS." ? rest.substr(6) : rest;
        if (Holds(kExcel2007, bare) || Holds(kLater, bare))
            return CBiffNamedFunction{std::string(kFuturePrefix) + std::string(rest), false};
        // A prefixed name is settled here and does not fall through to the lookups below. The
        // add-in's list is not consulted, so "_xlfn.EDATE" gives no result.
        return std::nullopt;
    }
    // A function with a number is called by that number, so this test comes before the lists of
    // named functions.
    if (FindBiffFunction(upper)) return std::nullopt;
    if (Holds(kExcel2007, upper)) return CBiffNamedFunction{std::string(kFuturePrefix) + upper, false};
    // Add-in functions are stored without the prefix; the flag tells the caller that the name
    // belongs to the add-in.
    if (Holds(kAnalysisToolPak, upper)) return CBiffNamedFunction{upper, true};
    // Written without its prefix (as typed): the file wants the prefix.
    if (Holds(kLater, upper)) return CBiffNamedFunction{std::string(kFuturePrefix) + upper, false};
    return std::nullopt;
}

// The way back from a stored name to the one used in formulas. "_xlfn.IFERROR" becomes "IFERROR",
// since Excel 2007's functions are written plainly, while "_xlfn.XOR" keeps its prefix. A name
// without the prefix, such as an add-in's "EDATE", is returned unchanged.
std::string FormulaNameOfBiffNamedFunction(std::string_view szStored) {
    if (HasFuturePrefix(szStored)) {
        std::string rest = UpperAscii(szStored.substr(kFuturePrefix.size()));
        if (Holds(kExcel2007, rest)) return rest;
        // No list is checked for the other prefixed names, so a function unknown to these tables
        // survives too. Just the prefix is put into its standard spelling; the rest keeps its
        // letter case.
        return std::string(kFuturePrefix) + std::string(szStored.substr(kFuturePrefix.size()));
    }
    return std::string(szStored);
}
