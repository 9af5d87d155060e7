#pragma once
// The defined names of a workbook: names for ranges, constants and formulas ("MyRange" for
// Data!$A$1:$A$5, "Rate" for 0.05), the names of print areas, print titles and the autofilter's
// range, each for the whole workbook or local to one worksheet. Both readers fill the list and
// both writers write it, so that names survive a conversion between .xls and .xlsx.
//
//   for (const CDefinedName& name : book.GetDefinedNames())
//       show(name.szName, name.szFormula, name.pSheet ? name.pSheet->GetName() : "");
//   book.SetDefinedName("Rate", "0.05");
//   book.SetDefinedName("_xlnm.Print_Area", "Data!$A$1:$D$20", book.GetWorksheet(1));
//
// Names are written as .xlsx files write them: built-in names with the "_xlnm." prefix
// ("_xlnm.Print_Area", "_xlnm.Print_Titles", "_xlnm._FilterDatabase"); a .xls file stores them
// as a one-character code, which the .xls reader and writer translate.

#include <string>
#include <string_view>
#include <vector>

class CWorksheet;

struct CDefinedName {
    std::string szName;     // "MyRange", "_xlnm.Print_Area"
    std::string szFormula;  // what it stands for, without "=": "Data!$A$1:$A$5", "3.14", "\"text\""
    const CWorksheet* pSheet = nullptr;  // the worksheet it is local to; nullptr: the whole workbook
    bool bHidden = false;                // not listed in the spreadsheet's name manager
    bool operator==(const CDefinedName&) const = default;
};

// The built-in names a .xls file stores as a code (NAME records with the built-in flag): the
// name after "_xlnm." by its code, from 0.
inline constexpr std::string_view kBuiltinDefinedNames[] = {
    "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",         "Database",
    "Criteria",         "Print_Area",      "Print_Titles", "Recorder",        "Data_Form",
    "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase",
};
inline constexpr std::string_view kBuiltinNamePrefix = "_xlnm.";

// The code of a built-in name ("_xlnm.Print_Area" -> 6), -1 for any other name. The part after
// the prefix is compared letter case aside, as the spreadsheet compares names.
int BuiltinNameCode(std::string_view szName);

// True when szName may name a defined name: a letter, "_" or "\" first, then letters, digits,
// "_", "." and "\"; not a cell reference ("A1", "R1C1"), not TRUE or FALSE; at most 255
// characters. Built-in names with their prefix are allowed.
bool IsValidDefinedName(std::string_view szName);
