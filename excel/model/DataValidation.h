#pragma once
// The data validation of a worksheet: which entries its cells accept, the message shown when a
// cell is selected and the one shown when an entry is refused. Read from .xlsx and .xls files
// and carried when a workbook is saved in the other format.
//
//   for (const CDataValidation& dv : sheet.GetDataValidations().lstItems)
//       if (dv.eType == EValidationType::List) show(dv.szFormula1);  // "\"yes,no\"" or "$F$1:$F$9"

#include "excel/CellAddress.h"

#include <string>
#include <vector>

enum class EValidationType { Any, Whole, Decimal, List, Date, Time, TextLength, Custom };
enum class EValidationOperator {
    Between,
    NotBetween,
    Equal,
    NotEqual,
    GreaterThan,
    LessThan,
    GreaterThanOrEqual,
    LessThanOrEqual,
};
enum class EValidationErrorStyle { Stop, Warning, Information };

struct CDataValidation {
    std::vector<CRangeRef> lstRanges;  // the cells it applies to
    EValidationType eType = EValidationType::Any;
    EValidationOperator eOperator = EValidationOperator::Between;
    EValidationErrorStyle eErrorStyle = EValidationErrorStyle::Stop;
    bool bAllowBlank = false;
    bool bHideDropDown = false;  // a list without its drop-down arrow
    bool bShowInputMessage = false;
    bool bShowErrorMessage = false;
    int iImeMode = 0;  // the input method's mode: 0 no control, 1 off, 2 on, 3 disabled, 4.. hiragana, ...
    std::string szPromptTitle, szPrompt, szErrorTitle, szError;
    // Without "=", as .xlsx files write them: relative references count from the top-left cell
    // of the first range; a list given in place is a quoted text ("\"a,b,c\"").
    std::string szFormula1, szFormula2;
    bool operator==(const CDataValidation&) const = default;
};

struct CDataValidations {
    std::vector<CDataValidation> lstItems;
    bool bDisablePrompts = false;    // no input message is shown
    int iWindowX = 0, iWindowY = 0;  // where the user moved the input message to
    // What a .xls file had that the list lacks (a formula this engine cannot read), to be named
    // when the workbook is saved as .xlsx.
    std::vector<std::string> lstNotRead;
    bool operator==(const CDataValidations&) const = default;
};
