#pragma once
// Reads a .xls workbook (BIFF8, and BIFF5/7) into a workbook, keeping in CXlsSource what the
// writer needs to save it again record for record. Internal to the engine: callers use
// CWorkbook::Open.

#include "excel/ExcelResult.h"

#include <cstdint>
#include <string>
#include <string_view>

class CBiffCursor;
class CWorkbook;
class CWorksheet;
class CXlsSource;
struct CBiffRecordRef;
struct CXlsSheetSource;

class CXlsReader {
  public:
    // Fills book (a fresh workbook without sheets) from the bytes of a compound file, and sets
    // its m_pXlsSource. szFileName names the workbook in messages. Damaged input is refused
    // with a message; nothing is read past the bytes the file has.
    static CExcelResult Read(CWorkbook& book, std::string_view szBytes, const std::string& szFileName);

  private:
    struct CGlobals;      // what the globals substream says, for the sheets
    struct CGlobalsPass;  // the records of the globals substream being read
    struct CSheetState;   // one worksheet being filled

    static CExcelResult ReadGlobals(CWorkbook& book, CXlsSource& source, CGlobals& globals,
                                    const std::string& szFileName);
    static CExcelResult ReadGlobalsBof(CBiffCursor& cursor, CXlsSource& source, CGlobals& globals,
                                       const std::string& szFileName);
    static void ResolveExternSheets(CXlsSource& source, CGlobals& globals);
    static CExcelResult ReadSubstream(CXlsSource& source, CGlobals& globals, CXlsSheetSource& sheetSource,
                                      CWorksheet* pSheet, const std::string& szSheetName);
    // Keeps rec in the sheet's records unless the writer builds it anew (bRebuilt), noting
    // where the cell table starts.
    static void KeepSheetRecord(CXlsSheetSource& sheetSource, const CBiffRecordRef& rec, bool bRebuilt,
                                bool& bCellTableSeen);
    static void ReadSheetRecord(CSheetState& state, CBiffCursor& cursor, CXlsSource& source,
                                const CBiffRecordRef& rec, std::string_view szBody);
    static void ReadFormulaString(CSheetState& state, CBiffCursor& cursor, std::string_view szBody);
    static void WarnSheetDamage(const CSheetState& state, std::uint32_t iSstCount,
                                const std::string& szSheetName);
    static void ReadCellRecord(CSheetState& state, std::uint16_t iId, std::string_view szBody);
    static void ReadSharedStringCell(CSheetState& state, int iRow, int iCol0, std::string_view szBody);
    static void ReadTextCell(CSheetState& state, int iRow, int iCol0, std::string_view szBody);
    static void ReadBoolErrCell(CSheetState& state, int iRow, int iCol0, std::string_view szBody);
    static void ReadFormula(CSheetState& state, std::string_view szBody);
    static void ResolveSharedFormula(CSheetState& state, std::uint16_t iId, std::string_view szBody);
    static void ReadSheetLayoutRecord(CSheetState& state, std::uint16_t iId, std::string_view szBody);
    static void ReserveRowsForDimensions(CSheetState& state, std::string_view szBody);
    static void ReadMergedCells(CSheetState& state, std::string_view szBody);
    static void FinishSheet(CSheetState& state);
    // The workbook's defined names from its NAME records, once its sheets are known.
    static void ReadDefinedNames(CWorkbook& book, CXlsSource& source, CGlobals& globals);
};
