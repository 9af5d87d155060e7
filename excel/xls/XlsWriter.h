#pragma once
// Writes a workbook as a .xls file (BIFF8 in a compound file). A workbook read from a .xls
// file is saved as an editor would: every record the model does not hold passes through
// unchanged, sheets that did not change are copied byte for byte, and only the shared strings,
// the sheet list, added formats and the cell tables of changed sheets are written again; the
// other streams of the file (summary information, macros) are carried over. Any other
// workbook (new, read from .xlsx, or from a BIFF5 file) is written from the model.
// Internal to the engine: callers use CWorkbook::SaveAs.

#include "excel/xls/biff/BiffFormula.h"
#include "excel/xls/biff/BiffWriter.h"
#include "excel/ExcelResult.h"
#include "excel/model/SharedFormulaGroups.h"
#include "excel/Worksheet.h"
#include "excel/xls/XlsSource.h"
#include "excel/xls/XlsStyleExport.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CWorkbook;
class CXlsCommentDrawings;
struct CDefinedName;

class CXlsWriter {
  public:
    // Writes the file; a file being replaced is replaced only once the new one is complete.
    static CExcelResult Write(const CWorkbook& book, const std::string& szPath);
    // The whole file as bytes.
    static CExcelResult BuildFile(const CWorkbook& book, std::string& szBytes);
    // The workbook stream alone.
    static CExcelResult BuildStream(const CWorkbook& book, std::string& szStream);

  private:
    // A sheet of the file to write, in order: a worksheet of the model, a sheet of the file
    // read, or both.
    struct CSheetSlot {
        const CWorksheet* pSheet = nullptr;
        const CXlsSheetSource* pSource = nullptr;
        std::size_t iSourceIndex = 0;  // in CXlsSource::lstSheets, when pSource is set
    };

    CXlsWriter(const CWorkbook& book, std::string& out);
    CExcelResult Run();
    bool WritesCells(const CSheetSlot& slot) const;
    void PlanSheets();
    CExcelResult CheckLimits() const;
    CExcelResult PrepareStyles();
    void ReadExternSheets();
    int ExternSheetIndexOf(std::string_view szSheet) const;

    // ---- defined names and the functions the format calls by name
    // A NAME record of the file written, in order (tName tokens count them from 1).
    struct CNameEntry {
        std::string szName;                  // built-in names with "_xlnm."
        const CWorksheet* pSheet = nullptr;  // local to this worksheet
        int iSourceTab = 0;                  // a kept record: its sheet field as the file had it
        bool bFunction = false;              // names a function ("_xlfn.IFERROR")
        bool bHidden = false;
        std::string szFormula;  // a record written from the model
        int iSourceIndex = 0;   // a record copied from the file: its number there (from 1)
    };
    CExcelResult PlanNames();
    void PlanNamesOfFile();
    void PlanNamesOfModel();
    static CNameEntry NameEntryOf(const CDefinedName& name);
    void RegisterFunctionsOf(std::string_view szFormula);
    CExcelResult CheckNamedFunctions();
    int NameIndexOf(std::string_view szName, std::string_view szSheet, const CWorksheet* pFormulaSheet) const;
    std::string NamedFunctionToken(const CBiffNamedFunction& function) const;
    CBiffCompileOptions CompileOptions(const CWorksheet* pFormulaSheet) const;
    void WriteNameRecords();
    void WriteNameRecord(const CNameEntry& entry);
    void WriteAddInBook();
    int SlotOf(const CWorksheet* pSheet) const;  // from 0; -1 when not written

    CExcelResult WriteNewGlobals();
    void WriteNewWindow();
    // SUPBOOK and EXTERNSHEET of a new workbook, when its formulas or names refer to sheets.
    void WriteNewExternSheets();
    // The _FilterDatabase names of filtered sheets whose names do not hold one.
    void WriteFilterDatabaseNames();
    CExcelResult WriteFileGlobals();
    CExcelResult CheckSourceGlobals() const;
    std::uint32_t ReadSourceStrings();
    std::vector<int> NewSheetPositions() const;
    // The file's EXTERNSHEET record starting at lstGlobals[iFirstPart], with its entries of
    // moved sheets renumbered; returns the index of its last CONTINUE part.
    std::size_t WriteMovedExternSheet(std::size_t iFirstPart, const std::vector<int>& lstNewPosition);
    void CopyWindow(const CBiffRecordRef& rec);
    void WriteBoundSheets();
    CExcelResult WriteStrings();

    CExcelResult WriteNewSheet(const CWorksheet& sheet);
    CExcelResult WriteChangedSheet(const CWorksheet& sheet, const CXlsSheetSource& source);
    CExcelResult CopySheet(const CXlsSheetSource& source);
    void CopyRecord(const CBiffRecordRef& rec);

    // INDEX with room for the DBCELL positions, filled in by WriteCellTable.
    std::size_t WriteIndex(const CWorksheet& sheet);
    void WriteColumns(const CWorksheet& sheet);
    void WriteDimensions(const CWorksheet& sheet);
    CExcelResult WriteCellTable(const CWorksheet& sheet, std::size_t iIndexAt);
    void CollectArrayRanges(const CWorksheet& sheet);
    void WriteRow(const CWorksheet::CRow& row, std::uint16_t iDefaultHeight);
    CExcelResult WriteRowCells(const CWorksheet& sheet, const CWorksheet::CRow& row);
    // A cell without a formula; iRow counts from 0.
    void WriteValueCell(const CWorksheet::CCell& cell, std::uint16_t iRow, std::uint16_t iXf);
    CExcelResult WriteFormula(const CWorksheet& sheet, int iRow, const CWorksheet::CCell& cell,
                              std::uint16_t iXf);
    bool RenumberKeptNames(std::string_view szTokens);
    CExcelResult WriteArrayFormula(const CWorksheet& sheet, int iRow, const CWorksheet::CCell& cell,
                                   std::uint16_t iXf, const CRangeRef& array, const std::string& szRgce);
    // A FORMULA record with the cell's last value and the given tokens (with their size first).
    void PutFormulaRecord(const CWorksheet& sheet, int iRow, const CWorksheet::CCell& cell, std::uint16_t iXf,
                          std::string_view szTokens, std::uint16_t iFlags);
    // The STRING record of the text result of the formula just written, if it has one.
    void PutStringAfterFormula();
    // The array formula whose range holds (iRow, iCol) but does not start there; nullptr when none.
    const CRangeRef* ArrayRangeAt(int iRow, int iCol) const;
    void WriteMergedCells(const CWorksheet& sheet);
    void WriteComments(const CWorksheet& sheet);
    void WarnNotCarried(const std::string& szMessage) const;
    void WriteBof(std::uint16_t iType);
    void WriteEof();

    const CWorkbook& m_book;
    const CXlsSource* m_pSource = nullptr;  // set when editing a .xls file read
    std::string& m_out;
    CBiffWriter* m_pWriter = nullptr;
    CXlsStyleExport m_styles;
    std::vector<std::uint16_t> m_lstXfOf;  // XF index per model format written
    CBiffTextRuns m_mapTextRuns;           // formatting runs of the texts written anew
    std::vector<CSheetSlot> m_lstSlots;
    std::vector<std::size_t> m_lstBoundSheetAt;  // where each slot's BOUNDSHEET offset goes
    std::vector<int> m_lstExternSheetOf;         // EXTERNSHEET entry per source sheet (-1: none)
    int m_iSelfSupBook = -1;                     // the file's SUPBOOK of its own sheets
    bool m_bExternSheets = false;                // a new workbook lists its sheets for formulas
    CSharedStringSource m_sstSource;             // the file's own table, copied as it was
    std::size_t m_iSstAt = 0;                    // the SST record, to fill in its reference count
    bool m_bSstWritten = false;
    std::uint32_t m_iStringRefs = 0;
    std::uint32_t m_iDefColWidthAt = 0;              // for the INDEX of the sheet being written
    std::vector<const CWorksheet::CRow*> m_lstRows;  // the rows written of a sheet
    std::vector<std::uint32_t> m_lstCellStarts;      // reused per row block
    std::string m_szTokens;                          // reused per compiled formula
    std::string m_szSharedText;                      // a formula's text for one cell
    // An .xlsx file's shared formula groups keep their text in one cell; a .xls file wants each
    // cell's own formula.
    std::unique_ptr<CSharedFormulaGroups> m_pSharedGroups;  // of the sheet being written
    // The data validation and conditional format records of sheets written from the model,
    // made before the globals so that their colours are in the palette written there.
    std::map<const CWorksheet*, std::string> m_mapRuleRecords;
    std::unique_ptr<CXlsCommentDrawings> m_pCommentDrawings;  // of a workbook written anew
    std::vector<CRangeRef> m_lstArrayRanges;                  // of the sheet being written
    std::string m_szPendingString;                            // the text result of that formula

    std::vector<CNameEntry> m_lstNames;           // the NAME records written
    bool m_bNamesFromModel = false;               // written from the workbook's list, not copied
    bool m_bRenumberNames = false;                // kept formulas' name numbers change
    std::vector<int> m_lstNewNameIndex;           // per NAME record of the file: its new number (0: gone)
    std::vector<std::string> m_lstAddInNames;     // EXTERNNAME records of the add-in SUPBOOK
    int m_iAddInExternSheet = -1;                 // the EXTERNSHEET entry of the add-in SUPBOOK
    std::vector<std::string> m_lstMissingAddIns;  // add-in functions an edited file cannot name
};
