#pragma once
// Reads an .xlsx/.xlsm package into a workbook. Internal to the engine: callers use
// CWorkbook::Open.

#include "excel/model/CellDamage.h"
#include "excel/ExcelResult.h"
#include "excel/Worksheet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
class xml_node;
}

class CWorkbook;
class CWorksheet;
class CPackageSource;
class CXlsxSource;
struct CRelation;

class CXlsxReader {
  public:
    // Fills book (a fresh workbook without sheets) from the package.
    static CExcelResult Read(CWorkbook& book, CXlsxSource& source);

  private:
    struct CSheetScanState {
        int iLastRow = 0;
        std::size_t iPreviousWidth = 0;
        bool bEnded = false;  // the end of the cell data was met
        // The first sheet is scanned while another thread still reads the shared-string table:
        // its size is unknown and nothing may be added to it. Shared-string indexes are then
        // taken on trust (iSharedLimit is one past the largest) and other texts wait in
        // lstLocalTexts (a cell's iRef is kLocalText + its place there) until the table is read.
        bool bStringsPending = false;
        std::uint32_t iSharedLimit = 0;
        std::vector<std::string> lstLocalTexts;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> lstFormulaStrings;  // formula, shared index
        CCellDamageTally damage;  // cells not read as written, told once the sheet is read
        std::string szRefusal;    // why the scan stopped when the sheet passes a limit
        // Rows met after a row of a higher number (or again), joined to the others once the
        // sheet is read: inserting each where it belongs would move all rows after it, and a
        // sheet written bottom to top would take time growing with the square of its rows.
        std::vector<CWorksheet::CRow> lstLateRows;
    };
    static constexpr std::uint32_t kLocalText = 0x80000000u;
    class CStringsReading;
    class CSheetDataScan;  // one call of ScanSheetData
    class CSheetPieces;    // a worksheet part as its pieces arrive

    static void ReadDefinedNames(CWorkbook& book, const pugi::xml_node& root);
    static CExcelResult ReadSheets(CWorkbook& book, CPackageSource& package, const pugi::xml_node& root,
                                   const std::vector<CRelation>& relations, CStringsReading& strings);

    static CExcelResult ReadSheetFrom(CWorksheet& sheet, CPackageSource& package, const std::string& szPart,
                                      CSheetScanState& scan);
    static void ReadSheetLayout(CWorksheet& sheet, const pugi::xml_node& root);
    // Scans whole rows; the position after the end of the cell data when met, pEnd when not,
    // nullptr when the data is damaged.
    static const char* ScanSheetData(CWorksheet& sheet, const char* pBegin, const char* pEnd,
                                     CSheetScanState& state);
    // Joins the late rows to the rows read in order, as if each had been read in its place.
    static void JoinLateRows(CWorksheet& sheet, CSheetScanState& state);
    // Once the shared-string table is read: checks the indexes taken on trust and adds the
    // waiting texts.
    static void ResolvePendingStrings(CWorksheet& sheet, CSheetScanState& state);
};

// An ISO 8601 date-time ("2024-01-15T10:30:00") as a serial day number; false when malformed.
bool SerialOfIsoDate(std::string_view szIso, bool b1904, double& dSerial);
