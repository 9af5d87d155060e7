/*
 * Saves a workbook as a zip package, copying the parts of the file it was read from that need no
 * change and generating the others. Write runs the steps of one CSave in order: the sheets come
 * first, because they settle the relations, content types and rule formats that later steps put
 * out. The steps collect new parts, dropped parts and new relations in shared members, and
 * WritePackage merges these with the source archive. A sheet part is parsed without its cells,
 * gets processing instructions where the model's pieces belong, and has these replaced in the
 * serialized text.
 */
#include "excel/xlsx/XlsxWriter.h"
#include "excel/xlsx/XlsxSource.h"

#include "platform/AsciiCase.h"
#include "excel/xlsx/PackageMacroParts.h"
#include "excel/xlsx/PackageSource.h"
#include "excel/model/SheetRules.h"
#include "excel/xlsx/SheetSettingsXlsx.h"
#include "excel/model/StringPool.h"
#include "excel/model/StyleTable.h"
#include "excel/Workbook.h"
#include "excel/xlsx/XlsxComments.h"
#include "excel/xlsx/XlsxRelations.h"
#include "excel/xml/XmlText.h"
#include "platform/Path.h"
#include "platform/WriteError.h"

#include <zip.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace {

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Put in front of CPartKind::szKind to make a full relation type, so the kinds below hold just its
// last piece.
constexpr const char* kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Both views point to literals, which is why the lists of new content types can keep a view of the
// type without copying it.
struct CPartKind {
    std::string_view szKind;  // relation kind
    std::string_view szContentType;
};
constexpr CPartKind kWorksheetKind{
    "worksheet", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"};
constexpr CPartKind kStringsKind{
    "sharedStrings", "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"};
constexpr CPartKind kStylesKind{"styles",
                                "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"};
// This type and the macro one below are the pair SetMainContentType swaps; a workbook part
// announced with another type keeps it.
constexpr std::string_view kMainType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::string_view kMacroMainType = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";

// Collects what pugixml saves. The document arrives in several chunks, hence the append; the
// string is not owned and must outlive the writer.
struct CStringWriter : pugi::xml_writer {
    std::string* p;
    explicit CStringWriter(std::string& s) : p(&s) {}
    void write(const void* data, size_t size) override { p->append(static_cast<const char*>(data), size); }
};

// The raw format adds no indentation or line breaks, so text in the part is not altered and a
// marker comes out in the exact form ReplaceMarker searches for. pugixml writes a short
// declaration of its own when the tree has none, which is why parts are loaded with
// parse_declaration.
std::string Serialize(const pugi::xml_document& doc) {
    std::string out;
    CStringWriter writer(out);
    doc.save(writer, "", pugi::format_raw);
    return out;
}

// The longest 64-bit value, -9223372036854775808, has 20 characters, so the buffer cannot overflow
// and the error code needs no check. to_chars writes no terminating zero; the end pointer gives
// the length.
void AppendInt(std::string& out, long long v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// Without a precision, to_chars gives the shortest text that reads back as the same double, with a
// point whatever the locale: 0.1 stays "0.1". Such a text has at most 24 characters, so 32 are
// enough.
void AppendNumber(std::string& out, double d) {
    // to_chars would write "inf" or "nan" here, which is no number to a reader of the sheet; such
    // values are saved as 0.
    if (!std::isfinite(d)) d = 0;
    if (d == 0) d = 0;  // no "-0"
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, end);
}

// Columns count from 1 and the letters have no zero digit, hence the - 1 before both the remainder
// and the division. Column 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1, "A", and reading the
// letters backwards makes "AB". The last column of the format, 16384 or XFD, needs three of the
// four places; zero or less adds nothing.
void AppendColumnName(std::string& out, int iCol) {
    char letters[4];
    int n = 0;
    while (iCol > 0) {
        letters[n++] = static_cast<char>('A' + (iCol - 1) % 26);
        iCol = (iCol - 1) / 26;
    }
    while (n > 0) out += letters[--n];
}

// Tells whether a text needs xml:space="preserve", without which a reader may trim or fold its
// white space. "a b" does not need it; " a", "a  b" with two spaces, and a text with a line break
// do. A tab counts at either end, not in the middle.
bool NeedsPreserve(std::string_view sz) {
    return !sz.empty() &&
           (sz.front() == ' ' || sz.back() == ' ' || sz.front() == '\t' || sz.back() == '\t' ||
            sz.find('\n') != std::string_view::npos || sz.find("  ") != std::string_view::npos);
}

// Inserts a placeholder where the schema puts szLocal among the root's children.
pugi::xml_node InsertMarker(pugi::xml_node root, std::string_view szLocal, const char* szMarker) {
    const int order = WorksheetChildOrder(szLocal);
    pugi::xml_node before;
    // Finds the first element that belongs later than szLocal. Elements of the same order are
    // passed over, so the marker lands behind them; nodes that are not elements, earlier markers
    // among them, are not compared.
    for (pugi::xml_node child = root.first_child(); child && !before; child = child.next_sibling())
        if (child.type() == pugi::node_element && WorksheetChildOrder(LocalNameOf(child)) > order)
            before = child;
    // A processing instruction may stand between elements without being taken for one. When no
    // later element exists it becomes the last child.
    pugi::xml_node pi =
        before ? root.insert_child_before(pugi::node_pi, before) : root.append_child(pugi::node_pi);
    pi.set_name(szMarker);
    return pi;
}

// Replaces the first occurrence. A marker that is not there is no error: SheetXml asks for the
// dimension's even when MarkModelPieces had no need to set it. An empty szWith just takes the
// marker out, as for a sheet without merges.
void ReplaceMarker(std::string& xml, std::string_view szMarker, std::string_view szWith) {
    std::string tag = "<?" + std::string(szMarker) + "?>";
    std::size_t at = xml.find(tag);
    if (at != std::string::npos) xml.replace(at, tag.size(), szWith);
}

}  // namespace

namespace {

// The part of a sheet of a .xls file or a new one, with its default sizes (a .xls file may have
// others than the usual ones).
std::string FreshSheetXml(double dDefaultRowHeight, double dDefaultColumnWidth) {
    std::string defaultSizes = " defaultRowHeight=\"";
    // A height of zero or less means the sheet has none of its own, and 15 is written.
    AppendNumber(defaultSizes, dDefaultRowHeight > 0 ? dDefaultRowHeight : 15);
    defaultSizes += '"';
    // The width attribute is left out for 8.43 and for values that are not positive; a width of
    // 10.5 gives defaultColWidth="10.5".
    if (dDefaultColumnWidth > 0 && dDefaultColumnWidth != 8.43) {
        defaultSizes += " defaultColWidth=\"";
        AppendNumber(defaultSizes, dDefaultColumnWidth);
        defaultSizes += '"';
    }
    // MarkModelPieces later sets the dimension's ref and swaps the empty sheetData for a marker,
    // so neither value here reaches the saved file unless the model has the same. The r prefix is
    // declared on the root so that an r:id can be added further down without touching it.
    return std::string(kDeclaration) + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
           "\"><dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
           "<sheetFormatPr" +
           defaultSizes +
           "/><sheetData/>"
           "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
           "footer=\"0.3\"/></worksheet>";
}

// Puts placeholders where the model's columns, cells and merges go (and its rules, when they
// are the model's), in place of what the part had there; the dimension is set in place when the
// part has one.
void MarkModelPieces(pugi::xml_node root, const std::string& szDimension, bool bRulesFromModel) {
    pugi::xml_node dim = ChildNamed(root, "dimension");
    if (dim) {
        // pugixml ignores set_value on an attribute that does not exist, so a missing ref has to
        // be created first.
        if (!dim.attribute("ref")) dim.append_attribute("ref");
        dim.attribute("ref").set_value(szDimension.c_str());
    }
    // The inner loop runs until none is left, so a part that repeats one of these elements does
    // not keep the second beside the model's.
    for (std::string_view local : {"cols", "sheetData", "mergeCells"})
        while (pugi::xml_node n = ChildNamed(root, local)) root.remove_child(n);
    // InsertMarker does not see the markers set before, so two with the same next element end up
    // in the order they were inserted. These three must therefore go in as the schema orders them,
    // and so must the two for rules below; with mergeCells put in first, the merges could come out
    // ahead of the cells.
    InsertMarker(root, "cols", "tq-cols");
    InsertMarker(root, "sheetData", "tq-sheetdata");
    InsertMarker(root, "mergeCells", "tq-mergecells");
    if (!dim) InsertMarker(root, "dimension", "tq-dimension");
    if (bRulesFromModel) {
        InsertMarker(root, "conditionalFormatting", "tq-condfmt");
        InsertMarker(root, "dataValidations", "tq-validations");
    }
}

}  // namespace

// The pieces of a worksheet part the model holds, as XML with the part's namespace prefix.
class CXlsxWriter::CSheetPart {
  public:
    // The prefix is set straight before local names, so it must bring its colon: "x:" makes the
    // tag "x:c", and "" serves the default namespace. Sheet and prefix are held by reference and
    // must outlive this object.
    CSheetPart(const CWorksheet& sheet, const std::string& szPrefix)
        : m_sheet(sheet),
          m_szPrefix(szPrefix),
          m_szTagC(szPrefix + "c"),
          m_szTagV(szPrefix + "v"),
          m_szTagF(szPrefix + "f"),
          m_szTagRow(szPrefix + "row") {}

    // The original part without its (possibly huge) cell data, or a new part; bFromPackage
    // tells which.
    static CExcelResult Load(const CWorksheet& sheet, CPackageSource* pSource, pugi::xml_document& doc,
                             bool& bFromPackage);
    std::string ColumnsXml() const;
    // Gives an element even for a sheet without rows, as a worksheet part must have a sheetData.
    // The columns and merges come back as an empty string instead when there are none.
    std::string CellDataXml() const;
    std::string MergesXml() const;

  private:
    // Taken once per row or per cell: inlined into CellDataXml, as when they were one loop.
    [[gnu::always_inline]] inline void AppendRow(std::string& data, const CWorksheet::CRow& row) const;
    [[gnu::always_inline]] inline void AppendCell(std::string& data, int iRow,
                                                  const CWorksheet::CCell& cell) const;
    // formula is null for a cell without one; it decides whether a text is written out or as an
    // index.
    [[gnu::always_inline]] inline void AppendValue(std::string& data, const CWorksheet::CCell& cell,
                                                   const CWorksheet::CFormula* formula) const;

    const CWorksheet& m_sheet;
    const std::string& m_szPrefix;
    // Built once per sheet, so that appending a row or cell does not put its tag names together
    // again.
    const std::string m_szTagC, m_szTagV, m_szTagF, m_szTagRow;
};

// Takes the part from pSource when it has one under the sheet's name, else the XML of
// FreshSheetXml. A failed read or parse stops the save with an error, so a damaged part is not
// quietly replaced by a blank sheet.
CExcelResult CXlsxWriter::CSheetPart::Load(const CWorksheet& sheet, CPackageSource* pSource,
                                           pugi::xml_document& doc, bool& bFromPackage) {
    std::string original;
    if (pSource && !sheet.m_szPartName.empty() && pSource->Has(sheet.m_szPartName)) {
        CExcelResult r = pSource->Read(sheet.m_szPartName, original);
        if (!r) return r;
    }
    // A part that reads as empty counts as not there, and the sheet is written like a new one,
    // with its rules from the model.
    bFromPackage = !original.empty();
    if (!bFromPackage) {
        std::string fresh = FreshSheetXml(sheet.m_dDefaultRowHeight, sheet.m_dDefaultColumnWidth);
        doc.load_buffer(fresh.data(), fresh.size(), pugi::parse_default | pugi::parse_declaration);
        return CExcelResult::Success();
    }
    // The cell data is ours to write: cut it out before parsing what surrounds it.
    CElementSpan span;
    // An empty element with the same prefix stays behind, so "<x:sheetData>...</x:sheetData>"
    // becomes "<x:sheetData/>" and the rest remains well-formed. When no span is found the text is
    // parsed as it stands.
    if (FindElementSpan(original, "sheetData", span))
        original.replace(span.iStart, span.iEnd - span.iStart, "<" + span.szPrefix + "sheetData/>");
    // parse_ws_pcdata_single keeps white space that is the sole content of an element, which
    // pugixml would otherwise drop; a text of one space in the part survives the save this way.
    pugi::xml_parse_result parsed =
        doc.load_buffer(original.data(), original.size(),
                        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single);
    if (!parsed)
        return CExcelResult::Failure("The worksheet \"" + sheet.GetName() +
                                     "\" cannot be written back: " + parsed.description());
    return CExcelResult::Success();
}

// Columns, in runs of equal settings.
std::string CXlsxWriter::CSheetPart::ColumnsXml() const {
    const auto& columns = m_sheet.m_mapColumns;
    std::string cols;
    for (auto it = columns.begin(); it != columns.end();) {
        auto last = it;
        auto next = std::next(it);
        // A run goes on while the column number rises by one and the settings are equal. Columns
        // 2, 3 and 4 alike give one col with min="2" and max="4"; if column 3 has no entry, two
        // runs result.
        while (next != columns.end() && next->first == last->first + 1 && next->second == it->second) {
            last = next;
            ++next;
        }
        cols += '<' + m_szPrefix + "col min=\"";
        AppendInt(cols, it->first);
        cols += "\" max=\"";
        AppendInt(cols, last->first);
        cols += "\" width=\"";
        // An entry may exist for its other settings alone; with no width of its own it gets the
        // sheet's default.
        AppendNumber(cols, it->second.dWidth > 0 ? it->second.dWidth : m_sheet.m_dDefaultColumnWidth);
        cols += '"';
        if (it->second.bCustomWidth) cols += " customWidth=\"1\"";
        // Goes in as raw text right behind a closing quote, so it must begin with a space and be
        // escaped already. The same holds for the kept attributes of rows, cells and formulas.
        cols += it->second.szAttributes;
        cols += "/>";
        it = next;
    }
    // The wrapper is added last and just when there is something to wrap: the schema does not
    // allow a cols element without a col.
    if (!cols.empty()) cols = '<' + m_szPrefix + "cols>" + cols + "</" + m_szPrefix + "cols>";
    return cols;
}

// Rows, and the cells inside them, go out in the order the model holds them. Nothing here sorts,
// so the lists must already be ascending, as readers of the format expect.
void CXlsxWriter::CSheetPart::AppendRow(std::string& data, const CWorksheet::CRow& row) const {
    // A row with no cells, height or attributes says nothing and is left out. One with just a
    // height is written as an empty element with ht.
    if (row.lstCells.empty() && row.dHeight <= 0 && row.szAttributes.empty()) return;
    data += '<';
    data += m_szTagRow;
    data += " r=\"";
    AppendInt(data, row.iRow);
    data += '"';
    if (row.dHeight > 0) {
        data += " ht=\"";
        AppendNumber(data, row.dHeight);
        data += '"';
        // The custom flag goes with a height; without one it is not written, whatever the model
        // says.
        if (row.bCustomHeight) data += " customHeight=\"1\"";
    }
    data += row.szAttributes;
    if (row.lstCells.empty()) {
        data += "/>";
        return;
    }
    data += '>';
    for (const CWorksheet::CCell& cell : row.lstCells) AppendCell(data, row.iRow, cell);
    data += "</";
    data += m_szTagRow;
    data += '>';
}

// Writes one c element: reference, style, kept attributes and type first, then the formula, then
// the value. The type attribute must agree with what AppendValue puts into v, so the two switches
// have to change together.
void CXlsxWriter::CSheetPart::AppendCell(std::string& data, int iRow, const CWorksheet::CCell& cell) const {
    data += '<';
    data += m_szTagC;
    data += " r=\"";
    AppendColumnName(data, cell.iCol);
    AppendInt(data, iRow);
    data += '"';
    // Style 0 is what a reader assumes when s is missing, so it is not written.
    if (cell.iStyle) {
        data += " s=\"";
        AppendInt(data, cell.iStyle);
        data += '"';
    }
    // The emptiness test spares a map lookup per cell in a sheet that kept no cell attributes.
    if (!m_sheet.m_mapCellAttributes.empty()) {
        auto kept = m_sheet.m_mapCellAttributes.find({iRow, cell.iCol});
        if (kept != m_sheet.m_mapCellAttributes.end()) data += kept->second;
    }
    // iRef has two meanings: for a cell with a formula it is the index into m_lstFormula, for a
    // plain text the index into the shared strings. bFormula has to be checked before it is used.
    const CWorksheet::CFormula* formula = cell.bFormula ? &m_sheet.m_lstFormula[cell.iRef] : nullptr;
    switch (cell.eKind) {
        case ECellKind::Text:
            // A formula's text result is stored in the cell itself as "str"; a plain text is "s",
            // whose value is a number in the shared string list.
            data += formula ? " t=\"str\"" : " t=\"s\"";
            break;
        case ECellKind::Boolean:
            data += " t=\"b\"";
            break;
        case ECellKind::Error:
            data += " t=\"e\"";
            break;
        // Numbers need no t, since number is the default type, and a formula without a result has
        // none to name.
        default:
            break;
    }
    // An empty cell still gets its element, which carries its style and kept attributes.
    if (cell.eKind == ECellKind::Empty && !formula) {
        data += "/>";
        return;
    }
    data += '>';
    if (formula) {
        data += '<' + m_szTagF + formula->szAttributes;
        // A formula may consist of attributes alone, as in the further cells of a shared formula,
        // where the first cell holds the text; f is then closed at once.
        if (formula->szText.empty()) {
            data += "/>";
        } else {
            data += '>';
            AppendXmlText(data, formula->szText);
            data += "</" + m_szTagF + '>';
        }
    }
    // With a formula but no stored result the v element is left out, so a reader sees that there
    // is no value yet rather than an empty text.
    if (cell.eKind != ECellKind::Empty) AppendValue(data, cell, formula);
    data += "</";
    data += m_szTagC;
    data += '>';
}

void CXlsxWriter::CSheetPart::AppendValue(std::string& data, const CWorksheet::CCell& cell,
                                          const CWorksheet::CFormula* formula) const {
    data += '<';
    data += m_szTagV;
    data += '>';
    switch (cell.eKind) {
        case ECellKind::Text:
            // The cached result is free text and has to be escaped. The index refers to the item's
            // place in the list SharedStringsXml writes, so the pool must keep its order between
            // the two.
            if (formula)
                AppendXmlText(data, formula->szCachedText);
            else
                AppendInt(data, cell.iRef);
            break;
        case ECellKind::Number:
            AppendNumber(data, m_sheet.NumberOf(cell));
            break;
        case ECellKind::Boolean:
            data += m_sheet.NumberOf(cell) != 0 ? '1' : '0';
            break;
        case ECellKind::Error:
            data += ErrorCodeAt(static_cast<int>(m_sheet.ErrorOf(cell)));
            break;
        default:
            break;
    }
    data += "</";
    data += m_szTagV;
    data += '>';
}

std::string CXlsxWriter::CSheetPart::CellDataXml() const {
    std::string data;
    // A first guess of 64 bytes per row, to save some regrowing; longer rows simply make the
    // string grow.
    data.reserve(m_sheet.m_lstRows.size() * 64 + 64);
    data += '<' + m_szPrefix + "sheetData>";
    for (const CWorksheet::CRow& row : m_sheet.m_lstRows) AppendRow(data, row);
    data += "</" + m_szPrefix + "sheetData>";
    return data;
}

std::string CXlsxWriter::CSheetPart::MergesXml() const {
    std::string merges;
    // The schema wants at least one mergeCell inside mergeCells, so without merges nothing is
    // written and the marker just disappears.
    if (m_sheet.m_lstMerged.empty()) return merges;
    merges = '<' + m_szPrefix + "mergeCells count=\"" + std::to_string(m_sheet.m_lstMerged.size()) + "\">";
    for (const CRangeRef& m : m_sheet.m_lstMerged)
        merges += '<' + m_szPrefix + "mergeCell ref=\"" + RangeNameOf(m) + "\"/>";
    merges += "</" + m_szPrefix + "mergeCells>";
    return merges;
}

// Builds the whole XML of one sheet in out. With pSource null, or without the sheet's part in it,
// the sheet is made from the model alone. The sheet itself is not changed; relations and content
// types are left to the caller.
CExcelResult CXlsxWriter::SheetXml(const CWorksheet& sheet, CPackageSource* pSource, std::string& out,
                                   CXlsxDxfCollector* pDxfs) {
    pugi::xml_document doc;
    bool bFromPackage = false;
    CExcelResult r = CSheetPart::Load(sheet, pSource, doc, bFromPackage);
    if (!r) return r;
    pugi::xml_node root = doc.document_element();
    const std::string prefix = PrefixOf(root);
    // The file's own settings pass through unless they were changed.
    if (!bFromPackage || sheet.m_bSettingsChanged)
        ApplySheetSettingsXml(
            root, sheet.m_settings,
            sheet.m_settings.view.bSelected || sheet.GetWorkbook().GetActiveSheet() == &sheet);
    // Dimension: the used block.
    const CRangeRef used = sheet.GetUsedRange();
    // An empty sheet has no used block to name; "A1" is what the format's writers put there.
    const std::string dimension = used.IsEmpty() ? "A1" : RangeNameOf(used);
    // A sheet read from a package keeps its own validation and rules; a sheet of a .xls file or
    // a new one has them from the model.
    const bool bRulesFromModel = !bFromPackage;
    MarkModelPieces(root, dimension, bRulesFromModel);
    // From here on the work is on text: the cells never become nodes of a tree, which would take
    // far more memory than the string.
    out = Serialize(doc);

    const CSheetPart part(sheet, prefix);
    ReplaceMarker(out, "tq-dimension", '<' + prefix + "dimension ref=\"" + dimension + "\"/>");
    ReplaceMarker(out, "tq-cols", part.ColumnsXml());
    ReplaceMarker(out, "tq-mergecells", part.MergesXml());
    // The cells go in after the three pieces above, so the searches for those ran through a short
    // text.
    ReplaceMarker(out, "tq-sheetdata", part.CellDataXml());
    if (bRulesFromModel) {
        // Takes the rules' formats when the caller passed no collector, and is dropped on return.
        // A caller that also writes the styles part must pass its own, as WriteSheet does, or the
        // formats would not reach that part.
        CXlsxDxfCollector localDxfs;
        ReplaceMarker(out, "tq-condfmt",
                      CSheetRules::XlsxConditionalFormattingXml(sheet, prefix, pDxfs ? *pDxfs : localDxfs));
        ReplaceMarker(out, "tq-validations", CSheetRules::XlsxValidationsXml(sheet, prefix));
    }
    return CExcelResult::Success();
}

// Cells refer to strings by position, so the loop writes the pool's items in order and skips none,
// not even an empty text or one no cell uses any more; leaving one out would shift the texts of
// the cells behind it.
std::string CXlsxWriter::SharedStringsXml(const CStringPool& pool) {
    std::string out;
    out.reserve(pool.ArenaBytes() + std::size_t{pool.Count()} * 16 + 256);
    out += kDeclaration;
    out += "<sst xmlns=\"";
    out += kMainNs;
    out += "\" count=\"";
    AppendInt(out, pool.Count());
    out += "\" uniqueCount=\"";
    AppendInt(out, pool.Count());
    out += "\">";
    for (std::uint32_t i = 0; i < pool.Count(); ++i) {
        // An item with raw XML goes in unchanged, which keeps what its plain text would lose, such
        // as formatting within the string. It must be a complete si element.
        std::string_view raw = pool.RawItem(i);
        if (!raw.empty()) {
            out += raw;
            continue;
        }
        std::string_view text = pool.Text(i);
        out += NeedsPreserve(text) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
        AppendXmlText(out, text);
        out += "</t></si>";
    }
    out += "</sst>";
    return out;
}

namespace {

// An Override's part name without its leading "/".
std::string PartNameOf(const pugi::xml_node& overrideNode) {
    // "/xl/workbook.xml" becomes "xl/workbook.xml", the form used for parts everywhere else here.
    // Without the attribute the result is "".
    std::string_view name = overrideNode.attribute("PartName").value();
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    return std::string(name);
}

// The slash stays on, so a file name can be added directly: "xl/workbook.xml" gives "xl/", and a
// part at the top of the package gives "".
std::string FolderPartOf(std::string_view szPart) {
    std::size_t slash = szPart.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(szPart.substr(0, slash + 1));
}

// A target written relative to the part that holds the relation.
std::string RelativeTarget(std::string_view szFromPart, std::string_view szTo) {
    // From "xl/workbook.xml", "xl/worksheets/sheet1.xml" becomes "worksheets/sheet1.xml". A part
    // outside that folder, say "other/a.xml", becomes "/other/a.xml", which counts from the
    // package root and avoids any "../".
    std::string folder = FolderPartOf(szFromPart);
    if (folder.empty()) return std::string(szTo);
    if (szTo.substr(0, folder.size()) == folder) return std::string(szTo.substr(folder.size()));
    return "/" + std::string(szTo);
}

// Parses a part of the source package, or a template when there is none.
bool LoadPart(pugi::xml_document& doc, CPackageSource* pSource, const std::string& szPart,
              std::string_view szTemplate) {
    // A part that is missing, cannot be read or does not parse leads to the template alike, so
    // true does not tell which was loaded. load_buffer copies the text, so xml may go when the
    // function returns.
    std::string xml;
    if (pSource && pSource->Has(szPart) && pSource->Read(szPart, xml, 64u << 20) &&
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration))
        return true;
    return static_cast<bool>(
        doc.load_buffer(szTemplate.data(), szTemplate.size(), pugi::parse_default | pugi::parse_declaration));
}

// A system error's errno, else a general write error.
void NoteZipError(zip_error_t* pError) {
    const bool bSystem = zip_error_system_type(pError) == ZIP_ET_SYS && zip_error_code_system(pError) != 0;
    if (bSystem)
        NoteWriteErrno(zip_error_code_system(pError));
    else
        NoteWriteError(EWriteError::Other);
}

// The reason comes from the write error noted last, so the step that failed must have noted it
// before this is called.
CExcelResult WriteFailure(const std::string& szPath) {
    return CExcelResult::Failure("The workbook could not be written to " + szPath + ": " +
                                 LastWriteErrorText() + ".");
}

// Owns the archive being written. libzip reads the sources when the archive is closed, not when
// they are added, so the strings given to AddData and the archive given to AddCopy must stay alive
// and unchanged until Close returns.
class CZipOut {
  public:
    ~CZipOut() {
        // Reached with a handle when Close failed or was not called: what was added is thrown away
        // and no archive is written.
        if (m_pZip) zip_discard(m_pZip);
    }
    bool Open(const std::string& szPath) {
        int error = 0;
        m_pZip = zip_open(szPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!m_pZip) {
            // A failed zip_open leaves no archive to ask, just a code; it is turned into an error
            // object so that NoteZipError can treat both cases the same.
            zip_error_t zipError;
            zip_error_init_with_code(&zipError, error);
            NoteZipError(&zipError);
            zip_error_fini(&zipError);
        }
        return m_pZip != nullptr;
    }
    bool AddData(const std::string& szName, const std::string& data) {
        // The last argument tells libzip not to free the data, which stays with the caller.
        zip_source_t* source = zip_source_buffer(m_pZip, data.data(), data.size(), 0);
        if (!source) return false;
        zip_int64_t index = zip_file_add(m_pZip, szName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive takes over the source when the add succeeds; after a failure it still
            // belongs to us and has to be freed here. AddCopy does the same.
            zip_source_free(source);
            return false;
        }
        // Big cell data compresses well enough at a low level, and much faster.
        zip_set_file_compression(m_pZip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 data.size() > (4u << 20) ? 1 : 6);
        return true;
    }
    bool AddCopy(const std::string& szName, zip_t* from, zip_uint64_t iIndex) {
        // Copied compressed, exactly as it was.
        zip_source_t* source = zip_source_zip(m_pZip, from, iIndex, 0, 0, -1);
        if (!source) return false;
        if (zip_file_add(m_pZip, szName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS) < 0) {
            zip_source_free(source);
            return false;
        }
        return true;
    }
    // False with the cause noted (platform/WriteError.h). libzip writes through its own
    // temporary file and removes it when the write fails.
    bool Close() {
        // The compressing and writing happen in this call, so a full disk shows up here and not in
        // AddData. On failure the handle stays valid for the destructor to discard.
        if (zip_close(m_pZip) != 0) {
            NoteZipError(zip_get_error(m_pZip));
            return false;
        }
        // A successful zip_close has freed the handle; clearing it keeps the destructor from
        // touching it again.
        m_pZip = nullptr;
        return true;
    }

  private:
    zip_t* m_pZip = nullptr;
};

}  // namespace

namespace {

// The prefix bound to the relationships namespace on the workbook's root, declared when missing.
std::string RelationsPrefixOf(pugi::xml_node root) {
    std::string relPrefix;
    // The check on "package" leaves out the namespace of the relation parts, whose address also
    // contains "relationships". Matching on a piece of the address takes in variants of the
    // namespace too. If several prefixes fit, the last one wins.
    for (pugi::xml_attribute a : root.attributes()) {
        std::string_view name = a.name();
        if (name.substr(0, 6) == "xmlns:" &&
            std::string_view(a.value()).find("relationships") != std::string_view::npos &&
            std::string_view(a.value()).find("package") == std::string_view::npos)
            relPrefix = std::string(name.substr(6));
    }
    if (relPrefix.empty()) {
        relPrefix = "r";
        if (!root.attribute("xmlns:r")) root.append_attribute("xmlns:r") = kRelNs;
    }
    // Comes without a colon, unlike the element prefixes here; WriteSheetList adds ":id" itself.
    return relPrefix;
}

void SetActiveTab(pugi::xml_node root, pugi::xml_node sheets, const std::string& szPrefix,
                  int iActivePosition) {
    pugi::xml_node views = ChildNamed(root, "bookViews");
    // The schema places bookViews before sheets, hence the insertion point.
    if (!views) views = root.insert_child_before((szPrefix + "bookViews").c_str(), sheets);
    pugi::xml_node view = ChildNamed(views, "workbookView");
    if (!view) view = views.append_child((szPrefix + "workbookView").c_str());
    if (!view.attribute("activeTab")) view.append_attribute("activeTab");
    view.attribute("activeTab").set_value(iActivePosition);
}

// The active and first visible tab must name existing sheets.
void KeepTabsWithin(pugi::xml_node root, int iSheetCount) {
    // Positions count from 0, so in a workbook of 3 sheets a value of 3 is already too high and
    // becomes 0. This matters for firstSheet and for further views, which SetActiveTab does not
    // set, after sheets were deleted.
    for (pugi::xml_node view : ChildNamed(root, "bookViews").children())
        for (const char* attr : {"activeTab", "firstSheet"})
            if (pugi::xml_attribute a = view.attribute(attr); a && a.as_int() >= iSheetCount) a.set_value(0);
}

// The workbook part's content type says whether it may carry macros; true when it was changed.
bool SetMainContentType(pugi::xml_node root, const std::string& szWorkbookPart, std::string_view szWanted) {
    bool bChanged = false;
    for (pugi::xml_node n : root.children()) {
        // Part names are equal without regard to case, so both sides are lowered first.
        if (LocalNameOf(n) != "Override" || LowerAscii(PartNameOf(n)) != LowerAscii(szWorkbookPart)) continue;
        std::string_view type = n.attribute("ContentType").value();
        // A type outside the pair, such as a template's, is left alone, and a type that is already
        // right does not count as a change.
        if ((type == kMainType || type == kMacroMainType) && type != szWanted) {
            n.attribute("ContentType").set_value(std::string(szWanted).c_str());
            bChanged = true;
        }
    }
    return bChanged;
}

}  // namespace

// One save: what the steps pass on to each other (the parts written from memory, the parts and
// relations left out, the relations and content types to add) and the steps themselves.
class CXlsxWriter::CSave {
  public:
    CSave(CWorkbook& book, bool bMacroEnabled);

    CExcelResult WriteSheets();
    void DropDeletedParts();
    void DropStaleCalcChain();
    void DropMacros();
    void WriteSharedStrings();
    void WriteStyles();
    CExcelResult WriteWorkbookPart();
    void WriteWorkbookRelations();
    void WritePackageRelations();
    void WriteContentTypes();
    CExcelResult WritePackage(const std::string& szPath);

  private:
    // A relation to add to the workbook part. szPart is the full name in the package; it is made
    // relative to the workbook when the relation is written.
    struct CNewRelation {
        std::string szId, szKind, szPart;
    };
    // Where the workbook part puts each sheet: the file's positions moved to the new ones.
    struct CSheetPlaces {
        // Covers the file's worksheets and its other sheets. A position that is missing belongs to
        // a sheet that is gone, which is how WriteDefinedNames knows which local names to remove.
        std::map<int, int> mapPositions;  // file's sheet position -> new position
        std::map<const CWorksheet*, int> mapSheetPositions;
        // Stays -1 when the workbook has no active sheet in its list; the file's activeTab is then
        // kept, as far as it is in range.
        int iActivePosition = -1;
        int iCount = 0;
    };

    std::string FreeRelationId();
    // Registers a part under a new relation of the workbook and returns the relation's id. The
    // content is not its business: the caller has to put it into m_mapNewParts.
    std::string AddPart(std::string_view szKind, std::string_view szContentType, const std::string& szPart);
    void PlaceNewSheet(CWorksheet& sheet);
    CExcelResult WriteSheet(CWorksheet& sheet, bool bInSource);
    void DropRelationsTo(const std::string& szPart);
    void WriteDateSystem(pugi::xml_node root, const std::string& szPrefix);
    CSheetPlaces WriteSheetList(pugi::xml_node sheets, const std::string& szPrefix,
                                const std::string& szRelPrefix);
    void WriteDefinedNames(pugi::xml_node root, pugi::xml_node sheets, const std::string& szPrefix,
                           const CSheetPlaces& places);
    void WarnOfNamesNotSaved();
    bool ForgetDroppedContentTypes(pugi::xml_node root, std::set<std::string>& setAnnounced);
    bool AddParts(CZipOut& zipOut);

    CWorkbook& m_book;
    // Null for a workbook that was not read from a .xlsx package; m_pSource points into it and is
    // null with it.
    CXlsxSource* m_pRead;
    CPackageSource* m_pSource;
    const bool m_bMacroEnabled;
    // Where the main parts go: where the file read had them, else the usual places.
    CXlsxParts m_parts;
    // Initialised from m_parts and from one another, and m_bNewPackage from m_pSource and
    // m_szWorkbookPart, so the order of these declarations matters.
    const std::string m_szWorkbookPart, m_szWorkbookFolder, m_szWorkbookRels;
    // True when there is no workbook part to start from; the workbook part and its relations are
    // then built from templates.
    const bool m_bNewPackage;

    // Full part name to content. An entry takes the place of the source's part with the same name.
    // Closing the archive reads these strings in place, so they must not change once AddParts has
    // run.
    std::map<std::string, std::string> m_mapNewParts;  // written from memory
    std::set<std::string> m_setDropped;                // source parts not written
    std::vector<CNewRelation> m_lstNewRelations;
    std::set<std::string> m_setDroppedRelationIds;
    std::vector<std::pair<std::string, std::string_view>> m_lstNewContentTypes;  // part, type
    // Names and ids already in use.
    std::set<std::string> m_setTakenParts;
    // Compared exactly as written, while the part names above are kept in lower case.
    std::set<std::string> m_setTakenIds;
    std::vector<CRelation> m_lstSourceRelations;
    unsigned m_iMaxSheetId = 0;

    // Set by WriteSheet and read by WriteSharedStrings, so the sheets have to be written before
    // the strings.
    bool m_bAnySheetWritten = false;
    // Set by DropMacros and read by ForgetDroppedContentTypes when the content types are written.
    bool m_bMacrosDropped = false;
    // Gathers the rule formats of the sheets written from the model; WriteStyles appends them to
    // the styles part.
    CXlsxDxfCollector m_dxfs;
};

// Collects what is already in use before any step hands out a new part name, relation id or sheet
// id, so that nothing new collides with the file or with another sheet.
CXlsxWriter::CSave::CSave(CWorkbook& book, bool bMacroEnabled)
    : m_book(book),
      m_pRead(book.m_pXlsxSource.get()),
      m_pSource(m_pRead ? &m_pRead->package : nullptr),
      m_bMacroEnabled(bMacroEnabled),
      m_parts(m_pRead ? m_pRead->parts : CXlsxParts{}),
      m_szWorkbookPart(m_parts.szWorkbook),
      m_szWorkbookFolder(FolderPartOf(m_szWorkbookPart)),
      m_szWorkbookRels(RelationsPartOf(m_szWorkbookPart)),
      m_bNewPackage(!m_pSource || !m_pSource->Has(m_szWorkbookPart)) {
    if (m_pSource)
        for (const std::string& name : m_pSource->PartNames()) m_setTakenParts.insert(LowerAscii(name));
    // A sheet may carry a part name that the source does not have, from an earlier save. Its name
    // is reserved as well, so that PlaceNewSheet does not give it to another sheet.
    for (const auto& sheet : book.m_lstSheets)
        if (!sheet->m_szPartName.empty()) m_setTakenParts.insert(LowerAscii(sheet->m_szPartName));
    if (m_pSource && m_pSource->Has(m_szWorkbookRels)) {
        std::string xml;
        if (m_pSource->Read(m_szWorkbookRels, xml, 16u << 20))
            m_lstSourceRelations = ParseRelations(xml, m_szWorkbookPart);
    }
    for (const CRelation& rel : m_lstSourceRelations) m_setTakenIds.insert(rel.szId);
    for (const auto& sheet : book.m_lstSheets) m_iMaxSheetId = std::max(m_iMaxSheetId, sheet->m_iSheetId);
    // Other sheets are kept as the XML of their entry, so their id has to be read from it.
    // Skipping them could give a new worksheet the id of a chart sheet.
    for (const auto& other : book.m_lstOtherSheets) {
        pugi::xml_document d;
        d.load_string(other.szXml.c_str());
        m_iMaxSheetId = std::max(m_iMaxSheetId, d.first_child().attribute("sheetId").as_uint());
    }
    // New formats are numbered after the file's. With 5 in the file, at 0 to 4, the first new one
    // is number 5, which is its place once WriteStyles has appended it.
    m_dxfs.iBase = (m_pRead ? m_pRead->lstDifferentialFormats.size() : 0);
}

// The insert both tests and reserves an id: with rId1 and rId2 taken, the third try succeeds and
// rId3 cannot be given out twice.
std::string CXlsxWriter::CSave::FreeRelationId() {
    for (int n = 1;; ++n) {
        std::string id = "rId" + std::to_string(n);
        if (m_setTakenIds.insert(id).second) return id;
    }
}

std::string CXlsxWriter::CSave::AddPart(std::string_view szKind, std::string_view szContentType,
                                        const std::string& szPart) {
    m_setTakenParts.insert(LowerAscii(szPart));
    std::string id = FreeRelationId();
    m_lstNewRelations.push_back({id, std::string(szKind), szPart});
    m_lstNewContentTypes.emplace_back(szPart, szContentType);
    return id;
}

// Worksheets: unchanged ones are copied, the others written.
CExcelResult CXlsxWriter::CSave::WriteSheets() {
    for (auto& sheetPtr : m_book.m_lstSheets) {
        CWorksheet& sheet = *sheetPtr;
        // Must come before the lookup in the source: the new name is one the source does not have,
        // so bInSource turns out false and the sheet is written from the model.
        if (sheet.m_szPartName.empty()) PlaceNewSheet(sheet);
        const bool bInSource = m_pSource && m_pSource->Has(sheet.m_szPartName);
        // A sheet of the file keeps the file's comment parts; edits to them are not written.
        if (bInSource && sheet.m_comments.IsChanged())
            m_book.Warn(EExcelWarning::NotCarried, "Edits to the comments of worksheet \"" + sheet.GetName() +
                                                       "\" are not saved (it has comments on " +
                                                       DescribeCommentCells(sheet.m_comments) +
                                                       " now); the file keeps the comments it had.");
        // Nothing needs to be noted for an unchanged sheet: with no entry in m_mapNewParts,
        // AddParts copies its part from the source.
        if (bInSource && !sheet.m_bChanged) continue;
        CExcelResult r = WriteSheet(sheet, bInSource);
        if (!r) return r;
    }
    return CExcelResult::Success();
}

// Gives a sheet its part name, relation id and sheet id. They are stored in the sheet itself and
// outlast the save, so the next one finds it with a part name already; WriteSheet deals with that
// case.
void CXlsxWriter::CSave::PlaceNewSheet(CWorksheet& sheet) {
    std::string part;
    for (int n = 1; part.empty(); ++n) {
        std::string candidate = m_szWorkbookFolder + "worksheets/sheet" + std::to_string(n) + ".xml";
        // With sheet1.xml and sheet2.xml taken, by the source or by a sheet in memory, the new
        // part is sheet3.xml. The number has nothing to do with the sheet's position or its id.
        if (!m_setTakenParts.contains(LowerAscii(candidate))) part = candidate;
    }
    sheet.m_szRelationId = AddPart(kWorksheetKind.szKind, kWorksheetKind.szContentType, part);
    sheet.m_szPartName = part;
    sheet.m_iSheetId = ++m_iMaxSheetId;
    // The sheet list has to gain an entry, so WriteWorkbookPart must not skip its work.
    m_book.m_bWorkbookChanged = true;
}

CExcelResult CXlsxWriter::CSave::WriteSheet(CWorksheet& sheet, bool bInSource) {
    // A sheet placed in this save is already among the new relations. One that kept its part name
    // from before is not, and without a relation here the workbook would have no link to it.
    if (!bInSource && std::none_of(m_lstNewRelations.begin(), m_lstNewRelations.end(),
                                   [&](const CNewRelation& r) { return r.szPart == sheet.m_szPartName; })) {
        // Made here and saved before under another package: announce it again.
        sheet.m_szRelationId =
            AddPart(kWorksheetKind.szKind, kWorksheetKind.szContentType, sheet.m_szPartName);
        m_book.m_bWorkbookChanged = true;
    }
    std::string xml;
    CExcelResult r = SheetXml(sheet, bInSource ? m_pSource : nullptr, xml, &m_dxfs);
    if (!r) return r;
    // Comments are added before the text is moved into the map, because the call also takes the
    // sheet's XML. For a sheet of the source this is left out, as its comment parts are copied.
    if (!bInSource)
        AddXlsxCommentParts(sheet.m_comments, sheet.m_szPartName, xml, m_mapNewParts, m_setTakenParts,
                            m_lstNewContentTypes);
    m_mapNewParts[sheet.m_szPartName] = std::move(xml);
    m_bAnySheetWritten = true;
    return CExcelResult::Success();
}

// Just notes the ids; WriteWorkbookRelations removes the entries. szPart is a full part name and
// is compared with the relation's target as parsed.
void CXlsxWriter::CSave::DropRelationsTo(const std::string& szPart) {
    for (const CRelation& rel : m_lstSourceRelations)
        if (rel.szTarget == szPart) m_setDroppedRelationIds.insert(rel.szId);
}

void CXlsxWriter::CSave::DropDeletedParts() {
    for (const std::string& part : m_pRead ? m_pRead->lstDeletedParts : std::vector<std::string>{}) {
        // A sheet in the workbook may bear the name of a part once deleted. Dropping it then would
        // take away a part that is in use.
        bool bStillUsed = false;
        for (const auto& sheet : m_book.m_lstSheets) bStillUsed = bStillUsed || sheet->m_szPartName == part;
        if (bStillUsed) continue;
        m_setDropped.insert(part);
        // The part's own relations go with it, since they would describe a part that no longer
        // exists.
        m_setDropped.insert(RelationsPartOf(part));
        DropRelationsTo(part);
    }
}

// The calculation chain lists formula cells; a stale one makes the file need repair.
void CXlsxWriter::CSave::DropStaleCalcChain() {
    // The chain can be left out because a spreadsheet program builds it anew from the formulas on
    // loading.
    if (!m_book.m_bFormulasMoved || m_parts.szCalcChain.empty()) return;
    m_setDropped.insert(m_parts.szCalcChain);
    DropRelationsTo(m_parts.szCalcChain);
}

// A .xlsx file holds no macros: the project and its relation go (the save warns of it).
void CXlsxWriter::CSave::DropMacros() {
    if (!m_pSource || m_bMacroEnabled) return;
    const CPackageMacroParts macros = FindPackageMacroParts(*m_pSource, m_lstSourceRelations);
    m_setDropped.insert(macros.lstParts.begin(), macros.lstParts.end());
    m_setDroppedRelationIds.insert(macros.lstRelationIds.begin(), macros.lstRelationIds.end());
    // Tells ForgetDroppedContentTypes whether the macro project's default type may go too.
    m_bMacrosDropped = !macros.IsEmpty();
}

// Shared strings: rewritten whenever a sheet was, since new texts may be used.
void CXlsxWriter::CSave::WriteSharedStrings() {
    CStringPool& pool = *m_book.m_pStrings;
    // The count also catches a pool that changed in size although no sheet was written.
    const bool bStringsNeeded =
        m_bAnySheetWritten || pool.Count() != (m_pRead ? m_pRead->iFileStringCount : 0);
    // With no strings and no part for them there is nothing to create. An existing part is
    // rewritten even when the pool is empty.
    if (!bStringsNeeded || (pool.Count() == 0 && m_parts.szStrings.empty())) return;
    // Covers a workbook without a strings part and one whose part is named but not in the source;
    // the second keeps its name. Both need a relation and a content type, while a part the source
    // has keeps the ones it has.
    if (m_parts.szStrings.empty() || !m_pSource || !m_pSource->Has(m_parts.szStrings)) {
        std::string part =
            m_parts.szStrings.empty() ? m_szWorkbookFolder + "sharedStrings.xml" : m_parts.szStrings;
        AddPart(kStringsKind.szKind, kStringsKind.szContentType, part);
        m_parts.szStrings = part;
    }
    m_mapNewParts[m_parts.szStrings] = SharedStringsXml(pool);
}

// Styles: appended to only, so written when something was appended.
void CXlsxWriter::CSave::WriteStyles() {
    // As with the strings, a part the source lacks is created and registered, here without a
    // condition: cells refer to styles by number, so the package must have them.
    if (m_parts.szStyles.empty() || !m_pSource || !m_pSource->Has(m_parts.szStyles)) {
        std::string part = m_parts.szStyles.empty() ? m_szWorkbookFolder + "styles.xml" : m_parts.szStyles;
        AddPart(kStylesKind.szKind, kStylesKind.szContentType, part);
        m_parts.szStyles = part;
        m_mapNewParts[part] = m_book.m_pStyles->Serialize();
    } else if (m_book.m_pStyles->IsChanged()) {
        m_mapNewParts[m_parts.szStyles] = m_book.m_pStyles->Serialize();
    }
    if (!m_dxfs.lstNew.empty()) {
        // If the styles were serialized just above, the formats are appended to that text;
        // otherwise the part, unchanged so far, is serialized now. Either way this must follow the
        // two branches, which would overwrite the result.
        auto styles = m_mapNewParts.find(m_parts.szStyles);
        m_mapNewParts[m_parts.szStyles] = CSheetRules::AppendXlsxDxfs(
            styles != m_mapNewParts.end() ? styles->second : m_book.m_pStyles->Serialize(), m_dxfs.lstNew);
    }
}

// The workbook part: its sheet list, when it changed.
CExcelResult CXlsxWriter::CSave::WriteWorkbookPart() {
    // When nothing in it changed, the workbook part is copied byte for byte. New sheets set
    // m_bWorkbookChanged while they are written, which is one reason WriteSheets runs first.
    if (!m_bNewPackage && !m_book.m_bWorkbookChanged) return CExcelResult::Success();
    pugi::xml_document doc;
    // Holds the elements the steps below fill in; used when there is no workbook part, or when the
    // one in the source cannot be loaded.
    std::string tmpl = std::string(kDeclaration) + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                       "\"><workbookPr/><bookViews><workbookView/></bookViews><sheets/></workbook>";
    if (!LoadPart(doc, m_bNewPackage ? nullptr : m_pSource, m_szWorkbookPart, tmpl))
        return CExcelResult::Failure("The workbook part cannot be written back.");
    pugi::xml_node root = doc.document_element();
    const std::string prefix = PrefixOf(root);
    const std::string relPrefix = RelationsPrefixOf(root);
    WriteDateSystem(root, prefix);
    pugi::xml_node sheets = ChildNamed(root, "sheets");
    if (!sheets) sheets = root.append_child((prefix + "sheets").c_str());
    while (sheets.first_child()) sheets.remove_child(sheets.first_child());
    // The sheet list is built anew from the model, and the positions found on the way are needed
    // by the names and the active tab after it.
    const CSheetPlaces places = WriteSheetList(sheets, prefix, relPrefix);
    WriteDefinedNames(root, sheets, prefix, places);
    if (places.iActivePosition >= 0) SetActiveTab(root, sheets, prefix, places.iActivePosition);
    WarnOfNamesNotSaved();
    // Last, as it also checks the tab just set and the ones the file had against the final number
    // of sheets.
    KeepTabsWithin(root, places.iCount);
    m_mapNewParts[m_szWorkbookPart] = Serialize(doc);
    return CExcelResult::Success();
}

void CXlsxWriter::CSave::WriteDateSystem(pugi::xml_node root, const std::string& szPrefix) {
    pugi::xml_node workbookPr = ChildNamed(root, "workbookPr");
    if (m_book.m_b1904) {
        if (!workbookPr) workbookPr = root.prepend_child((szPrefix + "workbookPr").c_str());
        if (!workbookPr.attribute("date1904")) workbookPr.append_attribute("date1904");
        workbookPr.attribute("date1904").set_value("1");
    } else if (workbookPr) {
        // Without the attribute a reader assumes the 1900 date system, so it is removed rather
        // than set to 0.
        workbookPr.remove_attribute("date1904");
    }
}

// The worksheets in their order, with the other sheets of the file (chart sheets, ...) where
// they stood among them.
CXlsxWriter::CSave::CSheetPlaces CXlsxWriter::CSave::WriteSheetList(pugi::xml_node sheets,
                                                                    const std::string& szPrefix,
                                                                    const std::string& szRelPrefix) {
    CSheetPlaces places;
    // An alias of iCount: the next free position is also the number of entries so far, so the
    // count is right when the loop ends.
    int& position = places.iCount;
    // Each other sheet knows the worksheet it stood behind, with null for those at the front. It
    // follows that worksheet when the order changes, and takes up a position like any entry.
    auto addOthersAfter = [&](const CWorksheet* after) {
        for (const auto& other : m_book.m_lstOtherSheets) {
            if (other.pAfter != after) continue;
            sheets.append_buffer(other.szXml.data(), other.szXml.size());
            if (other.iSourcePosition >= 0) places.mapPositions[other.iSourcePosition] = position;
            ++position;
        }
    };
    addOthersAfter(nullptr);
    for (const auto& sheet : m_book.m_lstSheets) {
        if (sheet.get() == m_book.m_pActiveSheet) places.iActivePosition = position;
        pugi::xml_node entry = sheets.append_child((szPrefix + "sheet").c_str());
        entry.append_attribute("name") = sheet->GetName().c_str();
        entry.append_attribute("sheetId") = sheet->m_iSheetId;
        if (!sheet->m_szSheetAttributes.empty()) {
            // The kept attributes are text such as ' state="hidden"'. Wrapping them in a dummy
            // element lets pugixml split and unescape them; if that text does not parse, the entry
            // is written without them.
            std::string wrapped = "<x" + sheet->m_szSheetAttributes + "/>";
            pugi::xml_document d;
            if (d.load_buffer(wrapped.data(), wrapped.size()))
                for (pugi::xml_attribute a : d.first_child().attributes())
                    entry.append_attribute(a.name()) = a.value();
        }
        entry.append_attribute((szRelPrefix + ":id").c_str()) = sheet->m_szRelationId.c_str();
        // Sheets that were not in the file have no old position, and no name in the file can refer
        // to them by one.
        if (sheet->m_iSourcePosition >= 0) places.mapPositions[sheet->m_iSourcePosition] = position;
        places.mapSheetPositions[sheet.get()] = position;
        ++position;
        addOthersAfter(sheet.get());
    }
    return places;
}

// The names: the file's own when the workbook's did not change, else the workbook's (with the
// file's macro names and names of chart sheets, which it does not hold). Names local to a sheet
// follow it to its new place, and go with it.
void CXlsxWriter::CSave::WriteDefinedNames(pugi::xml_node root, pugi::xml_node sheets,
                                           const std::string& szPrefix, const CSheetPlaces& places) {
    const bool bNamesFromModel = m_bNewPackage || m_book.m_bNamesChanged;
    std::set<int> worksheetPositions;  // in the file read
    for (const auto& sheet : m_book.m_lstSheets)
        if (sheet->m_iSourcePosition >= 0) worksheetPositions.insert(sheet->m_iSourcePosition);
    // Tells whether an entry of the file is one the model's list stands for. Macro names and names
    // local to a chart sheet are not, so they stay in the part when the others are replaced.
    auto isModelName = [&](const pugi::xml_node& name) {
        for (const char* attr : {"function", "vbProcedure", "xlm"}) {
            const std::string_view v = name.attribute(attr).value();
            if (v == "1" || v == "true") return false;
        }
        const pugi::xml_attribute local = name.attribute("localSheetId");
        return !local || worksheetPositions.contains(local.as_int(-1));
    };
    pugi::xml_node names = ChildNamed(root, "definedNames");
    if (bNamesFromModel && !m_book.m_lstNames.empty() && !names) {
        // The schema has definedNames behind sheets, functionGroups and externalReferences, in
        // that order, so the last of them that exists is the place to insert after.
        pugi::xml_node after = sheets;
        for (const char* follows : {"functionGroups", "externalReferences"})
            if (pugi::xml_node n = ChildNamed(root, follows)) after = n;
        names = root.insert_child_after((szPrefix + "definedNames").c_str(), after);
    }
    if (!names) return;
    for (pugi::xml_node name = names.first_child(); name;) {
        // Taken first, since the entry may be removed below.
        pugi::xml_node next = name.next_sibling();
        if (bNamesFromModel && isModelName(name)) {
            names.remove_child(name);
        } else if (pugi::xml_attribute local = name.attribute("localSheetId")) {
            // localSheetId is a position, not an id. If the second of three sheets was deleted,
            // position 2 maps to 1: a name with localSheetId 2 gets 1, and one with localSheetId 1
            // has no mapping and is removed.
            auto it = places.mapPositions.find(local.as_int());
            if (it == places.mapPositions.end())
                names.remove_child(name);
            else
                local.set_value(it->second);
        }
        name = next;
    }
    if (bNamesFromModel) {
        for (const CDefinedName& defined : m_book.m_lstNames) {
            auto at = places.mapSheetPositions.find(defined.pSheet);
            // A name without a sheet belongs to the whole workbook and is written without
            // localSheetId. One whose sheet is no longer in the list is skipped, as there is no
            // position to give it.
            if (defined.pSheet && at == places.mapSheetPositions.end()) continue;
            pugi::xml_node entry = names.append_child((szPrefix + "definedName").c_str());
            entry.append_attribute("name") = defined.szName.c_str();
            if (defined.pSheet) entry.append_attribute("localSheetId") = at->second;
            if (defined.bHidden) entry.append_attribute("hidden") = "1";
            entry.text().set(defined.szFormula.c_str());
        }
    }
    if (!names.first_child()) root.remove_child(names);
}

// Names a .xls file had that the list does not hold are lost here: say so.
void CXlsxWriter::CSave::WarnOfNamesNotSaved() {
    if (!m_bNewPackage || !m_book.m_pXlsSource) return;
    for (const std::string& lost : m_book.m_lstNamesNotInList)
        m_book.Warn(EExcelWarning::NotCarried, "The defined name \"" + lost +
                                                   "\" (a macro, a chart sheet's name, or one whose "
                                                   "formula could not be read) was not saved.");
}

// Relations of the workbook part.
void CXlsxWriter::CSave::WriteWorkbookRelations() {
    // Runs after the steps that add or drop parts, since it reads what they left. With neither a
    // new nor a dropped relation, the source's part is copied.
    if (!m_bNewPackage && m_lstNewRelations.empty() && m_setDroppedRelationIds.empty()) return;
    pugi::xml_document doc;
    LoadPart(doc, m_bNewPackage ? nullptr : m_pSource, m_szWorkbookRels,
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node rel = root.first_child(); rel;) {
        pugi::xml_node next = rel.next_sibling();
        // Entries are found by Id, since the ids were collected from this same part.
        if (m_setDroppedRelationIds.contains(rel.attribute("Id").value())) root.remove_child(rel);
        rel = next;
    }
    for (const CNewRelation& rel : m_lstNewRelations) {
        pugi::xml_node n = root.append_child((PrefixOf(root) + "Relationship").c_str());
        n.append_attribute("Id") = rel.szId.c_str();
        n.append_attribute("Type") = (std::string(kRelTypeBase) + rel.szKind).c_str();
        n.append_attribute("Target") = RelativeTarget(m_szWorkbookPart, rel.szPart).c_str();
    }
    m_mapNewParts[m_szWorkbookRels] = Serialize(doc);
}

// The package's own relations, which name the workbook part.
void CXlsxWriter::CSave::WritePackageRelations() {
    // A relation part the package already has is left as it is. The target below has no leading
    // "/" because these relations start at the package root.
    if (!m_bNewPackage || (m_pSource && m_pSource->Has("_rels/.rels"))) return;
    m_mapNewParts["_rels/.rels"] =
        std::string(kDeclaration) +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"" +
        m_szWorkbookPart + "\"/></Relationships>";
}

// Content types: every part we add is announced, every part we drop forgotten, and the
// workbook part says whether it may carry macros, as the file's extension does.
void CXlsxWriter::CSave::WriteContentTypes() {
    pugi::xml_document doc;
    LoadPart(doc, m_pSource, "[Content_Types].xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    pugi::xml_node root = doc.document_element();
    const std::string prefix = PrefixOf(root);
    std::set<std::string> announced;
    bool bChanged = !m_pSource || !m_pSource->Has("[Content_Types].xml");
    // Has to come before the first announce: it fills the set that keeps a part from getting a
    // second Override, and clears the entries of dropped parts.
    if (ForgetDroppedContentTypes(root, announced)) bChanged = true;
    auto announce = [&](const std::string& part, std::string_view type) {
        if (announced.contains(LowerAscii(part))) return;
        pugi::xml_node n = root.append_child((prefix + "Override").c_str());
        n.append_attribute("PartName") = ("/" + part).c_str();
        n.append_attribute("ContentType") = std::string(type).c_str();
        announced.insert(LowerAscii(part));
        bChanged = true;
    };
    const std::string_view mainType = m_bMacroEnabled ? kMacroMainType : kMainType;
    // Adds the workbook's entry if there is none; the next line corrects the type of one that was
    // there, for instance when a workbook with macros is saved as .xlsx.
    announce(m_szWorkbookPart, mainType);
    if (SetMainContentType(root, m_szWorkbookPart, mainType)) bChanged = true;
    for (const auto& [part, type] : m_lstNewContentTypes) announce(part, type);
    // If nothing changed, the part is copied from the source, with its own order and formatting.
    if (bChanged) m_mapNewParts["[Content_Types].xml"] = Serialize(doc);
}

// Removes the entries of the parts dropped (and the macro project's default when the macros
// went); the parts still announced go into setAnnounced. True when something was removed.
bool CXlsxWriter::CSave::ForgetDroppedContentTypes(pugi::xml_node root, std::set<std::string>& setAnnounced) {
    bool bChanged = false;
    for (pugi::xml_node n = root.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        // The default goes only along with the macros; a source without any keeps it if it has
        // one.
        if (m_bMacrosDropped && LocalNameOf(n) == "Default" &&
            std::string_view(n.attribute("ContentType").value()) == kMacroProjectContentType) {
            root.remove_child(n);
            bChanged = true;
        } else if (LocalNameOf(n) == "Override") {
            std::string part = LowerAscii(PartNameOf(n));
            bool bDrop = false;
            for (const std::string& d : m_setDropped) bDrop = bDrop || LowerAscii(d) == part;
            if (bDrop) {
                root.remove_child(n);
                bChanged = true;
            } else {
                setAnnounced.insert(part);
            }
        }
        n = next;
    }
    return bChanged;
}

// Writes a temporary file beside the target, then puts it in place.
CExcelResult CXlsxWriter::CSave::WritePackage(const std::string& szPath) {
    // Asked first, so that a target that cannot be replaced is reported before any compressing is
    // done.
    if (!CanReplaceFile(szPath)) return WriteFailure(szPath);
    const std::string temp = TemporaryPathBeside(szPath);
    {
        // Copied parts are read from the source archive until Close is done, so the package cannot
        // be written straight over szPath, which may be the file the source lies in. The temporary
        // file also leaves the old file whole if the save fails.
        CZipOut zipOut;
        if (!zipOut.Open(temp)) return WriteFailure(szPath);
        const bool bOk = AddParts(zipOut);
        if (!bOk) NoteWriteError(EWriteError::Other);  // a part libzip would not take
        // After a failed add, Close is not called and the destructor discards the archive.
        // DeleteFile clears away whatever may be left at the temporary path.
        if (!bOk || !zipOut.Close()) {
            DeleteFile(temp);
            return WriteFailure(szPath);
        }
    }
    if (!PlaceTemporaryFile(temp, szPath)) return WriteFailure(szPath);
    return CExcelResult::Success();
}

// The content types first, then the source's parts in their order (those written from memory
// in their place), then the new parts. False when a part could not be added.
bool CXlsxWriter::CSave::AddParts(CZipOut& zipOut) {
    bool bOk = true;
    std::set<std::string> written;
    // Adds one part, from memory if it was written there, else from the source. After the first
    // failure bOk stays false and && keeps further parts from being added, though the loops run
    // on.
    auto writeNamed = [&](const std::string& name) {
        auto it = m_mapNewParts.find(name);
        if (it != m_mapNewParts.end()) {
            bOk = bOk && zipOut.AddData(name, it->second);
        } else if (m_pSource) {
            std::int64_t index = m_pSource->IndexOf(name);
            bOk = bOk && index >= 0 &&
                  zipOut.AddCopy(name, m_pSource->Archive(), static_cast<zip_uint64_t>(index));
        }
        written.insert(name);
    };
    writeNamed("[Content_Types].xml");
    if (m_pSource)
        for (const std::string& name : m_pSource->PartNames())
            if (!written.contains(name) && !m_setDropped.contains(name) && !name.empty() &&
                name.back() != '/')
                writeNamed(name);
    // What the source had is in written by now, so this adds the parts that are new, in the map's
    // order of names.
    for (const auto& [name, data] : m_mapNewParts)
        if (!written.contains(name)) writeNamed(name);
    return bOk;
}

CExcelResult CXlsxWriter::Write(CWorkbook& book, const std::string& szPath, bool bMacroEnabled) {
    // Steps that add or drop parts must come before the relations and content types, which
    // describe the result. Nothing is written to disk before WritePackage, so an earlier failure
    // leaves the target as it was; part names and ids given to new sheets by then stay with them.
    CSave save(book, bMacroEnabled);
    CExcelResult r = save.WriteSheets();
    if (!r) return r;
    save.DropDeletedParts();
    save.DropStaleCalcChain();
    save.DropMacros();
    save.WriteSharedStrings();
    save.WriteStyles();
    r = save.WriteWorkbookPart();
    if (!r) return r;
    save.WriteWorkbookRelations();
    save.WritePackageRelations();
    save.WriteContentTypes();
    return save.WritePackage(szPath);
}
