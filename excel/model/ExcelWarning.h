#pragma once
// Something a workbook call did that the user must hear of although the call succeeded:
// a damaged part read as far as it could be, or content the target format cannot hold.

#include <string>

enum class EExcelWarning {
    Damaged,     // part of the file could not be read; what could be read is there
    NotCarried,  // the saved file lacks something the workbook had (its format cannot hold it)
};

struct CExcelWarning {
    EExcelWarning eKind = EExcelWarning::Damaged;
    std::string szMessage;  // names the part, sheet or cell and what happened to it
};
