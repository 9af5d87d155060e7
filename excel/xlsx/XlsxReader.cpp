/*
 * Loads an .xlsx package into a workbook model. Read finds the workbook part through the package's
 * relations, loads theme and styles, and then reads the worksheets while a second thread may be
 * filling the string pool. Each worksheet streams through CSheetPieces, which hands rows to the
 * cell scanner as they arrive and keeps the XML around them for a small document tree that
 * ReadSheetLayout walks. The pool and its count are shared between the threads, so nothing may
 * depend on them before CStringsReading::Finish has joined. Defined names come last because they
 * refer to sheets by position.
 */
#include "excel/xlsx/XlsxReader.h"
#include "excel/xlsx/XlsxSource.h"

#include "excel/xlsx/PackageSource.h"
#include "excel/model/SheetRules.h"
#include "excel/xlsx/SharedStringsScan.h"
#include "excel/xlsx/SheetSettingsXlsx.h"
#include "excel/model/StringPool.h"
#include "excel/model/StyleTable.h"
#include "excel/Workbook.h"
#include "excel/model/WorkbookLimits.h"
#include "excel/xlsx/XlsxComments.h"
#include "excel/xlsx/XlsxRelations.h"
#include "excel/xml/XmlScanner.h"
#include "excel/xml/XmlText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// Keeps text made only of white space when it is an element's sole content, which the default
// flags would drop.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;

std::string Describe(const pugi::xml_parse_result& result) {
    return std::string(result.description()) + " at byte " + std::to_string(result.offset);
}

// Gives the attributes as text ready to follow an element name, each with a leading space and its
// value escaped again. For a col with min, max, style="2" and hidden="1", skipping min and max
// leaves style="2" hidden="1". Names are compared as written, prefix included.
std::string AttributesExcept(const pugi::xml_node& node, std::initializer_list<std::string_view> lstSkip) {
    std::string out;
    for (pugi::xml_attribute a : node.attributes()) {
        std::string_view name = a.name();
        if (std::find(lstSkip.begin(), lstSkip.end(), name) != lstSkip.end()) continue;
        out += ' ';
        out += name;
        out += "=\"";
        AppendXmlAttribute(out, a.value());
        out += '"';
    }
    return out;
}

// Returns the scheme's colours indexed by theme colour number, or an empty list when the XML does
// not parse or holds fewer than four entries, which the swaps below need.
std::vector<std::int32_t> ReadThemeColours(std::string_view szXml) {
    std::vector<std::int32_t> lst;
    pugi::xml_document doc;
    if (!doc.load_buffer(szXml.data(), szXml.size())) return lst;
    pugi::xml_node scheme = ChildNamed(ChildNamed(doc.document_element(), "themeElements"), "clrScheme");
    std::vector<std::int32_t> inOrder;
    for (pugi::xml_node entry : scheme.children()) {
        if (entry.type() != pugi::node_element) continue;
        pugi::xml_node colour = entry.first_child();
        // A system colour names itself in val, so its actual RGB value is taken from lastClr;
        // other kinds carry the hex value in val.
        const char* value = LocalNameOf(colour) == "sysClr" ? colour.attribute("lastClr").value()
                                                            : colour.attribute("val").value();
        inOrder.push_back(static_cast<std::int32_t>(std::strtol(value, nullptr, 16) & 0xFFFFFF));
    }
    if (inOrder.size() < 4) return lst;
    // Theme colour numbers put the light colours first.
    lst = inOrder;
    std::swap(lst[0], lst[1]);
    std::swap(lst[2], lst[3]);
    return lst;
}

// Days from 1 January 1970 in the Gregorian calendar, negative before it. Years are counted from
// March so that the leap day falls at the end, and 400-year eras of 146097 days keep the division
// right for negative years. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
// 135080, so 584388 + 135080 - 719468 = 0.
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

}  // namespace

// Turns an ISO date, date with time, or time alone into a serial number of the workbook's date
// system. On false, dSerial is left as it was. Parts missing after the day count as zero, so
// 2024-01-01T12:00 gives 45292.5 in the 1900 system.
bool SerialOfIsoDate(std::string_view sz, bool b1904, double& dSerial) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    std::string text(sz);
    int n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
    if (n < 3) {
        // A time alone ("10:30:00") is a fraction of day 0.
        if (std::sscanf(text.c_str(), "%d:%d:%lf", &h, &mi, &s) < 2) return false;
        dSerial = (h * 3600 + mi * 60 + s) / 86400.0;
        return true;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    long days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    double serial;
    if (b1904) {
        // In the 1904 system, 1 January 1904 itself is day 0.
        serial = static_cast<double>(days - DaysFromCivil(1904, 1, 1));
    } else {
        serial = static_cast<double>(days - DaysFromCivil(1899, 12, 30));
        // The 1900 system counts a 29 February 1900 that never was.
        if (serial < 61) serial -= 1;
    }
    dSerial = serial + (h * 3600 + mi * 60 + s) / 86400.0;
    return true;
}

namespace {

// Reads the shared-string table as it is unpacked, into the (still empty) string pool.
CExcelResult ReadSharedStringsPart(CStringPool& pool, CPackageSource& package, const std::string& szPart,
                                   const CWorkbookLimits& limits) {
    const std::string szDamaged = "The shared-string table of the workbook is damaged.";
    CSharedStringsScan scan(pool, package.DeclaredSize(szPart), limits.iMaxSharedStrings);
    CExcelResult r = package.ReadChunks(
        szPart, limits.package.iMaxSharedStringsBytes,
        [&](std::string_view piece) { return scan.AddPiece(piece); }, szDamaged);
    // The limit is asked about first, because a scan stopped by too many strings also ends the
    // reading with a failure, and the user should see the limit rather than a damaged table.
    if (!r && scan.TooMany()) return CExcelResult::Failure(TooManyStringsMessage(limits.iMaxSharedStrings));
    if (!r) return r;
    // The last piece can be accepted and the table still be incomplete, so only Finish settles
    // whether it was read whole.
    if (!scan.Finish())
        return CExcelResult::Failure(scan.TooMany() ? TooManyStringsMessage(limits.iMaxSharedStrings)
                                                    : szDamaged);
    return CExcelResult::Success();
}

}  // namespace

// The shared-string table read on a thread of its own while the first worksheet is read: they
// are a workbook's two largest parts, and reading either is unpacking and scanning that keeps
// one core busy.
class CXlsxReader::CStringsReading {
  public:
    // Joining here covers an early return from the caller: destroying a std::thread that is still
    // joinable ends the program, and the thread uses this object's members until it is done.
    ~CStringsReading() { Finish(); }
    // Reads the table of the workbook into its (still empty) string pool, on a thread of its
    // own when the package can give it a second reader.
    void Start(CWorkbook& book, CPackageSource& package, const std::string& szPart) {
        // Without a second reader the table is read here and now. IsRunning is then false, and the
        // sheets find the pool already filled.
        if (!package.OpenSibling(m_sibling)) {
            Run(book, package, szPart);
            return;
        }
        // The part name is captured by value, as the thread may outlast the caller's string. The
        // book is captured by reference and must live until Finish.
        m_thread = std::thread([this, &book, szPart] {
            // Nothing may escape a thread: memory running out is one more reason the table
            // cannot be read.
            try {
                Run(book, m_sibling, szPart);
            } catch (const std::exception& e) {
                m_result =
                    CExcelResult::Failure(std::string("The shared-string table cannot be read: ") + e.what());
            }
        });
    }
    // True from Start until Finish has joined, even when the thread has already done its work; it
    // tells whether the result is still to be collected.
    bool IsRunning() const { return m_thread.joinable(); }
    // Waits for the table; what reading it gave (again when asked again).
    CExcelResult Finish() {
        // The join is also what makes the pool, the string count and m_result safe to read from
        // this thread.
        if (m_thread.joinable()) m_thread.join();
        return m_result;
    }

  private:
    void Run(CWorkbook& book, CPackageSource& package, const std::string& szPart) {
        m_result = ReadSharedStringsPart(*book.m_pStrings, package, szPart, book.m_limits);
        // Texts added later are the program's, not the file's table.
        if (m_result) book.m_pXlsxSource->iFileStringCount = book.m_pStrings->Count();
    }

    CPackageSource m_sibling;
    std::thread m_thread;
    CExcelResult m_result;
};

// Walks the worksheet's children once, in file order, on the tree that no longer holds cell data.
// Excess columns and merged ranges are skipped with one warning per element, so the sheet still
// opens.
void CXlsxReader::ReadSheetLayout(CWorksheet& sheet, const pugi::xml_node& root) {
    ReadSheetSettingsXml(root, sheet.Styles().ThemeColours(), sheet.m_settings);
    for (pugi::xml_node part = root.first_child(); part; part = part.next_sibling()) {
        std::string_view partName = LocalNameOf(part);
        if (partName == "sheetFormatPr") {
            sheet.m_dDefaultColumnWidth =
                part.attribute("defaultColWidth").as_double(sheet.m_dDefaultColumnWidth);
            sheet.m_dDefaultRowHeight =
                part.attribute("defaultRowHeight").as_double(sheet.m_dDefaultRowHeight);
        } else if (partName == "cols") {
            const std::uint64_t iMaxBytes = sheet.GetWorkbook().m_limits.iMaxColumnBytes;
            std::uint64_t iBytes = 0, iSkipped = 0;
            for (pugi::xml_node col : part.children()) {
                if (LocalNameOf(col) != "col") continue;
                // The range is clipped to the sheet's columns, so a huge max cannot drive the loop
                // below; a range that is empty after clipping is ignored.
                int first = std::max(1, col.attribute("min").as_int(1));
                int last = std::min(kMaxSheetColumns, col.attribute("max").as_int(first));
                if (last < first) continue;
                CWorksheet::CColumn info;
                info.dWidth = col.attribute("width").as_double(0);
                info.bCustomWidth = col.attribute("customWidth").as_bool();
                const std::string_view style = col.attribute("style").value();
                // A missing or unreadable style leaves iStyle at its default, as from_chars does
                // not touch the value when it fails.
                std::from_chars(style.data(), style.data() + style.size(), info.iStyle);
                info.szAttributes = AttributesExcept(col, {"min", "max", "width", "customWidth"});
                // Each column of the range gets its own copy of the attribute text, so the cost
                // grows with both: 100 columns with 36 bytes of attributes count as 100 * (64 +
                // 36) = 10000 bytes. An element over the budget is skipped whole, while a later,
                // smaller one may still fit.
                const std::uint64_t iCost =
                    static_cast<std::uint64_t>(last - first + 1) * (64 + info.szAttributes.size());
                if (iBytes + iCost > iMaxBytes) {
                    ++iSkipped;
                    continue;
                }
                iBytes += iCost;
                // Where ranges overlap, the later element replaces what the earlier one set.
                for (int c = first; c <= last; ++c) sheet.m_mapColumns[c] = info;
            }
            if (iSkipped > 0)
                sheet.GetWorkbook().Warn(EExcelWarning::Damaged,
                                         ColumnsSkippedMessage(sheet.m_szPartName, iSkipped));
        } else if (partName == "mergeCells") {
            const std::uint64_t iMax = sheet.GetWorkbook().m_limits.iMaxMergedRanges;
            std::uint64_t iSkipped = 0;
            for (pugi::xml_node merge : part.children()) {
                CRangeRef range;
                // Entries without a readable range are passed over and do not add to the skipped
                // count.
                if (!ParseRangeName(merge.attribute("ref").value(), range)) continue;
                if (sheet.m_lstMerged.size() < iMax)
                    sheet.m_lstMerged.push_back(range);
                else
                    ++iSkipped;
            }
            if (iSkipped > 0)
                sheet.GetWorkbook().Warn(EExcelWarning::Damaged,
                                         MergedRangesSkippedMessage(sheet.m_szPartName, iSkipped, iMax));
        } else if (partName == "dataValidations") {
            CSheetRules::ReadXlsxValidations(sheet, part);
        } else if (partName == "conditionalFormatting") {
            CSheetRules::ReadXlsxConditionalFormatting(sheet, part);
        } else if (partName == "extLst") {
            CSheetRules::ReadXlsxExtensions(sheet, part);
        }
    }
}

// A worksheet part read piece by piece: what comes before and after the cell data is kept for a
// document tree, the cell data is scanned row by row as it arrives.
class CXlsxReader::CSheetPieces {
  public:
    CSheetPieces(CWorksheet& sheet, CSheetScanState& scan, std::uint64_t iPartBytes)
        : m_sheet(sheet), m_scan(scan), m_iPartBytes(iPartBytes) {}

    // Takes the next piece of the part; false when the cell data is damaged.
    bool TakeChunk(std::string_view chunk);
    // After the last piece: false when the cell data is damaged or was cut short.
    bool Finish();
    // The part without its cell data.
    std::string Around() const {
        // Still in Head after the last piece means no cell data element was met, so the head is
        // the whole part. Otherwise an empty sheetData takes the place of the rows, which keeps
        // the XML well formed and the order of its children intact.
        return m_eState == EState::Head ? m_szHead : m_szHead + "<" + m_szPrefix + "sheetData/>" + m_szTail;
    }

  private:
    // The state only moves forward: Head until the sheetData start tag, Data while rows arrive,
    // Tail once its end is met. An empty sheetData goes from Head straight to Tail.
    enum class EState { Head, Data, Tail };

    bool TakeHead(std::string_view chunk);
    void ReserveRows();
    bool TakeRows(std::string_view chunk);
    bool ScanPending(std::size_t iCut);
    bool ScanRows(const char* pBegin, const char* pEnd, std::string_view szAfter);

    CWorksheet& m_sheet;
    CSheetScanState& m_scan;
    const std::uint64_t m_iPartBytes;
    EState m_eState = EState::Head;
    // In Data, pending begins with cell data not yet scanned, usually the row cut by the last
    // piece boundary. The prefix is the one the part uses for its elements, and the row tag is
    // built from it once.
    std::string m_szHead, m_szPending, m_szTail, m_szPrefix, m_szRowOpen;
    std::size_t m_iResume = 0;
    bool m_bDamaged = false;
};

bool CXlsxReader::CSheetPieces::TakeChunk(std::string_view chunk) {
    if (m_eState == EState::Tail) {
        m_szTail.append(chunk);
        return true;
    }
    if (m_eState == EState::Head) return TakeHead(chunk);
    return TakeRows(chunk);
}

// The last row stays in pending because no further row start followed it, so it is scanned here,
// together with the end of the cell data. Being in Data without having met that end means the part
// was cut short.
bool CXlsxReader::CSheetPieces::Finish() {
    if (m_eState == EState::Data && !m_bDamaged && !ScanPending(m_szPending.size())) m_bDamaged = true;
    return !m_bDamaged && !(m_eState == EState::Data && !m_scan.bEnded);
}

// Gathers the part up to the start of the cell data, then scans the rows that came with it.
bool CXlsxReader::CSheetPieces::TakeHead(std::string_view chunk) {
    m_szHead.append(chunk);
    std::size_t start = 0;
    bool bEmpty = false;
    // The tag may be split between pieces, so nothing is decided until it is complete; m_iResume
    // carries the search position from one call to the next.
    std::size_t tagEnd = FindStartTag(m_szHead, "sheetData", m_iResume, start, m_szPrefix, bEmpty);
    if (tagEnd == std::string::npos) return true;
    (bEmpty ? m_szTail : m_szPending) = m_szHead.substr(tagEnd);
    // Comes after the rest has been copied out above. The head is now only what precedes
    // sheetData, which is also where ReserveRows looks for the dimension.
    m_szHead.resize(start);
    ReserveRows();
    m_eState = bEmpty ? EState::Tail : EState::Data;
    m_szRowOpen = "<" + m_szPrefix + "row";
    if (m_eState == EState::Tail) return true;
    // Rows before the last row start are complete and can be scanned now. The last one may
    // continue in the next piece and stays pending; a cut of 0 means there is nothing complete
    // yet.
    std::size_t cut = FindLastStartTag(m_szPending, m_szRowOpen);
    return cut == 0 || ScanPending(cut);
}

// The dimension the writer recorded sizes the row list once (within reason: it may lie).
void CXlsxReader::CSheetPieces::ReserveRows() {
    CElementSpan dimension;
    if (!FindElementSpan(m_szHead, "dimension", dimension)) return;
    std::string_view tagText(m_szHead.data() + dimension.iStart, dimension.iContentStart - dimension.iStart);
    std::size_t ref = tagText.find("ref=\"");
    CRangeRef used;
    if (ref == std::string_view::npos) return;
    std::string_view value = tagText.substr(ref + 5);
    // No more rows than the part's bytes could hold, at a few bytes a row.
    if (ParseRangeName(value.substr(0, value.find('"')), used) && m_sheet.m_lstRows.empty())
        m_sheet.m_lstRows.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
            {static_cast<std::uint64_t>(used.iLastRow), 200000u, m_iPartBytes / 16})));
}

// The rows of a piece are scanned where they lie; only the row the piece boundary cut is joined
// up in pending.
bool CXlsxReader::CSheetPieces::TakeRows(std::string_view chunk) {
    // With no row start past the beginning of the piece there is no complete row to scan in place,
    // so the whole piece joins pending.
    const std::size_t iLast = FindLastStartTag(chunk, m_szRowOpen);
    if (iLast == 0) {
        m_szPending.append(chunk);
        return true;
    }
    const std::size_t iFirst = FindFirstStartTag(chunk, m_szRowOpen);
    // The bytes before the first row start finish the row held over from earlier pieces. That row
    // has to be scanned before the ones in this piece, as the scan state runs through the rows in
    // file order.
    m_szPending.append(chunk.substr(0, iFirst));
    if (!ScanRows(m_szPending.data(), m_szPending.data() + m_szPending.size(), chunk.substr(iFirst)))
        return false;
    // The state is tested again after each scan because the cell data may have ended in it. The
    // rest of the piece is then already in the tail and must not be scanned as rows.
    if (m_eState == EState::Data &&
        !ScanRows(chunk.data() + iFirst, chunk.data() + iLast, chunk.substr(iLast)))
        return false;
    if (m_eState == EState::Data)
        m_szPending.assign(chunk.substr(iLast));
    else
        m_szPending.clear();
    return true;
}

// Scans pending up to iCut; what follows the end of the cell data, when met, is the tail.
bool CXlsxReader::CSheetPieces::ScanPending(std::size_t iCut) {
    const char* stop = ScanSheetData(m_sheet, m_szPending.data(), m_szPending.data() + iCut, m_scan);
    if (!stop) {
        m_bDamaged = true;
        return false;
    }
    if (m_scan.bEnded) {
        // The tail runs to the end of pending, not just to iCut, since bytes behind the cut also
        // belong to the part. It is copied before pending is cleared because stop points into it.
        m_szTail.assign(stop, static_cast<std::size_t>(m_szPending.data() + m_szPending.size() - stop));
        m_szPending.clear();
        m_eState = EState::Tail;
    } else {
        m_szPending.erase(0, iCut);
    }
    return true;
}

// Scans [pBegin, pEnd); when the cell data ends there, what follows its end up to pEnd and then
// szAfter is the tail.
bool CXlsxReader::CSheetPieces::ScanRows(const char* pBegin, const char* pEnd, std::string_view szAfter) {
    const char* stop = ScanSheetData(m_sheet, pBegin, pEnd, m_scan);
    if (!stop) {
        m_bDamaged = true;
        return false;
    }
    if (m_scan.bEnded) {
        m_szTail.assign(stop, static_cast<std::size_t>(pEnd - stop));
        m_szTail.append(szAfter);
        m_eState = EState::Tail;
    }
    return true;
}

// Streams the part through CSheetPieces, then parses what surrounds the cells and reads the layout
// from it. Cells already stored stay in the sheet when a later step fails, so a caller must not
// use the sheet after a failure.
CExcelResult CXlsxReader::ReadSheetFrom(CWorksheet& sheet, CPackageSource& package, const std::string& szPart,
                                        CSheetScanState& scan) {
    CSheetPieces pieces(sheet, scan, package.DeclaredSize(szPart));
    CExcelResult r = package.ReadChunks(
        szPart, 0, [&](std::string_view chunk) { return pieces.TakeChunk(chunk); },
        "The cell data of worksheet \"" + sheet.GetName() + "\" is damaged.");
    // A refusal noted by the scanner says more than the general damage message, so it wins both
    // here and after Finish.
    if (!r) return scan.szRefusal.empty() ? r : CExcelResult::Failure(scan.szRefusal);
    const bool bCellDataRead = pieces.Finish();
    if (!scan.szRefusal.empty()) return CExcelResult::Failure(scan.szRefusal);
    if (!bCellDataRead)
        return CExcelResult::Failure("The cell data of worksheet \"" + sheet.GetName() + "\" is damaged.");
    JoinLateRows(sheet, scan);

    std::string around = pieces.Around();
    pugi::xml_document doc;
    // Parsing in place turns around into the tree's own storage. It must not be changed or
    // destroyed while doc is used, which its declaration before doc ensures.
    pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(around.data(), around.size(), kParseFlags, pugi::encoding_utf8);
    if (!parsed)
        return CExcelResult::Failure("The worksheet \"" + sheet.GetName() + "\" is damaged (" +
                                     Describe(parsed) + ").");
    pugi::xml_node root = doc.document_element();
    if (LocalNameOf(root) != "worksheet")
        return CExcelResult::Failure("The part of worksheet \"" + sheet.GetName() + "\" holds no worksheet.");
    ReadSheetLayout(sheet, root);
    return CExcelResult::Success();
}

// The order of steps matters: relations give the part names, styles are loaded before any sheet,
// and names follow the sheets. On failure the book may be partly filled.
CExcelResult CXlsxReader::Read(CWorkbook& book, CXlsxSource& source) {
    CPackageSource& package = source.package;
    std::string xml;
    // The package's own relations name the workbook part; fall back to the usual place.
    std::string workbookPart = "xl/workbook.xml";
    if (package.Has("_rels/.rels") && package.Read("_rels/.rels", xml, 16u << 20)) {
        for (const CRelation& rel : ParseRelations(xml, ""))
            if (IsRelationOfKind(rel.szType, "officeDocument") && package.Has(rel.szTarget))
                workbookPart = rel.szTarget;
    }
    if (!package.Has(workbookPart))
        return CExcelResult::Failure(
            "The file is a zip archive but not a workbook: it has no workbook part.");
    source.parts.szWorkbook = workbookPart;
    CExcelResult r = package.Read(workbookPart, xml, 64u << 20);
    if (!r) return r;
    pugi::xml_document workbookDoc;
    pugi::xml_parse_result parsed = workbookDoc.load_buffer(xml.data(), xml.size());
    if (!parsed) return CExcelResult::Failure("The workbook part is damaged (" + Describe(parsed) + ").");
    pugi::xml_node root = workbookDoc.document_element();
    if (LocalNameOf(root) != "workbook") return CExcelResult::Failure("The workbook part holds no workbook.");
    pugi::xml_attribute date1904 = ChildNamed(root, "workbookPr").attribute("date1904");
    // An absent attribute reads as an empty string, so the workbook then uses the 1900 system.
    book.m_b1904 = std::string_view(date1904.value()) == "1" || std::string_view(date1904.value()) == "true";

    std::vector<CRelation> relations;
    std::string relsPart = RelationsPartOf(workbookPart);
    if (package.Has(relsPart)) {
        r = package.Read(relsPart, xml, 16u << 20);
        if (!r) return r;
        relations = ParseRelations(xml, workbookPart);
    }
    for (const CRelation& rel : relations) {
        // An external target lies outside the package and cannot name one of its parts.
        if (rel.bExternal) continue;
        if (IsRelationOfKind(rel.szType, "sharedStrings") && package.Has(rel.szTarget))
            source.parts.szStrings = rel.szTarget;
        if (IsRelationOfKind(rel.szType, "styles") && package.Has(rel.szTarget))
            source.parts.szStyles = rel.szTarget;
        if (IsRelationOfKind(rel.szType, "calcChain")) source.parts.szCalcChain = rel.szTarget;
        // A theme that is missing or cannot be read is no reason to refuse the workbook; the
        // colours set before simply stay.
        if (IsRelationOfKind(rel.szType, "theme") && package.Has(rel.szTarget) &&
            package.Read(rel.szTarget, xml, 16u << 20))
            book.m_pStyles->SetThemeColours(ReadThemeColours(xml));
    }
    if (!source.parts.szStyles.empty()) {
        r = package.Read(source.parts.szStyles, xml, 64u << 20);
        if (!r) return r;
        std::string why;
        if (!book.m_pStyles->Load(xml, why)) return CExcelResult::Failure("The workbook's " + why + ".");
        // The buffer still holds the styles part here. The formats keep their order, as the
        // sheets' rules refer to them by number.
        source.lstDifferentialFormats = CSheetRules::ReadXlsxDxfs(xml);
    }
    CStringsReading strings;
    if (!source.parts.szStrings.empty()) strings.Start(book, package, source.parts.szStrings);
    CExcelResult rSheets = ReadSheets(book, package, root, relations, strings);
    // The table's faults come first, as they did when it was read before the sheets.
    CExcelResult rStrings = strings.Finish();
    if (!rStrings) return rStrings;
    if (!rSheets) return rSheets;
    if (book.m_lstSheets.empty()) return CExcelResult::Failure("The workbook has no worksheet.");
    const int iActiveTab =
        ChildNamed(ChildNamed(root, "bookViews"), "workbookView").attribute("activeTab").as_int(0);
    // activeTab counts all sheets of the file, chart sheets included, so it is compared with the
    // source position and not the list index. With a chart sheet first, activeTab 1 is the first
    // entry of m_lstSheets. When it points at a chart sheet, this loop selects nothing.
    for (const auto& sheet : book.m_lstSheets)
        if (sheet->m_iSourcePosition == iActiveTab) book.m_pActiveSheet = sheet.get();
    ReadDefinedNames(book, root);
    return CExcelResult::Success();
}

// Needs m_lstSheets complete, because a sheet's own name gives only the position of its sheet.
// Names the list cannot hold are noted in m_lstNamesNotInList, and an entry without a name is
// dropped.
void CXlsxReader::ReadDefinedNames(CWorkbook& book, const pugi::xml_node& root) {
    for (pugi::xml_node entry : ChildNamed(root, "definedNames").children()) {
        if (LocalNameOf(entry) != "definedName") continue;
        CDefinedName name;
        name.szName = entry.attribute("name").value();
        name.szFormula = entry.text().get();
        const std::string_view hidden = entry.attribute("hidden").value();
        name.bHidden = hidden == "1" || hidden == "true";
        // Macros and functions of macro sheets are no names of values; they stay in the file.
        bool bMacro = false;
        for (const char* attr : {"function", "vbProcedure", "xlm"}) {
            const std::string_view v = entry.attribute(attr).value();
            bMacro = bMacro || v == "1" || v == "true";
        }
        if (bMacro || name.szName.empty() || name.szFormula.empty()) {
            if (!name.szName.empty()) book.m_lstNamesNotInList.push_back(name.szName);
            continue;
        }
        if (pugi::xml_attribute local = entry.attribute("localSheetId")) {
            const int iPosition = local.as_int(-1);
            for (const auto& sheet : book.m_lstSheets)
                if (sheet->m_iSourcePosition == iPosition) name.pSheet = sheet.get();
            if (!name.pSheet) {  // a chart sheet's, kept in the file only
                book.m_lstNamesNotInList.push_back(name.szName);
                continue;
            }
        }
        // A hit counts only when it has the same scope, so a sheet may have its own version of a
        // name that the whole workbook also defines.
        if (book.FindDefinedName(name.szName, name.pSheet) &&
            book.FindDefinedName(name.szName, name.pSheet)->pSheet == name.pSheet)
            continue;  // the same name twice: the first one counts
        book.m_lstNames.push_back(std::move(name));
    }
}

// Reads the sheets in workbook order. Worksheets go to m_lstSheets; other kinds are kept as XML in
// m_lstOtherSheets with their place. The first failure ends the loop.
CExcelResult CXlsxReader::ReadSheets(CWorkbook& book, CPackageSource& package, const pugi::xml_node& root,
                                     const std::vector<CRelation>& relations, CStringsReading& strings) {
    auto findRelation = [&](std::string_view id) -> const CRelation* {
        for (const CRelation& rel : relations)
            if (rel.szId == id) return &rel;
        return nullptr;
    };
    int iPosition = 0;
    for (pugi::xml_node entry : ChildNamed(root, "sheets").children()) {
        if (LocalNameOf(entry) != "sheet") continue;
        std::string relationId;
        // The relation id is the prefixed attribute, such as r:id. The prefix itself is free to
        // differ, so only the local name is compared, and a plain id is not taken for it.
        for (pugi::xml_attribute a : entry.attributes())
            if (LocalNameOf(a.name()) == "id" && std::string_view(a.name()) != "id") relationId = a.value();
        const CRelation* rel = findRelation(relationId);
        // Every sheet entry takes a position, worksheet or not, because activeTab and localSheetId
        // count them that way. The limit below covers them all too: with a limit of 2, the third
        // entry fails.
        const int iSourcePosition = iPosition++;
        if (static_cast<std::uint64_t>(iPosition) > book.m_limits.iMaxSheets)
            return CExcelResult::Failure(TooManySheetsMessage(book.m_limits.iMaxSheets));
        if (!rel || !IsRelationOfKind(rel->szType, "worksheet")) {
            CWorkbook::COtherSheet other;
            struct CWriter : pugi::xml_writer {
                std::string* p;
                void write(const void* data, size_t size) override {
                    p->append(static_cast<const char*>(data), size);
                }
            } writer;
            writer.p = &other.szXml;
            entry.print(writer, "", pugi::format_raw);
            other.szRelationId = relationId;
            // Remembers the worksheet this entry follows, or null when none came before it, so its
            // place among the sheets is not lost.
            other.pAfter = book.m_lstSheets.empty() ? nullptr : book.m_lstSheets.back().get();
            other.iSourcePosition = iSourcePosition;
            book.m_lstOtherSheets.push_back(std::move(other));
            continue;
        }
        // The sheet joins the book before its cells are read, so a failure further down leaves it
        // in the list; the book is only usable when the whole reading succeeds.
        book.m_lstSheets.emplace_back(new CWorksheet(book, entry.attribute("name").value()));
        CWorksheet& sheet = *book.m_lstSheets.back();
        sheet.m_szPartName = rel->szTarget;
        sheet.m_szRelationId = relationId;
        sheet.m_iSheetId = entry.attribute("sheetId").as_uint();
        sheet.m_iSourcePosition = iSourcePosition;
        std::string skip = std::string(PrefixOf(entry));
        // Attributes without a member of their own, such as state, are kept as text; the name, the
        // sheet id and the relation id are stored separately above.
        for (pugi::xml_attribute a : entry.attributes()) {
            std::string_view name = a.name();
            if (name == "name" || name == "sheetId" || (LocalNameOf(a.name()) == "id" && name != "id"))
                continue;
            sheet.m_szSheetAttributes += ' ';
            sheet.m_szSheetAttributes += name;
            sheet.m_szSheetAttributes += "=\"";
            AppendXmlAttribute(sheet.m_szSheetAttributes, a.value());
            sheet.m_szSheetAttributes += '"';
        }
        if (!package.Has(rel->szTarget))
            return CExcelResult::Failure("The workbook is missing the part of worksheet \"" +
                                         sheet.GetName() + "\".");
        CSheetScanState scan;
        // Tells the scan that the pool is still being filled by the other thread, so string cells
        // must be left for ResolvePendingStrings. After the first worksheet has joined the thread,
        // this is false for the rest.
        scan.bStringsPending = strings.IsRunning();
        CExcelResult r = ReadSheetFrom(sheet, package, rel->szTarget, scan);
        if (scan.bStringsPending) {
            // The table's own fault is reported by the caller.
            if (!strings.Finish()) return CExcelResult::Success();
            if (r) ResolvePendingStrings(sheet, scan);
        }
        if (!r) return r;
        // Built only now because iFileStringCount is written by the string thread and is final
        // once that has been joined.
        for (std::string& szMessage :
             scan.damage.Messages(rel->szTarget, book.m_pXlsxSource->iFileStringCount))
            book.Warn(EExcelWarning::Damaged, std::move(szMessage));
        std::vector<std::string> lstDamaged;
        // Comments that cannot be read only add warnings; the sheet and its cells are kept.
        ReadXlsxComments(package, rel->szTarget, sheet.GetName(), sheet.m_comments, lstDamaged);
        for (std::string& why : lstDamaged) book.Warn(EExcelWarning::Damaged, std::move(why));
    }
    return CExcelResult::Success();
}
