#pragma once
// What reading a .xls file keeps so that saving it again changes only what the program changed:
// the compound file with its other streams (summary information, macros, ...), and the records
// of the workbook stream that the model does not hold (names, drawings, notes, validation,
// conditional formats, window and print settings, ...). Internal to the engine.
//
// The reader (CXlsReader) fills it; the writer (CXlsWriter) passes every kept record through
// unchanged and regenerates only the records listed under "rebuilt" below.

#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/cfb/CompoundFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CWorksheet;

// One sheet substream (worksheet, chart, macro or module sheet) as the file had it.
struct CXlsSheetSource {
    std::uint32_t iBegin = 0;  // offset of its BOF record header in szStream
    std::uint32_t iEnd = 0;    // offset just past its EOF record
    std::uint8_t iType = 0;    // the sheet type byte of its BOUNDSHEET record (0: worksheet)
    std::uint8_t iState = 0;   // the visibility byte of its BOUNDSHEET record
    // Every record of the substream except those the writer rebuilds for a changed worksheet
    // (cells, ROW, DBCELL, INDEX, DIMENSIONS, COLINFO, DEFCOLWIDTH, MERGEDCELLS), in file order.
    std::vector<CBiffRecordRef> lstKept;
    // Position in lstKept before which the rebuilt records of the cell table belong (the place
    // the file had its first ROW or cell record).
    std::size_t iCellTablePosition = 0;
    const CWorksheet* pSheet = nullptr;  // the model's worksheet; nullptr for other sheet types
};

class CXlsSource {
  public:
    CCompoundFile container;   // the whole file; the writer replaces only the workbook stream
    std::string szStreamPath;  // "Workbook" (or the spelling the file used)
    std::string szStream;      // the workbook stream as read
    int iBiffVersion = 8;      // 8, or 5 for BIFF5/BIFF7 files (read; saved as BIFF8)
    std::uint16_t iCodePage = 1200;

    // Globals substream records, in file order, without the rebuilt ones (BOUNDSHEET, SST,
    // EXTSST); FONT, FORMAT, XF, PALETTE, STYLE are kept here as the file had them.
    std::vector<CBiffRecordRef> lstGlobals;
    std::vector<CBiffRecordRef> lstBoundSheets;  // in file order, each with its sheet below
    std::vector<CXlsSheetSource> lstSheets;      // in BOUNDSHEET order

    // The file's NAME records in order (tName tokens count them from 1): what the writer needs
    // to name them in formulas it compiles, and to know whether the model's names changed.
    struct CName {
        std::string szName;      // as formulas write it; built-in names with "_xlnm."
        std::uint16_t iTab = 0;  // 1 + the BOUNDSHEET index of the sheet it is local to; 0: none
        bool bFunction = false;  // it names a function ("_xlfn.IFERROR"), not a value
        // Taken into the workbook's list of names, with this formula and visibility.
        bool bInModel = false;
        std::string szFormula;
        bool bHidden = false;
    };
    std::vector<CName> lstNames;
    // The SUPBOOK record of add-in functions, and its EXTERNNAME names in order; -1: none.
    int iAddInSupBook = -1;
    std::vector<std::string> lstAddInNames;
    // The EXTERNSHEET entry that points at the add-in SUPBOOK (-1: none).
    int iAddInExternSheet = -1;
    // Per EXTERNSHEET entry: whether it points into this workbook (tNameX tokens through it
    // name the NAME records).
    std::vector<bool> lstExternSheetIsSelf;

    std::uint32_t iSstCount = 0;             // strings of the file's SST: the pool's first entries, in order
    std::uint32_t iXfCount = 0;              // XF records of the file: model style i is XF i for i < this
    std::uint32_t iFontCount = 0;            // FONT records of the file (the index 4 is skipped in BIFF)
    std::array<std::int32_t, 56> palette{};  // colours of indexes 8..63, 0xRRGGBB
    bool bCustomPalette = false;             // the file had a PALETTE record
};
