// The cell data of an .xlsx worksheet, scanned without a document tree: it is most of a
// workbook's bytes, and nearly all of it has one of a few shapes.

#include "excel/xlsx/SharedStringsScan.h"
#include "excel/model/StringPool.h"
#include "excel/Workbook.h"
#include "excel/xlsx/XlsxReader.h"
#include "excel/xlsx/XlsxSource.h"
#include "excel/xml/XmlScanner.h"
#include "excel/xml/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string RawAttributesExcept(std::string_view szAttributes,
                                std::initializer_list<std::string_view> lstSkip) {
    std::string out, decoded;
    std::string_view name, value;
    while (CXmlScanner::NextAttribute(szAttributes, name, value)) {
        if (std::find(lstSkip.begin(), lstSkip.end(), name) != lstSkip.end()) continue;
        decoded.clear();
        CXmlScanner::AppendDecoded(decoded, value);
        out += ' ';
        out += name;
        out += "=\"";
        AppendXmlAttribute(out, decoded);
        out += '"';
    }
    return out;
}

int ParseInt(std::string_view sz, int iDefault) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(sz.data(), sz.data() + sz.size(), v);
    return ec == std::errc() ? v : iDefault;
}

// A row number: too large to be a number at all is past the grid, not no number.
int ParseRowNumber(std::string_view sz, int iDefault) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(sz.data(), sz.data() + sz.size(), v);
    if (ec == std::errc::result_out_of_range)
        return ptr != sz.data() && *sz.data() == '-' ? -1 : kMaxSheetRows + 1;
    return ec == std::errc() ? v : iDefault;
}

double ParseDoubleView(std::string_view sz, bool& bOk) {
    while (!sz.empty() && (sz.front() == ' ' || sz.front() == '+')) sz.remove_prefix(1);
    while (!sz.empty() && sz.back() == ' ') sz.remove_suffix(1);
    double d = 0;
    auto [ptr, ec] = std::from_chars(sz.data(), sz.data() + sz.size(), d);
    bOk = ec == std::errc() && ptr == sz.data() + sz.size() && std::isfinite(d);
    return d;
}

// The column and row of a cell reference ("B7", "$B$7"); either is 0 when it has none, and
// past the grid when it is (no larger than needed to tell).
void ReadReference(std::string_view szRef, int& iCol, int& iRow) {
    const char* p = szRef.data();
    const char* const end = p + szRef.size();
    int col = 0, row = 0;
    if (p < end && *p == '$') ++p;
    for (; p < end; ++p) {
        const unsigned letter = static_cast<unsigned>((*p | 0x20) - 'a');
        if (letter >= 26) break;
        if (col <= kMaxSheetColumns) col = col * 26 + static_cast<int>(letter) + 1;
    }
    if (p < end && *p == '$') ++p;
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        if (digit >= 10) break;
        if (row <= kMaxSheetRows) row = row * 10 + static_cast<int>(digit);
    }
    iCol = col;
    iRow = row;
}

// What one cell element says. Kept from cell to cell so that its strings keep their room.
struct CCellParts {
    int iCol = 0;
    int iRefRow = 0;         // the row its reference names, 0 when none
    std::string_view szRef;  // the reference as written, for a warning
    std::uint32_t iStyle = 0;
    std::string_view szType, szValue;
    bool bHasValue = false, bHasFormula = false, bHasInline = false;
    std::string szFormula, szFormulaAttributes, szInline;
    std::string szKeptAttributes;  // vm, cm, ph as written: a picture in the cell, metadata

    void Reset(int iDefaultCol) {
        iCol = iDefaultCol;
        iRefRow = 0;
        szRef = {};
        iStyle = 0;
        szType = szValue = {};
        bHasValue = bHasFormula = bHasInline = false;
        szKeptAttributes.clear();
    }
    void TakeAttribute(std::string_view szName, std::string_view szValue) {
        if (szName == "vm" || szName == "cm" || szName == "ph") {
            szKeptAttributes += ' ';
            szKeptAttributes += szName;
            szKeptAttributes += "=\"";
            szKeptAttributes += szValue;
            szKeptAttributes += '"';
            return;
        }
        if (szName.size() != 1) return;
        if (szName[0] == 'r') {
            ReadReference(szValue, iCol, iRefRow);
            szRef = szValue;
        } else if (szName[0] == 's')
            iStyle = static_cast<std::uint32_t>(std::max(0, ParseInt(szValue, 0)));
        else if (szName[0] == 't')
            szType = szValue;
    }
};

// The shape nearly every cell has, <c r="B7" s="3" t="s"><v>42</v></c> or <c r="B7" s="3"/>,
// read in one pass over its bytes. Gives where the cell ends, or nullptr for any other shape
// (a prefix, other children, references to decode, ...), which the general path then reads
// from the start: nothing here may be taken differently from how that path takes it.
const char* ReadPlainCell(const char* p, const char* end, CCellParts& cell) {
    while (p < end && IsSpace(*p)) ++p;
    if (end - p < 4 || p[0] != '<' || p[1] != 'c' || !(IsSpace(p[2]) || p[2] == '>' || p[2] == '/'))
        return nullptr;
    p += 2;
    for (;;) {
        while (p < end && IsSpace(*p)) ++p;
        if (p >= end) return nullptr;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') return end - p >= 2 && p[1] == '>' ? p + 2 : nullptr;
        const char* name = p;
        while (p < end && *p != '=' && !IsSpace(*p) && *p != '>' && *p != '/') ++p;
        if (p >= end - 1 || *p != '=' || (p[1] != '"' && p[1] != '\'')) return nullptr;
        const std::string_view szName(name, static_cast<std::size_t>(p - name));
        const char quote = p[1];
        const char* value = p + 2;
        p = static_cast<const char*>(std::memchr(value, quote, static_cast<std::size_t>(end - value)));
        if (!p) return nullptr;
        cell.TakeAttribute(szName, std::string_view(value, static_cast<std::size_t>(p - value)));
        ++p;
    }
    if (end - p >= 4 && std::memcmp(p, "</c>", 4) == 0) return p + 4;
    if (end - p < 3 || std::memcmp(p, "<v>", 3) != 0) return nullptr;
    const char* value = p + 3;
    const char* lt = static_cast<const char*>(std::memchr(value, '<', static_cast<std::size_t>(end - value)));
    if (!lt || end - lt < 8 || std::memcmp(lt, "</v></c>", 8) != 0) return nullptr;
    for (const char* q = value; q < lt; ++q)
        if (*q == '&' || *q == '\r') return nullptr;
    cell.szValue = std::string_view(value, static_cast<std::size_t>(lt - value));
    cell.bHasValue = true;
    return lt + 8;
}

// Any cell element whose start tag was just read: attributes, then value, formula and inline
// string among its children. False when its XML is damaged.
bool ReadCellElement(CXmlScanner& scanner, const CXmlTag& tag, CCellParts& cell, std::string& szValueScratch,
                     std::string& szTextScratch) {
    std::string_view rest = tag.szAttributes, name, value;
    while (CXmlScanner::NextAttribute(rest, name, value)) cell.TakeAttribute(name, value);
    cell.szInline.clear();
    if (tag.bEmpty) return true;
    CXmlTag child;
    while (scanner.NextTag(child)) {
        if (child.bClosing) break;  // </c>
        if (child.szName == "v") {
            if (child.bEmpty) continue;
            cell.szValue = scanner.ReadText(szValueScratch);
            cell.bHasValue = true;
            if (!scanner.NextTag(child) || !child.bClosing) return false;
        } else if (child.szName == "f") {
            cell.bHasFormula = true;
            cell.szFormulaAttributes = RawAttributesExcept(child.szAttributes, {});
            cell.szFormula.clear();
            if (child.bEmpty) continue;
            cell.szFormula = scanner.ReadText(szTextScratch);
            if (!scanner.NextTag(child) || !child.bClosing) return false;
        } else if (child.szName == "is") {
            cell.bHasInline = true;
            if (!child.bEmpty && !ReadRichText(scanner, cell.szInline)) return false;
        } else {
            scanner.SkipElement(child);
        }
    }
    return !scanner.Failed();
}

// Skips a row element whose start tag was just read; how many cells it held.
std::uint64_t SkipRowCountingCells(CXmlScanner& scanner, const CXmlTag& row) {
    if (row.bEmpty) return 0;
    std::uint64_t iCells = 0;
    int iDepth = 1;
    CXmlTag inner;
    while (iDepth > 0 && scanner.NextTag(inner)) {
        if (inner.bClosing) {
            --iDepth;
            continue;
        }
        if (iDepth == 1 && inner.szName == "c") ++iCells;
        if (!inner.bEmpty) ++iDepth;
    }
    return iCells;
}

// What a row element's own attributes say.
struct CRowAttributes {
    int iRow = 0;
    std::string_view szRowNumber;  // as written, for a warning
    double dHeight = 0;
    bool bCustomHeight = false, bOtherAttributes = false, bCustomFormat = false;
    std::uint32_t iStyle = 0;
};

CRowAttributes ReadRowAttributes(std::string_view szAttributes, int iDefaultRow) {
    CRowAttributes row;
    row.iRow = iDefaultRow;
    std::string_view rest = szAttributes, name, value;
    while (CXmlScanner::NextAttribute(rest, name, value)) {
        if (name == "r") {
            row.iRow = ParseRowNumber(value, row.iRow);
            row.szRowNumber = value;
        } else if (name == "ht") {
            bool ok;
            row.dHeight = ParseDoubleView(value, ok);
            if (!ok) row.dHeight = 0;
        } else if (name == "customHeight")
            row.bCustomHeight = value == "1" || value == "true";
        else if (name != "spans")
            row.bOtherAttributes = true;
        if (name == "s") std::from_chars(value.data(), value.data() + value.size(), row.iStyle);
        if (name == "customFormat") row.bCustomFormat = value == "1" || value == "true";
    }
    return row;
}

// Sorts a row's cells by column, keeping the last of several cells at one place, as a later
// write wins.
template <class TCell>
void KeepLastCellOfEachColumn(std::vector<TCell>& cells) {
    std::stable_sort(cells.begin(), cells.end(),
                     [](const auto& a, const auto& b) { return a.iCol < b.iCol; });
    std::vector<TCell> unique;
    for (const auto& cell : cells) {
        if (!unique.empty() && unique.back().iCol == cell.iCol)
            unique.back() = cell;
        else
            unique.push_back(cell);
    }
    cells = std::move(unique);
}

}  // namespace

// One call of ScanSheetData: the rows, and in each the cells, taken into the sheet. Its
// scratch strings keep their room from cell to cell.
class CXlsxReader::CSheetDataScan {
  public:
    CSheetDataScan(CWorksheet& sheet, const char* pBegin, const char* pEnd, CSheetScanState& state)
        : m_sheet(sheet),
          m_pool(sheet.Strings()),
          m_state(state),
          m_pEnd(pEnd),
          m_scanner(pBegin, pEnd),
          // Only the file's table can be pointed at: texts the pool gained since (inline texts of
          // this or an earlier sheet) are no shared strings. While the table is still being read
          // its size is the other thread's to write, so it is not looked at.
          m_bPending(state.bStringsPending),
          m_iFileStrings(m_bPending ? 0 : sheet.GetWorkbook().m_pXlsxSource->iFileStringCount),
          m_b1904(sheet.GetWorkbook().Uses1904Dates()),
          m_counts(sheet.GetWorkbook().m_read),
          m_limits(sheet.GetWorkbook().m_limits) {}

    const char* Run();

  private:
    // What a cell's value gives, before it goes into the cell or its formula's record.
    struct CValue {
        double dNumber = 0;
        std::uint32_t iRef = 0;
        std::uint32_t iSharedOfFormula = kLocalText;  // a formula's text result still to look up
    };

    // Taken once per row or per cell: inlined into Run, as when they were one loop.
    [[gnu::always_inline]] inline bool ReadRow(const CXmlTag& tag);
    [[gnu::always_inline]] inline CWorksheet::CRow& StartRow(const CRowAttributes& attributes,
                                                             const CXmlTag& tag, bool& bAppend);
    [[gnu::always_inline]] inline bool ReadCells(CWorksheet::CRow& row, const CXmlTag& tag, bool& bSorted);
    [[gnu::always_inline]] inline bool TakeCell(CWorksheet::CRow& row, int& iLastCol, bool& bSorted);
    [[gnu::always_inline]] inline void ReadValue(CWorksheet::CCell& cell, CValue& value, int iRow, int iCol);
    [[gnu::always_inline]] inline void ReadSharedStringIndex(CWorksheet::CCell& cell, CValue& value, int iRow,
                                                             int iCol);
    [[gnu::always_inline]] inline void PutText(CWorksheet::CCell& cell, CValue& value, std::string_view text);
    [[gnu::always_inline]] inline bool StoreFormula(CWorksheet::CCell& cell, const CValue& value);

    CWorksheet& m_sheet;
    CStringPool& m_pool;
    CSheetScanState& m_state;
    const char* const m_pEnd;
    CXmlScanner m_scanner;
    const bool m_bPending;
    const std::uint32_t m_iFileStrings;
    const bool m_b1904;
    CWorkbook::CReadCounts& m_counts;
    const CWorkbookLimits& m_limits;
    CWorksheet::CRow m_scratchRow;  // a row out of order, read aside
    CCellParts m_parts;
    std::string m_szValueScratch, m_szTextScratch, m_szCachedText, m_szDecoded;
};

// A row element whose start tag was just read; false when the scan must stop.
bool CXlsxReader::CSheetDataScan::ReadRow(const CXmlTag& tag) {
    const CRowAttributes attributes = ReadRowAttributes(tag.szAttributes, m_state.iLastRow + 1);
    const int iRow = attributes.iRow;
    if (iRow < 1 || iRow > kMaxSheetRows) {
        m_state.damage.Count(
            ECellDamage::RowOutsideGrid, 0, 0,
            attributes.szRowNumber.empty() ? std::string_view(std::to_string(iRow)) : attributes.szRowNumber);
        m_state.damage.AddSkippedCells(ECellDamage::RowOutsideGrid, SkipRowCountingCells(m_scanner, tag));
        return !m_scanner.Failed();
    }
    m_state.iLastRow = iRow;
    bool bAppend = false;
    CWorksheet::CRow& row = StartRow(attributes, tag, bAppend);
    bool bSorted = true;
    if (!ReadCells(row, tag, bSorted) || m_scanner.Failed()) return false;
    if (!bSorted) KeepLastCellOfEachColumn(row.lstCells);
    m_state.iPreviousWidth = row.lstCells.size();
    // A row out of order (or repeated) joins the rows read so far once the sheet is read.
    if (!bAppend) m_state.lstLateRows.push_back(std::move(m_scratchRow));
    return true;
}

// The row the cells go into: a new last row of the sheet, or the scratch row when it comes out
// of order.
CWorksheet::CRow& CXlsxReader::CSheetDataScan::StartRow(const CRowAttributes& attributes, const CXmlTag& tag,
                                                        bool& bAppend) {
    bAppend = m_sheet.m_lstRows.empty() || m_sheet.m_lstRows.back().iRow < attributes.iRow;
    CWorksheet::CRow* row = &m_scratchRow;
    if (bAppend) {
        m_sheet.m_lstRows.emplace_back();
        row = &m_sheet.m_lstRows.back();
    } else {
        m_scratchRow = CWorksheet::CRow();
    }
    row->iRow = attributes.iRow;
    // Rows of one sheet are mostly alike in width: no growing step by step.
    row->lstCells.reserve(m_state.iPreviousWidth);
    row->dHeight = attributes.dHeight;
    row->bCustomHeight = attributes.bCustomHeight;
    row->iStyle = attributes.bCustomFormat ? attributes.iStyle : 0;
    if (attributes.bOtherAttributes)
        row->szAttributes = RawAttributesExcept(tag.szAttributes, {"r", "spans", "ht", "customHeight"});
    return *row;
}

// The cells of the row up to its end tag; false when the scan must stop.
bool CXlsxReader::CSheetDataScan::ReadCells(CWorksheet::CRow& row, const CXmlTag& tag, bool& bSorted) {
    int iLastCol = 0;
    while (!tag.bEmpty) {
        m_parts.Reset(iLastCol + 1);
        if (const char* after = ReadPlainCell(m_scanner.Position(), m_pEnd, m_parts)) {
            m_scanner.MoveTo(after);
        } else {
            CXmlTag inner;
            if (!m_scanner.NextTag(inner) || inner.bClosing) break;  // </row>
            if (inner.szName != "c") {
                m_scanner.SkipElement(inner);
                continue;
            }
            m_parts.Reset(iLastCol + 1);
            if (!ReadCellElement(m_scanner, inner, m_parts, m_szValueScratch, m_szTextScratch)) return false;
        }
        if (!TakeCell(row, iLastCol, bSorted)) return false;
    }
    return true;
}

// Takes the cell just read into the row; false when the sheet passes a limit.
bool CXlsxReader::CSheetDataScan::TakeCell(CWorksheet::CRow& row, int& iLastCol, bool& bSorted) {
    const int iRow = row.iRow;
    const int iCol = m_parts.iCol;
    CCellDamageTally& damage = m_state.damage;
    if (iCol < 1 || iCol > kMaxSheetColumns) {
        if (iCol > kMaxSheetColumns)
            damage.Count(ECellDamage::ColumnOutsideGrid, iRow, iCol,
                         m_parts.szRef.empty() ? std::string_view("after XFD") : m_parts.szRef);
        else
            damage.Count(ECellDamage::NoColumn, iRow, iCol, m_parts.szRef);
        return true;
    }
    if (m_parts.iRefRow != iRow && m_parts.iRefRow != 0)
        damage.Count(ECellDamage::RowContradicted, iRow, iCol, m_parts.szRef);
    if (iCol <= iLastCol) bSorted = false;
    iLastCol = iCol;
    CWorksheet::CCell cell;
    cell.iCol = static_cast<std::uint16_t>(iCol);
    cell.iStyle = m_parts.iStyle;
    // A formula longer than the spreadsheet allows comes from a crafted file; kept, each
    // cell of its shared group would make a copy of it when moved or saved as .xls.
    if (m_parts.bHasFormula && m_parts.szFormula.size() > m_limits.iMaxFormulaTextBytes) [[unlikely]] {
        damage.Count(ECellDamage::FormulaTooLong, iRow, iCol, {});
        m_parts.bHasFormula = false;
    }
    // The value first; a formula keeps it in its record, other cells in themselves.
    CValue value;
    m_szCachedText.clear();
    ReadValue(cell, value, iRow, iCol);
    if (m_parts.bHasFormula) {
        if (!StoreFormula(cell, value)) return false;
    } else if (cell.eKind == ECellKind::Text || cell.eKind == ECellKind::Error) {
        cell.iRef = value.iRef;
    } else {
        cell.dNumber = value.dNumber;
    }
    if (!m_parts.szKeptAttributes.empty())
        m_sheet.m_mapCellAttributes[{iRow, iCol}] = m_parts.szKeptAttributes;
    else if (cell.eKind == ECellKind::Empty && cell.iStyle == 0 && !cell.bFormula)
        return true;
    // Counted as written: a row may repeat one cell, and each copy is held until the row ends.
    if (++m_counts.iCells > m_limits.iMaxCells) [[unlikely]] {
        m_state.szRefusal = TooManyCellsMessage(m_sheet.GetName(), m_limits.iMaxCells);
        return false;
    }
    row.lstCells.push_back(cell);
    return true;
}

// The cell's value as its type says; a value that cannot be read is counted as damage.
void CXlsxReader::CSheetDataScan::ReadValue(CWorksheet::CCell& cell, CValue& value, int iRow, int iCol) {
    const std::string_view type = m_parts.szType, cellValue = m_parts.szValue;
    const bool bHasValue = m_parts.bHasValue;
    if (type == "s") {
        ReadSharedStringIndex(cell, value, iRow, iCol);
    } else if (type == "str") {
        if (bHasValue) PutText(cell, value, cellValue);
    } else if (type == "inlineStr") {
        if (m_parts.bHasInline)
            PutText(cell, value, m_parts.szInline);
        else if (bHasValue)
            PutText(cell, value, cellValue);
    } else if (type == "b") {
        if (bHasValue && !cellValue.empty()) {
            cell.eKind = ECellKind::Boolean;
            value.dNumber = (cellValue[0] == '1' || cellValue[0] == 't') ? 1 : 0;
        }
    } else if (type == "e") {
        if (bHasValue && !cellValue.empty()) {
            int iError = ErrorIndexOf(cellValue);
            cell.eKind = ECellKind::Error;
            value.iRef = static_cast<std::uint32_t>(iError < 0 ? 0 : iError);
        }
    } else if (type == "d") {
        if (bHasValue && SerialOfIsoDate(cellValue, m_b1904, value.dNumber))
            cell.eKind = ECellKind::Number;
        else if (bHasValue && !cellValue.empty())
            m_state.damage.Count(ECellDamage::UnreadableDate, iRow, iCol, cellValue);
    } else if (bHasValue && !cellValue.empty()) {
        bool bOk = false;
        value.dNumber = ParseDoubleView(cellValue, bOk);
        if (bOk) {
            cell.eKind = ECellKind::Number;
        } else {
            value.dNumber = 0;
            m_state.damage.Count(ECellDamage::UnreadableNumber, iRow, iCol, cellValue);
        }
    }
}

void CXlsxReader::CSheetDataScan::ReadSharedStringIndex(CWorksheet::CCell& cell, CValue& value, int iRow,
                                                        int iCol) {
    const std::string_view cellValue = m_parts.szValue;
    const bool bHasValue = m_parts.bHasValue;
    std::uint32_t idx = 0;
    const auto [pIndexEnd, ec] = std::from_chars(cellValue.data(), cellValue.data() + cellValue.size(), idx);
    if (bHasValue && ec == std::errc() && pIndexEnd == cellValue.data() + cellValue.size()) {
        if (!m_bPending) {
            if (idx < m_iFileStrings) {
                cell.eKind = ECellKind::Text;
                value.iRef = idx;
                if (m_parts.bHasFormula) m_szCachedText = m_pool.Text(idx);
            } else {
                m_state.damage.Count(ECellDamage::StringPastTable, iRow, iCol, cellValue);
            }
        } else if (idx < kLocalText) {
            // Checked once the table is read.
            cell.eKind = ECellKind::Text;
            value.iRef = idx;
            m_state.iSharedLimit = std::max(m_state.iSharedLimit, idx + 1);
            if (m_parts.bHasFormula) value.iSharedOfFormula = idx;
        } else {
            m_state.damage.Count(ECellDamage::StringPastTable, iRow, iCol, cellValue);
        }
    } else if (bHasValue && !cellValue.empty()) {
        m_state.damage.Count(ec == std::errc::result_out_of_range ? ECellDamage::StringPastTable
                                                                  : ECellDamage::UnreadableStringIndex,
                             iRow, iCol, cellValue);
    }
}

// A text of the cell itself: a formula's result, a text waiting for the table, or a new text
// of the pool.
void CXlsxReader::CSheetDataScan::PutText(CWorksheet::CCell& cell, CValue& value, std::string_view text) {
    cell.eKind = ECellKind::Text;
    if (HasEscapes(text)) {
        m_szDecoded = DecodeEscapedText(text);
        text = m_szDecoded;
    }
    if (m_parts.bHasFormula) {
        m_szCachedText = text;
    } else if (m_bPending) {
        value.iRef = kLocalText + static_cast<std::uint32_t>(m_state.lstLocalTexts.size());
        m_state.lstLocalTexts.emplace_back(text);
    } else {
        value.iRef = m_pool.AppendFromFile(text, {});
    }
}

// The formula's record, holding the value read; false when the sheet passes a limit.
bool CXlsxReader::CSheetDataScan::StoreFormula(CWorksheet::CCell& cell, const CValue& value) {
    if (++m_counts.iFormulas > m_limits.iMaxFormulas) [[unlikely]] {
        m_state.szRefusal = TooManyFormulasMessage(m_sheet.GetName(), m_limits.iMaxFormulas);
        return false;
    }
    CWorksheet::CFormula formula;
    formula.szText = std::move(m_parts.szFormula);
    formula.szAttributes = std::move(m_parts.szFormulaAttributes);
    formula.szCachedText = std::move(m_szCachedText);
    formula.dCachedNumber = value.dNumber;
    formula.iCachedError = cell.eKind == ECellKind::Error ? value.iRef : 0;
    m_sheet.m_lstFormula.push_back(std::move(formula));
    cell.bFormula = 1;
    cell.iRef = static_cast<std::uint32_t>(m_sheet.m_lstFormula.size() - 1);
    if (value.iSharedOfFormula != kLocalText)
        m_state.lstFormulaStrings.emplace_back(cell.iRef, value.iSharedOfFormula);
    return true;
}

const char* CXlsxReader::CSheetDataScan::Run() {
    CXmlTag tag;
    while (m_scanner.NextTag(tag)) {
        if (tag.bClosing) {
            if (tag.szName == "sheetData") {
                m_state.bEnded = true;
                return m_scanner.Position();
            }
            continue;
        }
        if (tag.szName != "row") {
            m_scanner.SkipElement(tag);
            continue;
        }
        if (!ReadRow(tag)) return nullptr;
    }
    return m_scanner.Failed() ? nullptr : m_pEnd;
}

const char* CXlsxReader::ScanSheetData(CWorksheet& sheet, const char* pBegin, const char* pEnd,
                                       CSheetScanState& state) {
    CSheetDataScan scan(sheet, pBegin, pEnd, state);
    return scan.Run();
}

void CXlsxReader::JoinLateRows(CWorksheet& sheet, CSheetScanState& state) {
    std::vector<CWorksheet::CRow>& late = state.lstLateRows;
    if (late.empty()) return;
    // In file order among rows of one number: a later write wins.
    std::stable_sort(late.begin(), late.end(), [](const auto& a, const auto& b) { return a.iRow < b.iRow; });
    std::vector<CWorksheet::CRow> rows;
    rows.reserve(sheet.m_lstRows.size() + late.size());
    auto next = sheet.m_lstRows.begin();
    const auto end = sheet.m_lstRows.end();
    std::vector<CWorksheet::CCell> joined;
    for (CWorksheet::CRow& row : late) {
        while (next != end && next->iRow < row.iRow) rows.push_back(std::move(*next++));
        if (rows.empty() || rows.back().iRow != row.iRow) {
            if (next != end && next->iRow == row.iRow) {
                rows.push_back(std::move(*next++));
            } else {
                rows.emplace_back();
                rows.back().iRow = row.iRow;
            }
        }
        CWorksheet::CRow& target = rows.back();
        // Both are in column order, each column once: the late row's cell wins a tie.
        joined.clear();
        joined.reserve(target.lstCells.size() + row.lstCells.size());
        auto a = target.lstCells.begin();
        for (const CWorksheet::CCell& cell : row.lstCells) {
            while (a != target.lstCells.end() && a->iCol < cell.iCol) joined.push_back(*a++);
            if (a != target.lstCells.end() && a->iCol == cell.iCol) ++a;
            joined.push_back(cell);
        }
        joined.insert(joined.end(), a, target.lstCells.end());
        target.lstCells.swap(joined);
        if (row.dHeight > 0) {
            target.dHeight = row.dHeight;
            target.bCustomHeight = row.bCustomHeight;
        }
    }
    while (next != end) rows.push_back(std::move(*next++));
    sheet.m_lstRows = std::move(rows);
    late.clear();
}

void CXlsxReader::ResolvePendingStrings(CWorksheet& sheet, CSheetScanState& state) {
    CStringPool& pool = sheet.Strings();
    const std::uint32_t iCount = sheet.GetWorkbook().m_pXlsxSource->iFileStringCount;
    // Formulas whose text result points past the table, in order, with that index.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lstLost;
    for (const auto& [iFormula, iShared] : state.lstFormulaStrings) {
        if (iShared < iCount)
            sheet.m_lstFormula[iFormula].szCachedText = pool.Text(iShared);
        else
            lstLost.emplace_back(iFormula, iShared);
    }
    // Nearly always every index was right and no text waits: the cells need no second look.
    if (state.iSharedLimit > iCount || !state.lstLocalTexts.empty() || !lstLost.empty()) {
        // A text cell pointing past the table holds nothing, as if it had no value.
        auto isLost = [](const CWorksheet::CCell& cell) {
            return cell.eKind == ECellKind::Empty && cell.iStyle == 0 && !cell.bFormula;
        };
        for (CWorksheet::CRow& row : sheet.m_lstRows) {
            bool bAnyLost = false;
            for (CWorksheet::CCell& cell : row.lstCells) {
                if (cell.eKind != ECellKind::Text) continue;
                if (cell.bFormula) {
                    auto lost = std::lower_bound(lstLost.begin(), lstLost.end(), cell.iRef,
                                                 [](const auto& p, std::uint32_t i) { return p.first < i; });
                    if (lost != lstLost.end() && lost->first == cell.iRef) {
                        cell.eKind = ECellKind::Empty;
                        state.damage.Count(ECellDamage::StringPastTable, row.iRow, cell.iCol,
                                           std::to_string(lost->second));
                    }
                } else if (cell.iRef >= kLocalText) {
                    cell.iRef = pool.AppendFromFile(state.lstLocalTexts[cell.iRef - kLocalText], {});
                } else if (cell.iRef >= iCount) {
                    state.damage.Count(ECellDamage::StringPastTable, row.iRow, cell.iCol,
                                       std::to_string(cell.iRef));
                    cell.eKind = ECellKind::Empty;
                    cell.dNumber = 0;
                    bAnyLost = bAnyLost || isLost(cell);
                }
            }
            if (bAnyLost) std::erase_if(row.lstCells, isLost);
        }
    }
    state.bStringsPending = false;
    state.lstLocalTexts.clear();
    state.lstFormulaStrings.clear();
}
