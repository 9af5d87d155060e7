#pragma once
// One worksheet: its cells, their look, column widths and row heights, and the range
// operations the workbook operations use. Rows and columns count from 1.
//
//   CWorksheet& sheet = *book.GetWorksheet(1);
//   std::string text = sheet.GetText(2, 1);          // what the spreadsheet shows in A2
//   sheet.SetValue(2, 3, CCellValue::Text("hello"));
//   sheet.ApplyStyle(ParseRange("A1:C9"), change);   // fill, font, borders, alignment, wrap
//
// Cells hold text, numbers, booleans or error values, optionally with a formula whose last
// computed value is kept (formulas are not computed here).

#include "excel/CellAddress.h"
#include "excel/model/CellComments.h"
#include "excel/CellStyle.h"
#include "excel/CellValue.h"
#include "excel/model/ConditionalFormats.h"
#include "excel/model/DataValidation.h"
#include "excel/ExcelResult.h"
#include "excel/model/SheetSettings.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CWorkbook;
class CStringPool;
class CStyleTable;

enum class EShiftDirection { Up, Left };
enum class EAutoFillType { Copy, Series };
enum class EHeaderRow { No, Yes, Guess };

class CWorksheet {
  public:
    // ---- identity
    const std::string& GetName() const { return m_szName; }
    // Refuses names the spreadsheet refuses: empty, longer than 31 characters, any of : \ / ? * [ ],
    // a leading or trailing apostrophe, "History", or the name of another sheet (any case).
    CExcelResult SetName(std::string_view szName);
    CWorkbook& GetWorkbook() const { return *m_pBook; }

    // ---- extent
    // The block from the first to the last cell that holds a value or a format; empty for an
    // empty sheet.
    CRangeRef GetUsedRange() const;
    int GetLastRow() const;     // 0 for an empty sheet
    int GetLastColumn() const;  // 0 for an empty sheet

    // ---- contents
    // The text the spreadsheet shows in the cell with its number format in a wide enough column:
    // "" for an empty cell, "TRUE"/"FALSE", error codes such as "#N/A".
    std::string GetText(int iRow, int iCol) const;
    // The displayed texts of columns iFirstCol..iLastCol of one row, into lstTexts (resized to
    // fit; its strings are reused, which makes reading a whole sheet row by row much faster).
    void GetRowTexts(int iRow, int iFirstCol, int iLastCol, std::vector<std::string>& lstTexts) const;
    CCellValue GetValue(int iRow, int iCol) const;
    // The formula with its leading "=", or "" when the cell holds none.
    std::string GetFormula(int iRow, int iCol) const;
    // Sets the value exactly as given (a text stays text even when it looks like a number).
    // The cell keeps its format; a formula in it is removed.
    void SetValue(int iRow, int iCol, const CCellValue& value);
    // Takes the text as the spreadsheet takes a typed entry (see ValueOfTypedText); a text
    // starting with "=" becomes a formula.
    void EnterText(int iRow, int iCol, std::string_view szTyped);
    // "=..." sets a formula (its value is unknown until a spreadsheet computes it); any other
    // text is entered as typed.
    void SetFormula(int iRow, int iCol, std::string_view szFormula);

    // ---- look
    CCellStyle GetStyle(int iRow, int iCol) const;
    void ApplyStyle(const CRangeRef& range, const CStyleChange& change);
    double GetColumnWidth(int iCol) const;  // in characters, as the spreadsheet shows it
    void SetColumnWidth(int iFirstCol, int iLastCol, double dWidth);
    double GetRowHeight(int iRow) const;  // in points
    void SetRowHeight(int iFirstRow, int iLastRow, double dHeight);
    bool IsRowHidden(int iRow) const;
    void SetRowsHidden(int iFirstRow, int iLastRow, bool bHidden);
    bool IsColumnHidden(int iCol) const;
    void SetColumnsHidden(int iFirstCol, int iLastCol, bool bHidden);
    const std::vector<CRangeRef>& GetMergedRanges() const { return m_lstMerged; }
    // Merges a block; merged blocks it overlaps are unmerged first.
    void AddMergedRange(const CRangeRef& range);

    // ---- range operations
    // Removes values and formats.
    void Clear(const CRangeRef& input);
    // Copies values, formulas and formats to the block of the same size whose top-left cell is
    // (iRow, iCol) on target, which may be this sheet or a sheet of another workbook. Formulas
    // are copied as the spreadsheet copies them: relative references move by the distance
    // copied ("=B2*2" copied one row down reads "=B3*2"; "$B$2" stays), a reference moved off
    // the sheet becomes #REF!, and a cell of a shared formula becomes a formula of its own.
    CExcelResult CopyTo(const CRangeRef& input, CWorksheet& target, int iRow, int iCol) const;
    // Copies only the values (formulas become their last value); formats stay as they were.
    CExcelResult PasteValues(const CRangeRef& input, CWorksheet& target, int iRow, int iCol) const;
    // Removes the block; the cells below (Up) or to the right (Left) of it move into its place.
    CExcelResult Delete(const CRangeRef& input, EShiftDirection eShift);
    // Fills destination (which starts or ends with source and extends it in one direction)
    // from source: Copy repeats it; Series continues numbers (and numbers at the end of a text)
    // by the step the source shows, or by 1 for a single cell. Formulas are repeated in both,
    // their relative references moved as CopyTo moves them.
    CExcelResult AutoFill(const CRangeRef& source, const CRangeRef& destination, EAutoFillType eType);
    // Sorts the rows of the block by one of its columns (iKeyCol is a sheet column), keeping
    // the order of equal rows: numbers before texts before booleans before errors, empty cells
    // always last. Texts compare letter case aside, unless bMatchCase (then lower case first);
    // letters beyond ASCII compare by their code points.
    CExcelResult Sort(const CRangeRef& input, int iKeyCol, bool bAscending, bool bMatchCase,
                      EHeaderRow eHeader);
    // Removes, within the block, every row whose cells in the given sheet columns equal an
    // earlier row's (texts letter case aside); the rows below move up. piRemoved gets the count.
    CExcelResult RemoveDuplicates(const CRangeRef& input, const std::vector<int>& lstColumns,
                                  EHeaderRow eHeader, int* piRemoved = nullptr);

    // ---- data validation and conditional formats, as read (carried when saved in the other format)
    const CDataValidations& GetDataValidations() const { return m_validations; }
    const CConditionalFormats& GetConditionalFormats() const { return m_conditionalFormats; }
    // ---- comments (notes) on cells
    const CCellComments& GetComments() const { return m_comments; }
    CCellComments& GetComments() { return m_comments; }

    // ---- view, protection, filter buttons, printing
    const CSheetSettings& GetSettings() const { return m_settings; }
    void SetSettings(const CSheetSettings& settings);
    ESheetVisibility GetVisibility() const;
    void SetVisibility(ESheetVisibility eVisibility);

    // True when the sheet changed since it was read (it is then rewritten on save).
    bool IsChanged() const { return m_bChanged; }

  private:
    friend class CWorkbook;
    friend class CXlsxReader;
    friend class CXlsxWriter;
    friend class CXlsReader;
    friend class CXlsWriter;
    friend class CSharedFormulaGroups;
    friend class CSheetRules;
    friend class CConversionWarnings;

    // 16 bytes: a sheet holds millions of these. A formula cell keeps its last value in its
    // formula record, and the record's index in iRef.
    struct CCell {
        std::uint16_t iCol = 0;
        ECellKind eKind = ECellKind::Empty;  // of the value, or of the formula's last value
        std::uint8_t bFormula = 0;
        std::uint32_t iStyle = 0;
        union {
            double dNumber;      // Number; Boolean as 0 or 1
            std::uint32_t iRef;  // Text: string index; Error: error index; formula: index into m_lstFormula
        };
        CCell() : dNumber(0) {}
    };
    struct CFormula {
        std::string szText;        // without "="
        std::string szAttributes;  // the formula element's attributes as read (shared, array, ...)
        std::string szCachedText;  // a text result, kept here rather than in the shared strings
        double dCachedNumber = 0;  // a number or boolean result
        std::uint32_t iCachedError = 0;
        // The formula's parsed form as a .xls file stores it (the FORMULA record's size and
        // tokens, shared formulas expanded for this cell), to write it back unchanged; "" for
        // a formula not read from a .xls file or moved since.
        std::string szBiffTokens;
    };
    struct CRow {
        int iRow = 0;
        std::uint32_t iStyle = 0;  // the format of new cells in the row (a custom row format); 0: none
        double dHeight = 0;        // 0: default height
        bool bCustomHeight = false;
        std::string szAttributes;     // other attributes as read (style, hidden, outline, ...)
        std::vector<CCell> lstCells;  // by column
    };
    struct CColumn {
        double dWidth = 0;  // 0: default width
        bool bCustomWidth = false;
        std::uint32_t iStyle = 0;  // the format of new cells in the column; 0: none
        std::string szAttributes;
        bool operator==(const CColumn&) const = default;
    };
    struct CRegion;  // a detached block of cells, used by copy, sort and delete

    CWorksheet(CWorkbook& book, std::string szName);

    CStringPool& Strings() const;
    CStyleTable& Styles() const;
    const CCell* FindCell(int iRow, int iCol) const;
    CCell& TouchCell(int iRow, int iCol);  // found or created
    // Found, or created with the format of its row or column (what an empty cell there shows).
    CCell& TouchCellWithDefaultStyle(int iRow, int iCol);
    std::uint32_t DefaultStyleAt(int iRow, int iCol) const;
    void DropKeptAttributes(int iRow, int iCol);  // the cell's content is replaced or moved
    CRow* FindRow(int iRow);
    CRow& TouchRow(int iRow);
    void EraseCell(int iRow, int iCol);
    void PutValue(CCell& cell, const CCellValue& value);
    CCellValue ValueOf(const CCell& cell) const;
    std::string_view TextOf(const CCell& cell) const;
    double NumberOf(const CCell& cell) const {
        return cell.bFormula ? m_lstFormula[cell.iRef].dCachedNumber : cell.dNumber;
    }
    std::uint32_t ErrorOf(const CCell& cell) const {
        return cell.bFormula ? m_lstFormula[cell.iRef].iCachedError : cell.iRef;
    }
    std::string FormatCell(const CCell& cell) const;
    void MarkChanged() { m_bChanged = true; }
    void MarkFormulasMoved();
    CRegion Extract(const CRangeRef& range, bool bRemove);
    void Place(const CRegion& region, const CWorksheet& from, int iRow, int iCol, bool bValuesOnly);

    CWorkbook* m_pBook;
    std::string m_szName;
    std::vector<CRow> m_lstRows;  // by row
    std::vector<CFormula> m_lstFormula;
    std::map<int, CColumn> m_mapColumns;
    std::vector<CRangeRef> m_lstMerged;
    // Attributes of .xlsx cells the model does not read but must write back (vm: a picture in
    // the cell; cm: cell metadata; ph: show phonetic text), by (row, column). They belong to
    // the cell's content: a cell that gets another value, or moves, loses them.
    std::map<std::pair<int, int>, std::string> m_mapCellAttributes;
    CDataValidations m_validations;
    CConditionalFormats m_conditionalFormats;
    CCellComments m_comments;
    double m_dDefaultColumnWidth = 8.43;
    double m_dDefaultRowHeight = 15;
    bool m_bChanged = false;
    CSheetSettings m_settings;
    bool m_bSettingsChanged = false;  // set since read: the file's own settings are rewritten

    // Where the sheet came from in the package ("" for a sheet made here).
    std::string m_szPartName;
    std::string m_szRelationId;
    std::string m_szSheetAttributes;  // other attributes of the workbook's sheet entry (state, ...)
    unsigned m_iSheetId = 0;
    int m_iSourcePosition = -1;  // place in the file's sheet list, for sheet-local names
};

// ParseRange("A1:C9"); an empty range for a malformed name.
CRangeRef ParseRange(std::string_view szName);
