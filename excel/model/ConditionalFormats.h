#pragma once
// The conditional formats of a worksheet: ranges whose look changes with their values. Rules
// that compare the cell's value or evaluate a formula are read from .xlsx and .xls files and
// carried when a workbook is saved in the other format; other kinds (data bars, colour scales,
// icon sets, ...) are known by their type only, which a .xls file cannot hold.

#include "excel/CellAddress.h"
#include "excel/CellStyle.h"

#include <optional>
#include <string>
#include <vector>

// The change of look a rule applies: only what it sets; the rest stays as the cell has it.
struct CDifferentialFormat {
    std::optional<bool> bBold, bItalic, bStrike;
    std::optional<EUnderline> eUnderline;
    std::optional<std::int32_t> iFontColour;  // 0xRRGGBB
    // The fill: a pattern name as .xlsx files write it ("solid", "gray125", ...; none set: the
    // colours alone), its colours as a differential format uses them (the background colour
    // is the colour of a solid fill).
    std::optional<std::string> szPattern;
    std::optional<std::int32_t> iPatternColour, iBackgroundColour;
    std::optional<CBorderLine> left, right, top, bottom;
    std::optional<std::string> szNumberFormat;  // a format code
    bool operator==(const CDifferentialFormat&) const = default;
};

struct CConditionalRule {
    // The rule type as .xlsx files name it: "cellIs", "expression", "dataBar", "colorScale", ...
    std::string szType;
    // For "cellIs": "between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan",
    // "greaterThanOrEqual", "lessThanOrEqual".
    std::string szOperator;
    // Without "=", relative references counting from the top-left cell of the ranges.
    std::vector<std::string> lstFormulas;
    int iPriority = 0;
    bool bStopIfTrue = false;
    std::optional<CDifferentialFormat> format;
    bool operator==(const CConditionalRule&) const = default;
};

struct CConditionalFormat {
    std::vector<CRangeRef> lstRanges;
    std::vector<CConditionalRule> lstRules;
    bool operator==(const CConditionalFormat&) const = default;
};

struct CConditionalFormats {
    std::vector<CConditionalFormat> lstItems;
    // What a .xls file had that the list lacks (rules of a newer kind, formulas this engine
    // cannot read), to be named when the workbook is saved as .xlsx.
    std::vector<std::string> lstNotRead;
    bool operator==(const CConditionalFormats&) const = default;
};
