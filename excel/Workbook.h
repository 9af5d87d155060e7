#pragma once
// A workbook: its worksheets in order, the texts and cell formats they share, and the file it
// was read from. Reads and writes .xlsx/.xlsm and .xls; what it does not understand in a file (charts,
// pictures, comments, tables, macros, custom parts) it keeps and writes back unchanged.
//
//   CWorkbook book;                              // a new workbook: Sheet1, Sheet2, Sheet3
//   CExcelResult r = book.Open("words.xlsx");    // or read one
//   if (!r) show(r.szMessage);
//   book.GetWorksheet(1)->SetValue(2, 2, CCellValue::Text("new"));
//   r = book.Save();                             // in place, safely: temporary file, then rename
//   r = book.SaveAs("copy.xlsx");
//
// Nothing here throws; failures come back as CExcelResult with a message for the user.

#include "excel/model/DefinedNames.h"
#include "excel/ExcelResult.h"
#include "excel/model/ExcelWarning.h"
#include "excel/model/WorkbookLimits.h"
#include "excel/Worksheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CXlsxSource;
class CXlsSource;

class CWorkbook {
  public:
    // A new workbook with three empty worksheets named Sheet1, Sheet2 and Sheet3.
    CWorkbook();
    ~CWorkbook();
    CWorkbook(const CWorkbook&) = delete;
    CWorkbook& operator=(const CWorkbook&) = delete;

    // Reads a workbook file, replacing what this object held. The format is found from the
    // content, not the name. On failure the object is a new empty workbook again. A file beyond
    // the limits (see WorkbookLimits.h) is refused with a message naming the limit.
    CExcelResult Open(const std::string& szPath, const CWorkbookLimits& limits = {});
    // Writes to the file it was read from or last saved as; refuses a workbook never saved.
    CExcelResult Save();
    // Writes to szPath in the format its extension names (.xlsx, .xlsm, .xls); the workbook is from
    // then on that file. A file being replaced is only replaced once the new one is complete.
    CExcelResult SaveAs(const std::string& szPath);
    const std::string& GetPath() const { return m_szPath; }

    int GetWorksheetCount() const { return static_cast<int>(m_lstSheets.size()); }
    // Worksheet n, counted from 1; nullptr when there is no such sheet.
    CWorksheet* GetWorksheet(int n);
    const CWorksheet* GetWorksheet(int n) const;
    CWorksheet* FindWorksheet(std::string_view szName);  // by name, letter case aside
    int IndexOf(const CWorksheet& sheet) const;          // 1-based; 0 when not in this book
    // Adds an empty worksheet named "SheetN" (the first free N) at position n (1 = first);
    // 0 or a position past the end appends it.
    CWorksheet& AddWorksheet(int iPosition = 0);
    // Deletes worksheet n; a workbook keeps at least one worksheet.
    CExcelResult DeleteWorksheet(int n);

    // True when dates count from 1904 instead of 1900.
    bool Uses1904Dates() const { return m_b1904; }
    void SetUses1904Dates(bool b) {
        m_b1904 = b;
        m_bWorkbookChanged = true;
    }

    // The sheet shown when the file is opened (the first when none was chosen).
    CWorksheet* GetActiveSheet();
    const CWorksheet* GetActiveSheet() const;
    void SetActiveSheet(const CWorksheet& sheet);
    // ---- defined names (see DefinedNames.h), in the order the file had them
    const std::vector<CDefinedName>& GetDefinedNames() const { return m_lstNames; }
    // The name a formula on pSheet means by szName (letter case aside): the sheet's own name
    // first, then the workbook's; with pSheet nullptr only the workbook's. nullptr when none.
    const CDefinedName* FindDefinedName(std::string_view szName, const CWorksheet* pSheet = nullptr) const;
    // Adds a name, or gives the one of the same name and scope a new formula ("=" first or
    // not) and visibility. pSheet makes it local to that worksheet of this workbook. Refuses a
    // name the spreadsheet refuses (see IsValidDefinedName) and an empty formula.
    CExcelResult SetDefinedName(std::string_view szName, std::string_view szFormula,
                                const CWorksheet* pSheet = nullptr, bool bHidden = false);
    // Removes the name of that scope; false when there is none. Formulas that use it then
    // show #NAME? in the spreadsheet.
    bool RemoveDefinedName(std::string_view szName, const CWorksheet* pSheet = nullptr);

    // What the last Open and the saves since then had to say although they succeeded: damaged
    // parts skipped while reading, content the saved format could not hold. Open starts a new
    // list; each save adds to it.
    const std::vector<CExcelWarning>& GetWarnings() const { return m_lstWarnings; }
    bool HasWarning(EExcelWarning eKind) const;

  private:
    friend class CWorksheet;
    friend class CXlsxReader;
    friend class CXlsxWriter;
    friend class CXlsReader;
    friend class CXlsWriter;
    friend class CSheetRules;
    friend class CConversionWarnings;

    // A sheet of the workbook that is not a worksheet (chart sheet, dialog sheet): kept as is.
    struct COtherSheet {
        std::string szXml;  // its entry in the workbook part's sheet list
        std::string szRelationId;
        const CWorksheet* pAfter = nullptr;  // the worksheet it follows (nullptr: first)
        int iSourcePosition = -1;
    };

    void Reset(int iSheets);
    // For the readers and writers: records a warning (an identical one only once).
    void Warn(EExcelWarning eKind, std::string szMessage);
    // The sheet settings a save in the format of szExtension (".xls", ".xlsx") is about to lose,
    // as NotCarried warnings.
    std::vector<CExcelWarning> SettingsNotCarried(const std::string& szExtension) const;
    CExcelResult OpenFile(const std::string& szPath);
    std::string FreeSheetName() const;

    std::vector<std::unique_ptr<CWorksheet>> m_lstSheets;
    std::vector<COtherSheet> m_lstOtherSheets;
    std::unique_ptr<CStringPool> m_pStrings;
    std::unique_ptr<CStyleTable> m_pStyles;
    std::unique_ptr<CXlsxSource> m_pXlsxSource;  // the .xlsx file read, kept to copy its untouched parts
    std::unique_ptr<CXlsSource> m_pXlsSource;    // the same for a .xls file read
    std::string m_szPath;
    bool m_b1904 = false;
    bool m_bWorkbookChanged = false;  // sheet list, names or date system changed
    bool m_bFormulasMoved = false;    // the calculation chain no longer matches
    std::vector<CExcelWarning> m_lstWarnings;
    // What the reader of the file being opened accepts, and what it has taken so far.
    CWorkbookLimits m_limits;
    struct CReadCounts {
        std::uint64_t iCells = 0;
        std::uint64_t iFormulas = 0;
        std::uint64_t iFormulaWork = 0;  // bytes of text built from .xls formula tokens
    } m_read;
    const CWorksheet* m_pActiveSheet = nullptr;  // nullptr: the first, or a sheet not modelled
    std::vector<CDefinedName> m_lstNames;
    // The names differ from the ones the file read had (the writer of the same format then
    // writes them from the list instead of passing the file's own through).
    bool m_bNamesChanged = false;
    // Names of the file read that the list does not hold (macros, names of chart sheets, names
    // whose formula could not be read): a save in the other format says it lost them.
    std::vector<std::string> m_lstNamesNotInList;
};
