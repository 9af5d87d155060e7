/*
 * Turns the parts of an xlsx package into a CWorkbook. Read finds the workbook part, follows its
 * relations to the theme, styles and shared strings, then loads the worksheets in the order the
 * workbook lists them. The strings must be in the pool before a sheet is read, because cells refer
 * to them by index. Small parts go through pugixml trees, while the string table and the cell data
 * are scanned straight from the text. ReadSheetFrom separates cell data from the XML around it,
 * ScanSheetData turns rows into cells, and ReadSheetLayout takes columns and merges from what
 * remains.
 */
#include "excel/XlsxReader.h"

#include "excel/PackageSource.h"
#include "excel/StringPool.h"
#include "excel/StyleTable.h"
#include "excel/Workbook.h"
#include "excel/XlsxRelations.h"
#include "excel/XmlScanner.h"
#include "excel/XmlText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The extra flag keeps a text node made of nothing but whitespace when it is the sole child of its
// element; default parsing would drop it.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single;

// The offset counts in the buffer that was parsed. For a worksheet that buffer is the text around
// the cell data, with the cells already cut out, so it does not match a position in the part
// itself.
std::string Describe(const pugi::xml_parse_result& result) {
    return std::string(result.description()) + " at byte " + std::to_string(result.offset);
}

// Joins the text runs of an inline string whose start tag was just read; phonetic runs are
// not shown text.
bool ReadInlineText(CXmlScanner& scanner, std::string& out) {
    // depth counts the elements still open and starts at 1 for the caller's own element, whose end
    // tag is consumed here. The end tag of a t is read along with its text and so leaves depth
    // alone. For two r elements holding "A" and "B", depth goes 1, 2, 1, 2, 1, 0 and out gains
    // "AB". Text is appended, so the caller clears out first; input that ends early leaves depth
    // above 0 and returns false.
    std::string scratch;
    CXmlTag tag;
    int depth = 1;
    while (depth > 0 && scanner.NextTag(tag)) {
        if (tag.bClosing) {
            --depth;
            continue;
        }
        if (tag.szName == "rPh" || tag.szName == "phoneticPr" || tag.szName == "rPr") {
            scanner.SkipElement(tag);
            continue;
        }
        if (tag.szName == "t") {
            if (tag.bEmpty) continue;
            out += scanner.ReadText(scratch);
            if (!scanner.NextTag(tag) || !tag.bClosing) return false;
            continue;
        }
        if (!tag.bEmpty) ++depth;
    }
    return depth == 0;
}

// Each kept attribute is written with a leading space, so the result can be placed directly behind
// an element name. Names are compared in full, prefix included. pugixml has already decoded the
// values, hence the trip through AppendXmlAttribute.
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

// Returns an empty list when the XML does not parse or the scheme has fewer than four colours,
// since the swaps below need four entries. A system colour keeps its RGB value in lastClr, the
// others are read from val; a missing attribute reads as an empty string and gives 0.
std::vector<std::int32_t> ReadThemeColours(std::string_view szXml) {
    std::vector<std::int32_t> lst;
    pugi::xml_document doc;
    if (!doc.load_buffer(szXml.data(), szXml.size())) return lst;
    pugi::xml_node scheme = ChildNamed(ChildNamed(doc.document_element(), "themeElements"), "clrScheme");
    std::vector<std::int32_t> inOrder;
    for (pugi::xml_node entry : scheme.children()) {
        if (entry.type() != pugi::node_element) continue;
        pugi::xml_node colour = entry.first_child();
        const char* value = LocalNameOf(colour) == "sysClr" ? colour.attribute("lastClr").value()
                                                            : colour.attribute("val").value();
        inOrder.push_back(static_cast<std::int32_t>(std::strtol(value, nullptr, 16) & 0xFFFFFF));
    }
    if (inOrder.size() < 4) return lst;
    // Theme colour numbers put the light colours first.
    lst = inOrder;
    // The scheme stores dark 1, light 1, dark 2, light 2 and then the accents. After both swaps
    // the indexes 0 to 3 hold light 1, dark 1, light 2, dark 2, and the entries from 4 on stay
    // where they were.
    std::swap(lst[0], lst[1]);
    std::swap(lst[2], lst[3]);
    return lst;
}

// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March, so a
// leap day falls at the end of its year, and 400 such years have 146097 days. For 1970-01-01, y
// becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

}  // namespace

// Accepts a date, a date with a time, or a time alone; time fields that are missing count as 0. In
// the 1900 system "2024-01-15T12:00:00" becomes 45306.5, and "10:30:00" becomes 37800 / 86400 =
// 0.4375. dSerial is written only on success, so a caller's value survives a false return.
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
        serial = static_cast<double>(days - DaysFromCivil(1904, 1, 1));
    } else {
        // Counting from 1899-12-30 gives the right serial from 1 March 1900 on, which lies 61 days
        // later. Earlier dates come out one too high: 1900-01-01 gives 2 and is lowered to 1,
        // 1900-02-28 gives 60 and is lowered to 59.
        serial = static_cast<double>(days - DaysFromCivil(1899, 12, 30));
        // The 1900 system counts a 29 February 1900 that never was.
        if (serial < 61) serial -= 1;
    }
    dSerial = serial + (h * 3600 + mi * 60 + s) / 86400.0;
    return true;
}

// Adds one pool entry for each si element, in file order and even when the item is empty, because
// a cell names its text by position in this table. Leaving an item out would shift the text of the
// cells that refer to later ones. The scanner and the raw views point into szXml, so it must stay
// unchanged during the loop.
CExcelResult CXlsxReader::ReadSharedStrings(CWorkbook& book, std::string& szXml) {
    // Scanned, not parsed into a tree: the table can hold a million texts.
    CElementSpan span;
    if (!FindElementSpan(szXml, "sst", span))
        return CExcelResult::Failure("The shared-string table of the workbook is damaged.");
    // Items are copied as XML only when they can stand alone in the table we write.
    const bool bKeepRaw = span.szPrefix.empty();
    CStringPool& pool = *book.m_pStrings;
    pool.Reserve(span.iContentEnd / 24, span.iContentEnd / 2);
    const char* base = szXml.data();
    CXmlScanner scanner(base + span.iContentStart, base + span.iContentEnd);
    CXmlTag tag;
    std::string text, scratch;
    while (scanner.NextTag(tag)) {
        if (tag.bClosing) continue;
        if (tag.szName != "si") {
            scanner.SkipElement(tag);
            continue;
        }
        // The tag name is a view into szXml, so walking back from it reaches the '<' of the item's
        // start tag. Together with the scanner's position after the end tag, this bounds the
        // item's complete XML.
        const char* itemStart = tag.szName.data();
        while (itemStart > base && *itemStart != '<') --itemStart;
        text.clear();
        bool bPlain = true;  // a single <t>, nothing else
        int iChildren = 0;
        if (!tag.bEmpty) {
            CXmlTag child;
            while (scanner.NextTag(child)) {
                if (child.bClosing) break;  // </si>
                ++iChildren;
                if (child.szName == "t") {
                    if (!child.bEmpty) {
                        text += scanner.ReadText(scratch);
                        if (!scanner.NextTag(child) || !child.bClosing)
                            return CExcelResult::Failure(
                                "The shared-string table of the workbook is damaged.");
                    }
                } else if (child.szName == "r") {
                    bPlain = false;
                    if (!child.bEmpty && !ReadInlineText(scanner, text))
                        return CExcelResult::Failure("The shared-string table of the workbook is damaged.");
                } else {
                    bPlain = false;
                    scanner.SkipElement(child);
                }
            }
        }
        // The inner loop also ends when the scanner runs into broken XML, so this has to be asked
        // before a half-read item enters the pool.
        if (scanner.Failed())
            return CExcelResult::Failure("The shared-string table of the workbook is damaged.");
        if (HasEscapes(text)) text = DecodeEscapedText(text);
        std::string_view raw;
        // A single plain t can be rebuilt from its text, so raw stays empty for it. Items with
        // runs, phonetic parts or several children would lose something that way and pass their
        // XML along as well.
        if (bKeepRaw && (!bPlain || iChildren > 1))
            raw = std::string_view(itemStart, static_cast<std::size_t>(scanner.Position() - itemStart));
        pool.AppendFromFile(text, raw);
    }
    if (scanner.Failed()) return CExcelResult::Failure("The shared-string table of the workbook is damaged.");
    book.m_iFileStringCount = pool.Count();
    return CExcelResult::Success();
}

namespace {

// The counterpart of AttributesExcept for the scanner's attribute text. Values are still encoded
// there, so each is decoded first and then written through AppendXmlAttribute; otherwise an
// "&amp;" could be escaped a second time. szAttributes is a by-value view that the loop uses up
// without affecting the caller's copy.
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

// Reads the leading digits and ignores what follows, so "12abc" gives 12. Empty text, a leading
// space or plus sign, and a number too large for int give iDefault.
int ParseInt(std::string_view sz, int iDefault) {
    int v = 0;
    auto [ptr, ec] = std::from_chars(sz.data(), sz.data() + sz.size(), v);
    return ec == std::errc() ? v : iDefault;
}

// Independent of the locale. std::from_chars refuses a leading plus sign, so that is stripped
// along with outer spaces. The remaining text must be consumed whole and be finite: "1.5x", "inf"
// and "" all clear bOk. For "1.5x" the return value is still 1.5, so callers must look at bOk
// before using it.
double ParseDoubleView(std::string_view sz, bool& bOk) {
    while (!sz.empty() && (sz.front() == ' ' || sz.front() == '+')) sz.remove_prefix(1);
    while (!sz.empty() && sz.back() == ' ') sz.remove_suffix(1);
    double d = 0;
    auto [ptr, ec] = std::from_chars(sz.data(), sz.data() + sz.size(), d);
    bOk = ec == std::errc() && ptr == sz.data() + sz.size() && std::isfinite(d);
    return d;
}

}  // namespace

namespace {

// Where the start tag of the first element with this local name ends; npos when not (yet) seen.
std::size_t FindStartTag(const std::string& xml, std::string_view szLocal, std::size_t& iStart,
                         std::string& prefix, bool& bEmpty) {
    CElementSpan span;
    std::size_t pos = 0;
    // Looks at each occurrence of the name and walks back over a possible prefix to the '<'. In
    // "<x:sheetData>" that gives the prefix "x:" and iStart at the '<'. An end tag is passed over
    // because a '/' stands before the name, and a longer name because the character behind it does
    // not end a tag name.
    while ((pos = xml.find(szLocal, pos)) != std::string::npos) {
        std::size_t lt = pos;
        while (lt > 0 && xml[lt - 1] != '<' && xml[lt - 1] != '/' && xml[lt - 1] != ' ' &&
               xml[lt - 1] != '>' && xml[lt - 1] != '"')
            --lt;
        const std::size_t after = pos + szLocal.size();
        // With nothing behind the name yet, it cannot be told from the beginning of a longer one,
        // so the caller has to come back with more text. The same holds below when the closing '>'
        // has not arrived.
        if (after >= xml.size()) return std::string::npos;
        const char next = xml[after];
        if (lt > 0 && xml[lt - 1] == '<' &&
            (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n')) {
            std::size_t close = xml.find('>', after);
            if (close == std::string::npos) return std::string::npos;
            iStart = lt - 1;
            prefix = xml.substr(lt, pos - lt);
            bEmpty = xml[close - 1] == '/';
            return close + 1;
        }
        pos = after;
    }
    return std::string::npos;
}

// The start of the last row's start tag in the text: every row before it is complete.
std::size_t LastRowStart(const std::string& text, const std::string& tagOpen) {
    // Searches backwards and checks the character behind the match, so "<rowBreaks" is not taken
    // for a row, nor is a "<row" at the very end of the text. The result 0 stands both for no row
    // and for a row at offset 0, since in either case no complete row comes before it.
    std::size_t pos = text.size();
    while (pos > 0) {
        pos = text.rfind(tagOpen, pos - 1);
        if (pos == std::string::npos) return 0;
        std::size_t after = pos + tagOpen.size();
        if (after < text.size()) {
            char c = text[after];
            if (c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n') return pos;
        }
        if (pos == 0) return 0;
    }
    return 0;
}

}  // namespace

// Works on the worksheet tree without its cell data. Column and merge elements stand on opposite
// sides of that data, which is why the caller joins both sides before calling. Defaults missing
// from the file keep the values the sheet already has.
void CXlsxReader::ReadSheetLayout(CWorksheet& sheet, const pugi::xml_node& root) {
    for (pugi::xml_node part = root.first_child(); part; part = part.next_sibling()) {
        std::string_view partName = LocalNameOf(part);
        if (partName == "sheetFormatPr") {
            sheet.m_dDefaultColumnWidth =
                part.attribute("defaultColWidth").as_double(sheet.m_dDefaultColumnWidth);
            sheet.m_dDefaultRowHeight =
                part.attribute("defaultRowHeight").as_double(sheet.m_dDefaultRowHeight);
        } else if (partName == "cols") {
            for (pugi::xml_node col : part.children()) {
                if (LocalNameOf(col) != "col") continue;
                // The range is clamped to the columns a sheet can have, which also bounds the loop
                // below. An entry with min 2 and max 4 stores the same record for columns 2, 3 and
                // 4; where entries overlap the later one wins, and a max below min stores nothing.
                int first = std::max(1, col.attribute("min").as_int(1));
                int last = std::min(kMaxSheetColumns, col.attribute("max").as_int(first));
                CWorksheet::CColumn info;
                info.dWidth = col.attribute("width").as_double(0);
                info.bCustomWidth = col.attribute("customWidth").as_bool();
                info.szAttributes = AttributesExcept(col, {"min", "max", "width", "customWidth"});
                for (int c = first; c <= last; ++c) sheet.m_mapColumns[c] = info;
            }
        } else if (partName == "mergeCells") {
            for (pugi::xml_node merge : part.children()) {
                CRangeRef range;
                if (ParseRangeName(merge.attribute("ref").value(), range)) sheet.m_lstMerged.push_back(range);
            }
        }
    }
}

// Hands over the complete text as a single chunk. The null package is not touched on that path.
CExcelResult CXlsxReader::ReadSheet(CWorksheet& sheet, std::string& szXml) {
    CPackageSource* none = nullptr;
    return ReadSheetFrom(sheet, none, "", &szXml);
}

// With pWhole set the text comes from memory and pPackage and szPart go unused; otherwise the
// package delivers the part in chunks that may break at any byte. Both ways feed onChunk, so the
// result does not depend on where the breaks fall. Rows read before damage is found remain in the
// sheet.
CExcelResult CXlsxReader::ReadSheetFrom(CWorksheet& sheet, CPackageSource* pPackage,
                                        const std::string& szPart, std::string* pWhole) {
    // The part is read piece by piece: what comes before and after the cell data is kept for a
    // document tree, the cell data is scanned row by row as it arrives.
    enum { kHead, kData, kTail } state = kHead;
    // head collects the text before the sheetData tag, pending the cell data not scanned yet, tail
    // what follows the sheetData end tag. pending begins right behind the sheetData start tag or
    // at the start of a row. rowOpen is "<row" with the file's prefix put in, such as "<x:row".
    std::string head, pending, tail, prefix, rowOpen;
    CSheetScanState scan;
    bool bDamaged = false;
    // Scans the first iCut bytes of pending and then drops them. If the end of sheetData turns up,
    // the rest of pending, including bytes beyond iCut, moves to tail. That copy must come before
    // the clear, because stop points into pending. A false return means damage.
    auto scanPending = [&](std::size_t iCut) {
        const char* stop = ScanSheetData(sheet, pending.data(), pending.data() + iCut, scan);
        if (!stop) {
            bDamaged = true;
            return false;
        }
        if (scan.bEnded) {
            tail.assign(stop, static_cast<std::size_t>(pending.data() + pending.size() - stop));
            pending.clear();
            state = kTail;
        } else {
            pending.erase(0, iCut);
        }
        return true;
    };
    auto onChunk = [&](std::string_view chunk) {
        if (state == kTail) {
            tail.append(chunk);
            return true;
        }
        if (state == kHead) {
            head.append(chunk);
            std::size_t start = 0;
            bool bEmpty = false;
            // The collected head is searched again with each new chunk, so a tag split as
            // "<sheetDa" and "ta>" is found once its second half is there.
            std::size_t tagEnd = FindStartTag(head, "sheetData", start, prefix, bEmpty);
            if (tagEnd == std::string::npos) return true;
            (bEmpty ? tail : pending) = head.substr(tagEnd);
            // The text behind the tag was copied out on the line before; shortening head first
            // would lose it.
            head.resize(start);
            // The dimension the writer recorded sizes the row list once (within reason: it may lie).
            CElementSpan dimension;
            if (FindElementSpan(head, "dimension", dimension)) {
                std::string_view tagText(head.data() + dimension.iStart,
                                         dimension.iContentStart - dimension.iStart);
                std::size_t ref = tagText.find("ref=\"");
                CRangeRef used;
                if (ref != std::string_view::npos) {
                    std::string_view value = tagText.substr(ref + 5);
                    // A recorded range A1:D500 reserves 500 rows, A1:D900000 no more than 200000.
                    // This sets capacity alone: rows enter the list when the cell data is scanned,
                    // whatever the dimension says.
                    if (ParseRangeName(value.substr(0, value.find('"')), used) && sheet.m_lstRows.empty())
                        sheet.m_lstRows.reserve(static_cast<std::size_t>(std::min(used.iLastRow, 200000)));
                }
            }
            state = bEmpty ? kTail : kData;
            rowOpen = "<" + prefix + "row";
            if (state == kTail) return true;
        } else {
            pending.append(chunk);
        }
        // The last row in pending may still be cut off, so scanning stops in front of it and it
        // waits for the next chunk. A cut of 0 means there is no complete row yet. The final row
        // is scanned after the last chunk has arrived.
        std::size_t cut = LastRowStart(pending, rowOpen);
        return cut == 0 || scanPending(cut);
    };
    if (pWhole) {
        onChunk(*pWhole);
    } else {
        CExcelResult r = pPackage->ReadChunks(
            szPart, 0, onChunk, "The cell data of worksheet \"" + sheet.GetName() + "\" is damaged.");
        if (!r) return r;
    }
    // No more text will come, so what is left, normally the last row and the sheetData end tag, is
    // scanned to its end. If that end tag still has not been seen, the part was cut short and
    // counts as damaged.
    if (state == kData && !scanPending(pending.size())) bDamaged = true;
    if (bDamaged || (state == kData && !scan.bEnded))
        return CExcelResult::Failure("The cell data of worksheet \"" + sheet.GetName() + "\" is damaged.");

    // An empty sheetData element takes the place of the scanned cells, so the two halves form one
    // well-formed document with the same prefix. A part without sheetData is still in the head
    // state, and head then holds its whole text.
    std::string around = state == kHead ? head : head + "<" + prefix + "sheetData/>" + tail;
    // The in-place parse writes into around, and the tree keeps pointers into it. around is
    // declared before doc so that it outlives the tree, and it must not be changed while root is
    // in use.
    pugi::xml_document doc;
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

// The cell data, scanned without a document tree: it is most of a workbook's bytes.
const char* CXlsxReader::ScanSheetData(CWorksheet& sheet, const char* pBegin, const char* pEnd,
                                       CSheetScanState& state) {
    // The text from pBegin to pEnd must begin and end between rows. The result is null for damaged
    // XML, the position behind the sheetData end tag once that is reached, and pEnd when the piece
    // ran out first. scratchRow takes a row that cannot simply be appended.
    CWorksheet::CRow scratchRow;
    CStringPool& pool = sheet.Strings();
    // Taken before this call adds inline texts to the pool, so a shared-string index cannot reach
    // the entries added while this piece is scanned.
    const std::uint32_t iFileStrings = pool.Count();
    const bool b1904 = sheet.GetWorkbook().Uses1904Dates();
    CXmlScanner scanner(pBegin, pEnd);
    CXmlTag tag;
    std::string valueScratch, textScratch, inlineText;
    // Both are references into the caller's state, so numbering carries over from one piece to the
    // next: a row without an r attribute at the start of a piece follows the last row of the
    // previous one.
    int& iLastRow = state.iLastRow;
    std::size_t& iPreviousWidth = state.iPreviousWidth;
    while (scanner.NextTag(tag)) {
        if (tag.bClosing) {
            if (tag.szName == "sheetData") {
                state.bEnded = true;
                return scanner.Position();
            }
            continue;
        }
        if (tag.szName != "row") {
            scanner.SkipElement(tag);
            continue;
        }
        // The row's own attributes.
        int iRow = iLastRow + 1;
        double dHeight = 0;
        bool bCustomHeight = false, bOtherAttributes = false;
        {
            std::string_view rest = tag.szAttributes, name, value;
            while (CXmlScanner::NextAttribute(rest, name, value)) {
                if (name == "r")
                    iRow = ParseInt(value, iRow);
                else if (name == "ht") {
                    bool ok;
                    dHeight = ParseDoubleView(value, ok);
                    if (!ok) dHeight = 0;
                } else if (name == "customHeight")
                    bCustomHeight = value == "1" || value == "true";
                else if (name != "spans")
                    bOtherAttributes = true;
            }
        }
        // A row outside the sheet is skipped with its cells and does not move iLastRow, so the
        // next unnumbered row still follows the last accepted one.
        if (iRow < 1 || iRow > kMaxSheetRows) {
            scanner.SkipElement(tag);
            continue;
        }
        iLastRow = iRow;
        // The row list is kept in ascending order. A row beyond the last one goes straight onto
        // the end; one that repeats or goes back is read into scratchRow and merged once complete.
        const bool bAppend = sheet.m_lstRows.empty() || sheet.m_lstRows.back().iRow < iRow;
        CWorksheet::CRow* row = &scratchRow;
        if (bAppend) {
            sheet.m_lstRows.emplace_back();
            // The pointer stays valid while the cells are read, since nothing is added to the row
            // list until this row is done.
            row = &sheet.m_lstRows.back();
        } else {
            scratchRow = CWorksheet::CRow();
        }
        row->iRow = iRow;
        // Rows of one sheet are mostly alike in width: no growing step by step.
        row->lstCells.reserve(iPreviousWidth);
        row->dHeight = dHeight;
        row->bCustomHeight = bCustomHeight;
        if (bOtherAttributes)
            row->szAttributes = RawAttributesExcept(tag.szAttributes, {"r", "spans", "ht", "customHeight"});
        int iLastCol = 0;
        bool bSorted = true;
        if (!tag.bEmpty) {
            CXmlTag inner;
            while (scanner.NextTag(inner)) {
                if (inner.bClosing) break;  // </row>
                if (inner.szName != "c") {
                    scanner.SkipElement(inner);
                    continue;
                }
                CWorksheet::CCell cell;
                std::string_view type, rest = inner.szAttributes, name, value;
                // A cell without a reference stands directly right of the previous one.
                int iCol = iLastCol + 1;
                while (CXmlScanner::NextAttribute(rest, name, value)) {
                    if (name == "r") {
                        int col = 0;
                        // Letters are read as base-26 digits with A as 1, and the row digits end
                        // the loop: "AB12" gives 1 * 26 + 2 = 28. Stopping above the column limit
                        // keeps a long run of letters from overflowing; the range check further
                        // down then drops the cell. A reference without letters gives 0 and is
                        // dropped too.
                        for (char ch : value) {
                            if (ch >= 'A' && ch <= 'Z')
                                col = col * 26 + (ch - 'A' + 1);
                            else if (ch >= 'a' && ch <= 'z')
                                col = col * 26 + (ch - 'a' + 1);
                            else if (ch != '$')
                                break;
                            if (col > kMaxSheetColumns) break;
                        }
                        iCol = col;
                    } else if (name == "s") {
                        cell.iStyle = static_cast<std::uint32_t>(std::max(0, ParseInt(value, 0)));
                    } else if (name == "t") {
                        type = value;
                    }
                }
                // Children: value, formula, inline string.
                std::string_view cellValue;
                bool bHasValue = false, bHasInline = false;
                std::string formulaText, formulaAttributes;
                bool bHasFormula = false;
                inlineText.clear();
                if (!inner.bEmpty) {
                    CXmlTag child;
                    while (scanner.NextTag(child)) {
                        if (child.bClosing) break;  // </c>
                        if (child.szName == "v") {
                            if (child.bEmpty) continue;
                            // The view may lie in valueScratch, and it is used after the remaining
                            // children are read. That is why formula text goes through textScratch
                            // instead.
                            cellValue = scanner.ReadText(valueScratch);
                            bHasValue = true;
                            if (!scanner.NextTag(child) || !child.bClosing) return nullptr;
                        } else if (child.szName == "f") {
                            bHasFormula = true;
                            formulaAttributes = RawAttributesExcept(child.szAttributes, {});
                            // An f element without text still makes this a formula cell. Members
                            // of a shared formula look like that and say which formula they belong
                            // to in their attributes, which are kept.
                            if (child.bEmpty) continue;
                            formulaText = std::string(scanner.ReadText(textScratch));
                            if (!scanner.NextTag(child) || !child.bClosing) return nullptr;
                        } else if (child.szName == "is") {
                            bHasInline = true;
                            if (!child.bEmpty && !ReadInlineText(scanner, inlineText)) return nullptr;
                        } else {
                            scanner.SkipElement(child);
                        }
                    }
                }
                if (scanner.Failed()) return nullptr;
                // Checked after the children have been read, so the scanner already stands behind
                // the cell and the loop can go on with the next one.
                if (iCol < 1 || iCol > kMaxSheetColumns) continue;
                if (iCol <= iLastCol) bSorted = false;
                iLastCol = iCol;
                cell.iCol = static_cast<std::uint16_t>(iCol);
                // The value first; a formula keeps it in its record, other cells in themselves.
                double dNumber = 0;
                std::uint32_t iRef = 0;
                std::string cachedText;
                // Text of a plain cell goes into the pool and is referred to by index, while the
                // cached text of a formula stays in the formula's record and takes no pool entry.
                // decoded is declared outside the if because text may point into it until the end.
                auto putText = [&](std::string_view text) {
                    cell.eKind = ECellKind::Text;
                    std::string decoded;
                    if (HasEscapes(text)) {
                        decoded = DecodeEscapedText(text);
                        text = decoded;
                    }
                    if (bHasFormula)
                        cachedText = std::string(text);
                    else
                        iRef = pool.AppendFromFile(text, {});
                };
                if (type == "s") {
                    // An index that is unreadable or out of range leaves the cell Empty; it then
                    // survives only through a style or a formula.
                    std::uint32_t idx = 0;
                    if (bHasValue &&
                        std::from_chars(cellValue.data(), cellValue.data() + cellValue.size(), idx).ec ==
                            std::errc() &&
                        idx < iFileStrings) {
                        cell.eKind = ECellKind::Text;
                        iRef = idx;
                        if (bHasFormula) cachedText = std::string(pool.Text(idx));
                    }
                } else if (type == "str") {
                    if (bHasValue) putText(cellValue);
                } else if (type == "inlineStr") {
                    if (bHasInline)
                        putText(inlineText);
                    else if (bHasValue)
                        putText(cellValue);
                } else if (type == "b") {
                    if (bHasValue && !cellValue.empty()) {
                        cell.eKind = ECellKind::Boolean;
                        dNumber = (cellValue[0] == '1' || cellValue[0] == 't') ? 1 : 0;
                    }
                } else if (type == "e") {
                    if (bHasValue && !cellValue.empty()) {
                        int iError = ErrorIndexOf(cellValue);
                        cell.eKind = ECellKind::Error;
                        // Error text that ErrorIndexOf does not know is stored under index 0, so
                        // the cell remains an error.
                        iRef = static_cast<std::uint32_t>(iError < 0 ? 0 : iError);
                    }
                } else if (type == "d") {
                    if (bHasValue && SerialOfIsoDate(cellValue, b1904, dNumber))
                        cell.eKind = ECellKind::Number;
                } else if (bHasValue && !cellValue.empty()) {
                    bool bOk = false;
                    // A cell with no type, or with one not handled above, is read as a number. On
                    // failure dNumber goes back to 0, because a partly read value could otherwise
                    // end up as a formula's cached number.
                    dNumber = ParseDoubleView(cellValue, bOk);
                    if (bOk)
                        cell.eKind = ECellKind::Number;
                    else
                        dNumber = 0;
                }
                const bool bRefKind = cell.eKind == ECellKind::Text || cell.eKind == ECellKind::Error;
                // For a formula cell iRef is the position of its record in m_lstFormula, while
                // eKind still tells the kind of the cached result. Other cells use iRef for a pool
                // or error index, or dNumber for a number or boolean, so bFormula must be looked
                // at before iRef.
                if (bHasFormula) {
                    CWorksheet::CFormula formula{std::move(formulaText), std::move(formulaAttributes),
                                                 std::move(cachedText)};
                    formula.dCachedNumber = dNumber;
                    formula.iCachedError = cell.eKind == ECellKind::Error ? iRef : 0;
                    sheet.m_lstFormula.push_back(std::move(formula));
                    cell.bFormula = 1;
                    cell.iRef = static_cast<std::uint32_t>(sheet.m_lstFormula.size() - 1);
                } else if (bRefKind) {
                    cell.iRef = iRef;
                } else {
                    cell.dNumber = dNumber;
                }
                // A cell with no value, style 0 and no formula carries nothing and is left out. It
                // has already moved iLastCol, so an unnumbered cell after it still gets the right
                // column.
                if (cell.eKind == ECellKind::Empty && cell.iStyle == 0 && !cell.bFormula) continue;
                row->lstCells.push_back(cell);
            }
        }
        if (scanner.Failed()) return nullptr;
        if (!bSorted) {
            // Keep the last of several cells at one place, as a later write wins.
            auto& cells = row->lstCells;
            // The sort has to be stable: cells of one column stay in file order, which lets the
            // loop overwrite the earlier with the later. Cells read as B, A, B end up as A and the
            // second B.
            std::stable_sort(cells.begin(), cells.end(),
                             [](const auto& a, const auto& b) { return a.iCol < b.iCol; });
            std::vector<CWorksheet::CCell> unique;
            for (const auto& cell : cells) {
                if (!unique.empty() && unique.back().iCol == cell.iCol)
                    unique.back() = cell;
                else
                    unique.push_back(cell);
            }
            cells = std::move(unique);
        }
        iPreviousWidth = row->lstCells.size();
        if (!bAppend) {
            // A row out of order (or repeated) joins the rows read so far.
            CWorksheet::CRow& target = sheet.TouchRow(scratchRow.iRow);
            // Cells of the repeated row are assigned one at a time over what the sheet has at
            // their place, so the later row wins there. The height is taken over only when this
            // row states one above 0.
            for (const auto& cell : scratchRow.lstCells) sheet.TouchCell(scratchRow.iRow, cell.iCol) = cell;
            if (scratchRow.dHeight > 0) {
                target.dHeight = scratchRow.dHeight;
                target.bCustomHeight = scratchRow.bCustomHeight;
            }
        }
    }
    return scanner.Failed() ? nullptr : pEnd;
}

// On failure the book keeps whatever was loaded up to that point, so a caller should use it only
// after success. xml is one buffer reused for part after part; text needed later has to be copied
// out before the next read.
CExcelResult CXlsxReader::Read(CWorkbook& book, CPackageSource& package) {
    std::string xml;
    // The package's own relations name the workbook part; fall back to the usual place.
    std::string workbookPart = "xl/workbook.xml";
    // A missing or unreadable root relations part is no error here and leaves the usual path in
    // place. If several relations name an existing workbook part, the last one wins.
    if (package.Has("_rels/.rels") && package.Read("_rels/.rels", xml, 16u << 20)) {
        for (const CRelation& rel : ParseRelations(xml, ""))
            if (IsRelationOfKind(rel.szType, "officeDocument") && package.Has(rel.szTarget))
                workbookPart = rel.szTarget;
    }
    if (!package.Has(workbookPart))
        return CExcelResult::Failure(
            "The file is a zip archive but not a workbook: it has no workbook part.");
    book.m_szWorkbookPart = workbookPart;
    CExcelResult r = package.Read(workbookPart, xml, 64u << 20);
    if (!r) return r;
    pugi::xml_document workbookDoc;
    // load_buffer makes its own copy of the text. That matters because xml is overwritten by the
    // next reads while root is still used for the sheet list.
    pugi::xml_parse_result parsed = workbookDoc.load_buffer(xml.data(), xml.size());
    if (!parsed) return CExcelResult::Failure("The workbook part is damaged (" + Describe(parsed) + ").");
    pugi::xml_node root = workbookDoc.document_element();
    if (LocalNameOf(root) != "workbook") return CExcelResult::Failure("The workbook part holds no workbook.");
    pugi::xml_attribute date1904 = ChildNamed(root, "workbookPr").attribute("date1904");
    // Settled before the sheets are read, since ISO dates in cells turn into different serials in
    // the two date systems. A missing attribute reads as an empty string and means the 1900
    // system.
    book.m_b1904 = std::string_view(date1904.value()) == "1" || std::string_view(date1904.value()) == "true";

    std::vector<CRelation> relations;
    std::string relsPart = RelationsPartOf(workbookPart);
    if (package.Has(relsPart)) {
        r = package.Read(relsPart, xml, 16u << 20);
        if (!r) return r;
        relations = ParseRelations(xml, workbookPart);
    }
    // The pointer leads into relations, which is not changed after this point; null means no
    // relation has that id.
    auto findRelation = [&](std::string_view id) -> const CRelation* {
        for (const CRelation& rel : relations)
            if (rel.szId == id) return &rel;
        return nullptr;
    };
    // Styles and strings are only noted here and loaded below, so their order in the relations
    // does not matter. The theme is applied at once and is thus in place before the styles load; a
    // theme that cannot be read is passed over without failing the workbook.
    for (const CRelation& rel : relations) {
        if (rel.bExternal) continue;
        if (IsRelationOfKind(rel.szType, "sharedStrings") && package.Has(rel.szTarget))
            book.m_szStringsPart = rel.szTarget;
        if (IsRelationOfKind(rel.szType, "styles") && package.Has(rel.szTarget))
            book.m_szStylesPart = rel.szTarget;
        if (IsRelationOfKind(rel.szType, "calcChain")) book.m_szCalcChainPart = rel.szTarget;
        if (IsRelationOfKind(rel.szType, "theme") && package.Has(rel.szTarget) &&
            package.Read(rel.szTarget, xml, 16u << 20))
            book.m_pStyles->SetThemeColours(ReadThemeColours(xml));
    }
    if (!book.m_szStylesPart.empty()) {
        r = package.Read(book.m_szStylesPart, xml, 64u << 20);
        if (!r) return r;
        std::string why;
        if (!book.m_pStyles->Load(xml, why)) return CExcelResult::Failure("The workbook's " + why + ".");
    }
    if (!book.m_szStringsPart.empty()) {
        r = package.Read(book.m_szStringsPart, xml, CPackageLimits().iMaxSharedStringsBytes);
        if (!r) return r;
        r = ReadSharedStrings(book, xml);
        if (!r) return r;
        // The table's XML is no longer needed while the (larger) sheets are read.
        xml.clear();
        xml.shrink_to_fit();
    }

    int iPosition = 0;
    for (pugi::xml_node entry : ChildNamed(root, "sheets").children()) {
        if (LocalNameOf(entry) != "sheet") continue;
        std::string relationId;
        // The relation id is the id attribute that carries a namespace prefix, as in r:id,
        // whatever the prefix is called. A plain id attribute is not taken for it.
        for (pugi::xml_attribute a : entry.attributes())
            if (LocalNameOf(a.name()) == "id" && std::string_view(a.name()) != "id") relationId = a.value();
        const CRelation* rel = findRelation(relationId);
        // Counts worksheets and other sheets alike, so the original tab order can be told from the
        // two separate lists.
        const int iSourcePosition = iPosition++;
        // An entry that leads to no worksheet, a chart sheet for instance, is kept as its own XML
        // with the worksheet that came before it; pAfter is null when there was none. pAfter
        // points at the sheet object, not into the list, so later growth of the list does not
        // disturb it.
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
            other.pAfter = book.m_lstSheets.empty() ? nullptr : book.m_lstSheets.back().get();
            other.iSourcePosition = iSourcePosition;
            book.m_lstOtherSheets.push_back(std::move(other));
            continue;
        }
        book.m_lstSheets.emplace_back(new CWorksheet(book, entry.attribute("name").value()));
        CWorksheet& sheet = *book.m_lstSheets.back();
        sheet.m_szPartName = rel->szTarget;
        sheet.m_szRelationId = relationId;
        sheet.m_iSheetId = entry.attribute("sheetId").as_uint();
        sheet.m_iSourcePosition = iSourcePosition;
        std::string skip = std::string(PrefixOf(entry));
        // Attributes without a field of their own are kept as text, for example state="hidden"
        // with a space in front. Name, sheet id and relation id are left out because they were
        // stored above.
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
        r = ReadSheetFrom(sheet, &package, rel->szTarget, nullptr);
        if (!r) return r;
    }
    // A workbook made up of other kinds of sheets alone ends here as a failure, as does one whose
    // relations part is absent, because its sheets then lead to no worksheet.
    if (book.m_lstSheets.empty()) return CExcelResult::Failure("The workbook has no worksheet.");
    return CExcelResult::Success();
}
