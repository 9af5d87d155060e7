#pragma once
// Reads an .xlsx/.xlsm package into a workbook. Internal to the engine: callers use
// CWorkbook::Open.

#include "excel/ExcelResult.h"

#include <cstddef>
#include <string>

namespace pugi {
class xml_node;
}
#include <string_view>

class CWorkbook;
class CWorksheet;
class CPackageSource;

class CXlsxReader {
  public:
    // Fills book (a fresh workbook without sheets) from the package.
    static CExcelResult Read(CWorkbook& book, CPackageSource& package);
    // Fills a sheet from its part's XML; the buffer is parsed in place and destroyed.
    static CExcelResult ReadSheet(CWorksheet& sheet, std::string& szXml);
    static CExcelResult ReadSharedStrings(CWorkbook& book, std::string& szXml);

  private:
    struct CSheetScanState {
        int iLastRow = 0;
        std::size_t iPreviousWidth = 0;
        bool bEnded = false;  // the end of the cell data was met
    };
    static CExcelResult ReadSheetFrom(CWorksheet& sheet, CPackageSource* pPackage, const std::string& szPart,
                                      std::string* pWhole);
    static void ReadSheetLayout(CWorksheet& sheet, const pugi::xml_node& root);
    // Scans whole rows; the position after the end of the cell data when met, pEnd when not,
    // nullptr when the data is damaged.
    static const char* ScanSheetData(CWorksheet& sheet, const char* pBegin, const char* pEnd,
                                     CSheetScanState& state);
};

// An ISO 8601 date-time ("2024-01-15T10:30:00") as a serial day number; false when malformed.
bool SerialOfIsoDate(std::string_view szIso, bool b1904, double& dSerial);
