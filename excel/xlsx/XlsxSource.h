#pragma once
// What reading a .xlsx file keeps so that saving it again changes only what the program changed:
// the package with every part the model does not hold, and where its main parts live. Internal
// to the engine: the reader (CXlsxReader) fills it, the writer (CXlsxWriter) copies from it.

#include "excel/model/ConditionalFormats.h"
#include "excel/xlsx/PackageSource.h"

#include <cstdint>
#include <string>
#include <vector>

// Where the main parts of a package live; "" for a part it does not have.
struct CXlsxParts {
    std::string szWorkbook = "xl/workbook.xml";
    std::string szStrings;
    std::string szStyles;
    std::string szCalcChain;
};

class CXlsxSource {
  public:
    CPackageSource package;
    CXlsxParts parts;
    std::uint32_t iFileStringCount = 0;                       // shared strings the file had
    std::vector<CDifferentialFormat> lstDifferentialFormats;  // the styles part's <dxfs>, as read
    std::vector<std::string> lstDeletedParts;                 // parts of deleted sheets not to write back
};
