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
constexpr const char* kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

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
constexpr std::string_view kMainType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::string_view kMacroMainType = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";

// Children of a worksheet, in the order the schema demands.
constexpr std::array<std::string_view, 39> kWorksheetOrder = {
    "sheetPr",
    "dimension",
    "sheetViews",
    "sheetFormatPr",
    "cols",
    "sheetData",
    "sheetCalcPr",
    "sheetProtection",
    "protectedRanges",
    "scenarios",
    "autoFilter",
    "sortState",
    "dataConsolidate",
    "customSheetViews",
    "mergeCells",
    "phoneticPr",
    "conditionalFormatting",
    "dataValidations",
    "hyperlinks",
    "printOptions",
    "pageMargins",
    "pageSetup",
    "headerFooter",
    "rowBreaks",
    "colBreaks",
    "customProperties",
    "cellWatches",
    "ignoredErrors",
    "smartTags",
    "drawing",
    "legacyDrawing",
    "legacyDrawingHF",
    "drawingHF",
    "picture",
    "oleObjects",
    "controls",
    "webPublishItems",
    "tableParts",
    "extLst",
};

int OrderOf(std::string_view szLocal) {
    for (std::size_t i = 0; i < kWorksheetOrder.size(); ++i)
        if (kWorksheetOrder[i] == szLocal) return static_cast<int>(i);
    return -1;
}

struct CStringWriter : pugi::xml_writer {
    std::string* p;
    explicit CStringWriter(std::string& s) : p(&s) {}
    void write(const void* data, size_t size) override { p->append(static_cast<const char*>(data), size); }
};

std::string Serialize(const pugi::xml_document& doc) {
    std::string out;
    CStringWriter writer(out);
    doc.save(writer, "", pugi::format_raw);
    return out;
}

void AppendInt(std::string& out, long long v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

void AppendNumber(std::string& out, double d) {
    if (!std::isfinite(d)) d = 0;
    if (d == 0) d = 0;  // no "-0"
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, end);
}

void AppendColumnName(std::string& out, int iCol) {
    char letters[4];
    int n = 0;
    while (iCol > 0) {
        letters[n++] = static_cast<char>('A' + (iCol - 1) % 26);
        iCol = (iCol - 1) / 26;
    }
    while (n > 0) out += letters[--n];
}

bool NeedsPreserve(std::string_view sz) {
    return !sz.empty() &&
           (sz.front() == ' ' || sz.back() == ' ' || sz.front() == '\t' || sz.back() == '\t' ||
            sz.find('\n') != std::string_view::npos || sz.find("  ") != std::string_view::npos);
}

// Inserts a placeholder where the schema puts szLocal among the root's children.
pugi::xml_node InsertMarker(pugi::xml_node root, std::string_view szLocal, const char* szMarker) {
    const int order = OrderOf(szLocal);
    pugi::xml_node before;
    for (pugi::xml_node child = root.first_child(); child && !before; child = child.next_sibling())
        if (child.type() == pugi::node_element && OrderOf(LocalNameOf(child)) > order) before = child;
    pugi::xml_node pi =
        before ? root.insert_child_before(pugi::node_pi, before) : root.append_child(pugi::node_pi);
    pi.set_name(szMarker);
    return pi;
}

void ReplaceMarker(std::string& xml, std::string_view szMarker, std::string_view szWith) {
    std::string tag = "<?" + std::string(szMarker) + "?>";
    std::size_t at = xml.find(tag);
    if (at != std::string::npos) xml.replace(at, tag.size(), szWith);
}

}  // namespace

CExcelResult CXlsxWriter::SheetXml(const CWorksheet& sheet, CPackageSource* pSource, std::string& out,
                                   CXlsxDxfCollector* pDxfs) {
    // Gather the original around which we write, without its (possibly huge) cell data.
    std::string original;
    if (pSource && !sheet.m_szPartName.empty() && pSource->Has(sheet.m_szPartName)) {
        CExcelResult r = pSource->Read(sheet.m_szPartName, original);
        if (!r) return r;
    }
    pugi::xml_document doc;
    std::string prefix;
    if (!original.empty()) {
        // The cell data is ours to write: cut it out before parsing what surrounds it.
        CElementSpan span;
        if (FindElementSpan(original, "sheetData", span))
            original.replace(span.iStart, span.iEnd - span.iStart, "<" + span.szPrefix + "sheetData/>");
        pugi::xml_parse_result parsed =
            doc.load_buffer(original.data(), original.size(),
                            pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single);
        if (!parsed)
            return CExcelResult::Failure("The worksheet \"" + sheet.GetName() +
                                         "\" cannot be written back: " + parsed.description());
    } else {
        // A sheet of a .xls file or a new one: its default sizes (a .xls file may have others).
        std::string defaultSizes = " defaultRowHeight=\"";
        AppendNumber(defaultSizes, sheet.m_dDefaultRowHeight > 0 ? sheet.m_dDefaultRowHeight : 15);
        defaultSizes += '"';
        if (sheet.m_dDefaultColumnWidth > 0 && sheet.m_dDefaultColumnWidth != 8.43) {
            defaultSizes += " defaultColWidth=\"";
            AppendNumber(defaultSizes, sheet.m_dDefaultColumnWidth);
            defaultSizes += '"';
        }
        std::string fresh =
            std::string(kDeclaration) + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
            "\"><dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
            "<sheetFormatPr" + defaultSizes + "/><sheetData/>"
            "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
            "footer=\"0.3\"/></worksheet>";
        doc.load_buffer(fresh.data(), fresh.size(), pugi::parse_default | pugi::parse_declaration);
    }
    pugi::xml_node root = doc.document_element();
    prefix = PrefixOf(root);
    // The file's own settings pass through unless they were changed.
    if (original.empty() || sheet.m_bSettingsChanged)
        ApplySheetSettingsXml(root, sheet.m_settings,
                              sheet.m_settings.view.bSelected || sheet.GetWorkbook().GetActiveSheet() == &sheet);

    // Dimension: the used block.
    CRangeRef used = sheet.GetUsedRange();
    std::string dimension = used.IsEmpty() ? "A1" : RangeNameOf(used);
    pugi::xml_node dim = ChildNamed(root, "dimension");
    if (dim) {
        if (!dim.attribute("ref")) dim.append_attribute("ref");
        dim.attribute("ref").set_value(dimension.c_str());
    }
    for (std::string_view local : {"cols", "sheetData", "mergeCells"})
        while (pugi::xml_node n = ChildNamed(root, local)) root.remove_child(n);
    InsertMarker(root, "cols", "tq-cols");
    InsertMarker(root, "sheetData", "tq-sheetdata");
    InsertMarker(root, "mergeCells", "tq-mergecells");
    if (!dim) InsertMarker(root, "dimension", "tq-dimension");
    // A sheet read from a package keeps its own validation and rules; a sheet of a .xls file or
    // a new one has them from the model.
    const bool bRulesFromModel = original.empty();
    if (bRulesFromModel) {
        InsertMarker(root, "conditionalFormatting", "tq-condfmt");
        InsertMarker(root, "dataValidations", "tq-validations");
    }
    out = Serialize(doc);

    // Columns, in runs of equal settings.
    std::string cols;
    for (auto it = sheet.m_mapColumns.begin(); it != sheet.m_mapColumns.end();) {
        auto last = it;
        auto next = std::next(it);
        while (next != sheet.m_mapColumns.end() && next->first == last->first + 1 &&
               next->second == it->second) {
            last = next;
            ++next;
        }
        cols += '<' + prefix + "col min=\"";
        AppendInt(cols, it->first);
        cols += "\" max=\"";
        AppendInt(cols, last->first);
        cols += "\" width=\"";
        AppendNumber(cols, it->second.dWidth > 0 ? it->second.dWidth : sheet.m_dDefaultColumnWidth);
        cols += '"';
        if (it->second.bCustomWidth) cols += " customWidth=\"1\"";
        cols += it->second.szAttributes;
        cols += "/>";
        it = next;
    }
    if (!cols.empty()) cols = '<' + prefix + "cols>" + cols + "</" + prefix + "cols>";

    // Cells.
    std::string data;
    data.reserve(sheet.m_lstRows.size() * 64 + 64);
    const std::string tagC = prefix + "c", tagV = prefix + "v", tagF = prefix + "f", tagRow = prefix + "row";
    data += '<' + prefix + "sheetData>";
    for (const CWorksheet::CRow& row : sheet.m_lstRows) {
        if (row.lstCells.empty() && row.dHeight <= 0 && row.szAttributes.empty()) continue;
        data += '<';
        data += tagRow;
        data += " r=\"";
        AppendInt(data, row.iRow);
        data += '"';
        if (row.dHeight > 0) {
            data += " ht=\"";
            AppendNumber(data, row.dHeight);
            data += '"';
            if (row.bCustomHeight) data += " customHeight=\"1\"";
        }
        data += row.szAttributes;
        if (row.lstCells.empty()) {
            data += "/>";
            continue;
        }
        data += '>';
        for (const CWorksheet::CCell& cell : row.lstCells) {
            data += '<';
            data += tagC;
            data += " r=\"";
            AppendColumnName(data, cell.iCol);
            AppendInt(data, row.iRow);
            data += '"';
            if (cell.iStyle) {
                data += " s=\"";
                AppendInt(data, cell.iStyle);
                data += '"';
            }
            if (!sheet.m_mapCellAttributes.empty()) {
                auto kept = sheet.m_mapCellAttributes.find({row.iRow, cell.iCol});
                if (kept != sheet.m_mapCellAttributes.end()) data += kept->second;
            }
            const CWorksheet::CFormula* formula = cell.bFormula ? &sheet.m_lstFormula[cell.iRef] : nullptr;
            switch (cell.eKind) {
                case ECellKind::Text:
                    data += formula ? " t=\"str\"" : " t=\"s\"";
                    break;
                case ECellKind::Boolean:
                    data += " t=\"b\"";
                    break;
                case ECellKind::Error:
                    data += " t=\"e\"";
                    break;
                default:
                    break;
            }
            if (cell.eKind == ECellKind::Empty && !formula) {
                data += "/>";
                continue;
            }
            data += '>';
            if (formula) {
                data += '<' + tagF + formula->szAttributes;
                if (formula->szText.empty()) {
                    data += "/>";
                } else {
                    data += '>';
                    AppendXmlText(data, formula->szText);
                    data += "</" + tagF + '>';
                }
            }
            if (cell.eKind != ECellKind::Empty) {
                data += '<';
                data += tagV;
                data += '>';
                switch (cell.eKind) {
                    case ECellKind::Text:
                        if (formula)
                            AppendXmlText(data, formula->szCachedText);
                        else
                            AppendInt(data, cell.iRef);
                        break;
                    case ECellKind::Number:
                        AppendNumber(data, sheet.NumberOf(cell));
                        break;
                    case ECellKind::Boolean:
                        data += sheet.NumberOf(cell) != 0 ? '1' : '0';
                        break;
                    case ECellKind::Error:
                        data += ErrorCodeAt(static_cast<int>(sheet.ErrorOf(cell)));
                        break;
                    default:
                        break;
                }
                data += "</";
                data += tagV;
                data += '>';
            }
            data += "</";
            data += tagC;
            data += '>';
        }
        data += "</";
        data += tagRow;
        data += '>';
    }
    data += "</" + prefix + "sheetData>";

    std::string merges;
    if (!sheet.m_lstMerged.empty()) {
        merges = '<' + prefix + "mergeCells count=\"" + std::to_string(sheet.m_lstMerged.size()) + "\">";
        for (const CRangeRef& m : sheet.m_lstMerged)
            merges += '<' + prefix + "mergeCell ref=\"" + RangeNameOf(m) + "\"/>";
        merges += "</" + prefix + "mergeCells>";
    }
    ReplaceMarker(out, "tq-dimension", '<' + prefix + "dimension ref=\"" + dimension + "\"/>");
    ReplaceMarker(out, "tq-cols", cols);
    ReplaceMarker(out, "tq-mergecells", merges);
    ReplaceMarker(out, "tq-sheetdata", data);
    if (bRulesFromModel) {
        CXlsxDxfCollector localDxfs;
        ReplaceMarker(out, "tq-condfmt",
                      CSheetRules::XlsxConditionalFormattingXml(sheet, prefix, pDxfs ? *pDxfs : localDxfs));
        ReplaceMarker(out, "tq-validations", CSheetRules::XlsxValidationsXml(sheet, prefix));
    }
    return CExcelResult::Success();
}

std::string CXlsxWriter::SharedStringsXml(const CStringPool& pool) {
    std::string out;
    out.reserve(pool.ArenaBytes() + pool.Count() * 16 + 256);
    out += kDeclaration;
    out += "<sst xmlns=\"";
    out += kMainNs;
    out += "\" count=\"";
    AppendInt(out, pool.Count());
    out += "\" uniqueCount=\"";
    AppendInt(out, pool.Count());
    out += "\">";
    for (std::uint32_t i = 0; i < pool.Count(); ++i) {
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
    std::string_view name = overrideNode.attribute("PartName").value();
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    return std::string(name);
}

std::string FolderPartOf(std::string_view szPart) {
    std::size_t slash = szPart.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(szPart.substr(0, slash + 1));
}

// A target written relative to the part that holds the relation.
std::string RelativeTarget(std::string_view szFromPart, std::string_view szTo) {
    std::string folder = FolderPartOf(szFromPart);
    if (folder.empty()) return std::string(szTo);
    if (szTo.substr(0, folder.size()) == folder) return std::string(szTo.substr(folder.size()));
    return "/" + std::string(szTo);
}

// Parses a part of the source package, or a template when there is none.
bool LoadPart(pugi::xml_document& doc, CPackageSource* pSource, const std::string& szPart,
              std::string_view szTemplate) {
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

CExcelResult WriteFailure(const std::string& szPath) {
    return CExcelResult::Failure("The workbook could not be written to " + szPath + ": " + LastWriteErrorText() +
                                 ".");
}

class CZipOut {
  public:
    ~CZipOut() {
        if (m_pZip) zip_discard(m_pZip);
    }
    bool Open(const std::string& szPath) {
        int error = 0;
        m_pZip = zip_open(szPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!m_pZip) {
            zip_error_t zipError;
            zip_error_init_with_code(&zipError, error);
            NoteZipError(&zipError);
            zip_error_fini(&zipError);
        }
        return m_pZip != nullptr;
    }
    bool AddData(const std::string& szName, const std::string& data) {
        zip_source_t* source = zip_source_buffer(m_pZip, data.data(), data.size(), 0);
        if (!source) return false;
        zip_int64_t index = zip_file_add(m_pZip, szName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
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
        if (zip_close(m_pZip) != 0) {
            NoteZipError(zip_get_error(m_pZip));
            return false;
        }
        m_pZip = nullptr;
        return true;
    }

  private:
    zip_t* m_pZip = nullptr;
};

}  // namespace

CExcelResult CXlsxWriter::Write(CWorkbook& book, const std::string& szPath, bool bMacroEnabled) {
    CXlsxSource* pRead = book.m_pXlsxSource.get();
    CPackageSource* src = pRead ? &pRead->package : nullptr;
    // Where the main parts go: where the file read had them, else the usual places.
    CXlsxParts parts = pRead ? pRead->parts : CXlsxParts{};
    const std::string workbookPart = parts.szWorkbook;
    const std::string workbookFolder = FolderPartOf(workbookPart);
    const std::string workbookRels = RelationsPartOf(workbookPart);

    std::map<std::string, std::string> newParts;  // written from memory
    std::set<std::string> dropped;                // source parts not written
    struct CNewRelation {
        std::string szId, szKind, szPart;
    };
    std::vector<CNewRelation> newRelations;
    std::set<std::string> droppedRelationIds;
    std::vector<std::pair<std::string, std::string_view>> newContentTypes;  // part, type

    // Names and ids already in use.
    std::set<std::string> takenParts;
    if (src)
        for (const std::string& name : src->PartNames()) takenParts.insert(LowerAscii(name));
    for (const auto& sheet : book.m_lstSheets)
        if (!sheet->m_szPartName.empty()) takenParts.insert(LowerAscii(sheet->m_szPartName));
    std::set<std::string> takenIds;
    std::vector<CRelation> sourceRelations;
    if (src && src->Has(workbookRels)) {
        std::string xml;
        if (src->Read(workbookRels, xml, 16u << 20)) sourceRelations = ParseRelations(xml, workbookPart);
    }
    for (const CRelation& rel : sourceRelations) takenIds.insert(rel.szId);
    unsigned maxSheetId = 0;
    for (const auto& sheet : book.m_lstSheets) maxSheetId = std::max(maxSheetId, sheet->m_iSheetId);
    for (const auto& other : book.m_lstOtherSheets) {
        pugi::xml_document d;
        d.load_string(other.szXml.c_str());
        maxSheetId = std::max(maxSheetId, d.first_child().attribute("sheetId").as_uint());
    }
    auto freeId = [&]() {
        for (int n = 1;; ++n) {
            std::string id = "rId" + std::to_string(n);
            if (takenIds.insert(id).second) return id;
        }
    };
    auto addPart = [&](std::string_view kind, std::string_view contentType, std::string part) {
        takenParts.insert(LowerAscii(part));
        std::string id = freeId();
        newRelations.push_back({id, std::string(kind), part});
        newContentTypes.emplace_back(part, contentType);
        return id;
    };

    // Worksheets: unchanged ones are copied, the others written.
    bool bAnySheetWritten = false;
    CXlsxDxfCollector dxfs;
    dxfs.iBase = (pRead ? pRead->lstDifferentialFormats.size() : 0);
    for (auto& sheetPtr : book.m_lstSheets) {
        CWorksheet& sheet = *sheetPtr;
        if (sheet.m_szPartName.empty()) {
            std::string part;
            for (int n = 1; part.empty(); ++n) {
                std::string candidate = workbookFolder + "worksheets/sheet" + std::to_string(n) + ".xml";
                if (!takenParts.count(LowerAscii(candidate))) part = candidate;
            }
            sheet.m_szRelationId = addPart(kWorksheetKind.szKind, kWorksheetKind.szContentType, part);
            sheet.m_szPartName = part;
            sheet.m_iSheetId = ++maxSheetId;
            book.m_bWorkbookChanged = true;
        }
        const bool bInSource = src && src->Has(sheet.m_szPartName);
        // A sheet of the file keeps the file's comment parts; edits to them are not written.
        if (bInSource && sheet.m_comments.IsChanged())
            book.Warn(EExcelWarning::NotCarried, "Edits to the comments of worksheet \"" + sheet.GetName() +
                                                     "\" are not saved (it has comments on " +
                                                     DescribeCommentCells(sheet.m_comments) +
                                                     " now); the file keeps the comments it had.");
        if (bInSource && !sheet.m_bChanged) continue;
        if (!bInSource && std::none_of(newRelations.begin(), newRelations.end(), [&](const CNewRelation& r) {
                return r.szPart == sheet.m_szPartName;
            })) {
            // Made here and saved before under another package: announce it again.
            sheet.m_szRelationId =
                addPart(kWorksheetKind.szKind, kWorksheetKind.szContentType, sheet.m_szPartName);
            book.m_bWorkbookChanged = true;
        }
        std::string xml;
        CExcelResult r = SheetXml(sheet, bInSource ? src : nullptr, xml, &dxfs);
        if (!r) return r;
        if (!bInSource)
            AddXlsxCommentParts(sheet.m_comments, sheet.m_szPartName, xml, newParts, takenParts,
                                newContentTypes);
        newParts[sheet.m_szPartName] = std::move(xml);
        bAnySheetWritten = true;
    }
    for (const std::string& part : pRead ? pRead->lstDeletedParts : std::vector<std::string>{}) {
        bool bStillUsed = false;
        for (const auto& sheet : book.m_lstSheets) bStillUsed = bStillUsed || sheet->m_szPartName == part;
        if (bStillUsed) continue;
        dropped.insert(part);
        dropped.insert(RelationsPartOf(part));
        for (const CRelation& rel : sourceRelations)
            if (rel.szTarget == part) droppedRelationIds.insert(rel.szId);
    }
    // The calculation chain lists formula cells; a stale one makes the file need repair.
    if (book.m_bFormulasMoved && !parts.szCalcChain.empty()) {
        dropped.insert(parts.szCalcChain);
        for (const CRelation& rel : sourceRelations)
            if (rel.szTarget == parts.szCalcChain) droppedRelationIds.insert(rel.szId);
    }

    // A .xlsx file holds no macros: the project and its relation go (the save warns of it).
    bool bMacrosDropped = false;
    if (src && !bMacroEnabled) {
        const CPackageMacroParts macros = FindPackageMacroParts(*src, sourceRelations);
        dropped.insert(macros.lstParts.begin(), macros.lstParts.end());
        droppedRelationIds.insert(macros.lstRelationIds.begin(), macros.lstRelationIds.end());
        bMacrosDropped = !macros.IsEmpty();
    }

    // Shared strings: rewritten whenever a sheet was, since new texts may be used.
    CStringPool& pool = *book.m_pStrings;
    const bool bStringsNeeded = bAnySheetWritten || pool.Count() != (pRead ? pRead->iFileStringCount : 0);
    if (bStringsNeeded && (pool.Count() > 0 || !parts.szStrings.empty())) {
        if (parts.szStrings.empty() || !src || !src->Has(parts.szStrings)) {
            std::string part =
                parts.szStrings.empty() ? workbookFolder + "sharedStrings.xml" : parts.szStrings;
            addPart(kStringsKind.szKind, kStringsKind.szContentType, part);
            parts.szStrings = part;
        }
        newParts[parts.szStrings] = SharedStringsXml(pool);
    }
    // Styles: appended to only, so written when something was appended.
    if (parts.szStyles.empty() || !src || !src->Has(parts.szStyles)) {
        std::string part = parts.szStyles.empty() ? workbookFolder + "styles.xml" : parts.szStyles;
        addPart(kStylesKind.szKind, kStylesKind.szContentType, part);
        parts.szStyles = part;
        newParts[part] = book.m_pStyles->Serialize();
    } else if (book.m_pStyles->IsChanged()) {
        newParts[parts.szStyles] = book.m_pStyles->Serialize();
    }
    if (!dxfs.lstNew.empty()) {
        auto styles = newParts.find(parts.szStyles);
        newParts[parts.szStyles] = CSheetRules::AppendXlsxDxfs(
            styles != newParts.end() ? styles->second : book.m_pStyles->Serialize(), dxfs.lstNew);
    }

    // The workbook part: its sheet list, when it changed.
    const bool bNewPackage = !src || !src->Has(workbookPart);
    if (bNewPackage || book.m_bWorkbookChanged) {
        pugi::xml_document doc;
        std::string tmpl = std::string(kDeclaration) + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" +
                           kRelNs +
                           "\"><workbookPr/><bookViews><workbookView/></bookViews><sheets/></workbook>";
        if (!LoadPart(doc, bNewPackage ? nullptr : src, workbookPart, tmpl))
            return CExcelResult::Failure("The workbook part cannot be written back.");
        pugi::xml_node root = doc.document_element();
        const std::string prefix = PrefixOf(root);
        // The prefix bound to the relationships namespace, declared when missing.
        std::string relPrefix;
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
        pugi::xml_node workbookPr = ChildNamed(root, "workbookPr");
        if (book.m_b1904) {
            if (!workbookPr) workbookPr = root.prepend_child((prefix + "workbookPr").c_str());
            if (!workbookPr.attribute("date1904")) workbookPr.append_attribute("date1904");
            workbookPr.attribute("date1904").set_value("1");
        } else if (workbookPr) {
            workbookPr.remove_attribute("date1904");
        }
        pugi::xml_node sheets = ChildNamed(root, "sheets");
        if (!sheets) sheets = root.append_child((prefix + "sheets").c_str());
        while (sheets.first_child()) sheets.remove_child(sheets.first_child());
        std::map<int, int> positions;  // file's sheet position -> new position
        std::map<const CWorksheet*, int> sheetPositions;
        int position = 0;
        auto addOthersAfter = [&](const CWorksheet* after) {
            for (const auto& other : book.m_lstOtherSheets) {
                if (other.pAfter != after) continue;
                sheets.append_buffer(other.szXml.data(), other.szXml.size());
                if (other.iSourcePosition >= 0) positions[other.iSourcePosition] = position;
                ++position;
            }
        };
        addOthersAfter(nullptr);
        int iActivePosition = -1;
        for (const auto& sheet : book.m_lstSheets) {
            if (sheet.get() == book.m_pActiveSheet) iActivePosition = position;
            pugi::xml_node entry = sheets.append_child((prefix + "sheet").c_str());
            entry.append_attribute("name") = sheet->GetName().c_str();
            entry.append_attribute("sheetId") = sheet->m_iSheetId;
            if (!sheet->m_szSheetAttributes.empty()) {
                std::string wrapped = "<x" + sheet->m_szSheetAttributes + "/>";
                pugi::xml_document d;
                if (d.load_buffer(wrapped.data(), wrapped.size()))
                    for (pugi::xml_attribute a : d.first_child().attributes())
                        entry.append_attribute(a.name()) = a.value();
            }
            entry.append_attribute((relPrefix + ":id").c_str()) = sheet->m_szRelationId.c_str();
            if (sheet->m_iSourcePosition >= 0) positions[sheet->m_iSourcePosition] = position;
            sheetPositions[sheet.get()] = position;
            ++position;
            addOthersAfter(sheet.get());
        }
        // The names: the file's own when the workbook's did not change, else the workbook's
        // (with the file's macro names and names of chart sheets, which it does not hold).
        const bool bNamesFromModel = bNewPackage || book.m_bNamesChanged;
        std::set<int> worksheetPositions;  // in the file read
        for (const auto& sheet : book.m_lstSheets)
            if (sheet->m_iSourcePosition >= 0) worksheetPositions.insert(sheet->m_iSourcePosition);
        auto isModelName = [&](const pugi::xml_node& name) {
            for (const char* attr : {"function", "vbProcedure", "xlm"}) {
                const std::string_view v = name.attribute(attr).value();
                if (v == "1" || v == "true") return false;
            }
            const pugi::xml_attribute local = name.attribute("localSheetId");
            return !local || worksheetPositions.count(local.as_int(-1)) != 0;
        };
        pugi::xml_node names = ChildNamed(root, "definedNames");
        if (bNamesFromModel && !book.m_lstNames.empty() && !names) {
            pugi::xml_node after = sheets;
            for (const char* follows : {"functionGroups", "externalReferences"})
                if (pugi::xml_node n = ChildNamed(root, follows)) after = n;
            names = root.insert_child_after((prefix + "definedNames").c_str(), after);
        }
        // Names local to a sheet follow it to its new place, and go with it.
        if (names) {
            for (pugi::xml_node name = names.first_child(); name;) {
                pugi::xml_node next = name.next_sibling();
                if (bNamesFromModel && isModelName(name)) {
                    names.remove_child(name);
                } else if (pugi::xml_attribute local = name.attribute("localSheetId")) {
                    auto it = positions.find(local.as_int());
                    if (it == positions.end())
                        names.remove_child(name);
                    else
                        local.set_value(it->second);
                }
                name = next;
            }
            if (bNamesFromModel) {
                for (const CDefinedName& defined : book.m_lstNames) {
                    auto at = sheetPositions.find(defined.pSheet);
                    if (defined.pSheet && at == sheetPositions.end()) continue;
                    pugi::xml_node entry = names.append_child((prefix + "definedName").c_str());
                    entry.append_attribute("name") = defined.szName.c_str();
                    if (defined.pSheet) entry.append_attribute("localSheetId") = at->second;
                    if (defined.bHidden) entry.append_attribute("hidden") = "1";
                    entry.text().set(defined.szFormula.c_str());
                }
            }
            if (!names.first_child()) root.remove_child(names);
        }
        if (iActivePosition >= 0) {
            pugi::xml_node views = ChildNamed(root, "bookViews");
            if (!views) views = root.insert_child_before((prefix + "bookViews").c_str(), sheets);
            pugi::xml_node view = ChildNamed(views, "workbookView");
            if (!view) view = views.append_child((prefix + "workbookView").c_str());
            if (!view.attribute("activeTab")) view.append_attribute("activeTab");
            view.attribute("activeTab").set_value(iActivePosition);
        }
        // Names a .xls file had that the list does not hold are lost here: say so.
        if (bNewPackage && book.m_pXlsSource)
            for (const std::string& lost : book.m_lstNamesNotInList)
                book.Warn(EExcelWarning::NotCarried, "The defined name \"" + lost +
                                                         "\" (a macro, a chart sheet's name, or one whose "
                                                         "formula could not be read) was not saved.");
        // The active and first visible tab must name existing sheets.
        for (pugi::xml_node view : ChildNamed(root, "bookViews").children())
            for (const char* attr : {"activeTab", "firstSheet"})
                if (pugi::xml_attribute a = view.attribute(attr); a && a.as_int() >= position) a.set_value(0);
        newParts[workbookPart] = Serialize(doc);
    }

    // Relations of the workbook part.
    if (bNewPackage || !newRelations.empty() || !droppedRelationIds.empty()) {
        pugi::xml_document doc;
        LoadPart(doc, bNewPackage ? nullptr : src, workbookRels,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
        pugi::xml_node root = doc.document_element();
        for (pugi::xml_node rel = root.first_child(); rel;) {
            pugi::xml_node next = rel.next_sibling();
            if (droppedRelationIds.count(rel.attribute("Id").value())) root.remove_child(rel);
            rel = next;
        }
        for (const CNewRelation& rel : newRelations) {
            pugi::xml_node n = root.append_child((PrefixOf(root) + "Relationship").c_str());
            n.append_attribute("Id") = rel.szId.c_str();
            n.append_attribute("Type") = (std::string(kRelTypeBase) + rel.szKind).c_str();
            n.append_attribute("Target") = RelativeTarget(workbookPart, rel.szPart).c_str();
        }
        newParts[workbookRels] = Serialize(doc);
    }
    if (bNewPackage && (!src || !src->Has("_rels/.rels"))) {
        newParts["_rels/.rels"] =
            std::string(kDeclaration) +
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/officeDocument\" Target=\"" +
            workbookPart + "\"/></Relationships>";
    }

    // Content types: every part we add is announced, every part we drop forgotten, and the
    // workbook part says whether it may carry macros, as the file's extension does.
    {
        pugi::xml_document doc;
        LoadPart(doc, src, "[Content_Types].xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                 "<Default Extension=\"rels\" "
                 "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
        pugi::xml_node root = doc.document_element();
        const std::string prefix = PrefixOf(root);
        std::set<std::string> announced;
        bool bChanged = !src || !src->Has("[Content_Types].xml");
        for (pugi::xml_node n = root.first_child(); n;) {
            pugi::xml_node next = n.next_sibling();
            if (bMacrosDropped && LocalNameOf(n) == "Default" &&
                std::string_view(n.attribute("ContentType").value()) == kMacroProjectContentType) {
                root.remove_child(n);
                bChanged = true;
            } else if (LocalNameOf(n) == "Override") {
                std::string part = LowerAscii(PartNameOf(n));
                bool bDrop = false;
                for (const std::string& d : dropped) bDrop = bDrop || LowerAscii(d) == part;
                if (bDrop) {
                    root.remove_child(n);
                    bChanged = true;
                } else {
                    announced.insert(part);
                }
            }
            n = next;
        }
        auto announce = [&](const std::string& part, std::string_view type) {
            if (announced.count(LowerAscii(part))) return;
            pugi::xml_node n = root.append_child((prefix + "Override").c_str());
            n.append_attribute("PartName") = ("/" + part).c_str();
            n.append_attribute("ContentType") = std::string(type).c_str();
            announced.insert(LowerAscii(part));
            bChanged = true;
        };
        announce(workbookPart, bMacroEnabled ? kMacroMainType : kMainType);
        for (pugi::xml_node n : root.children()) {
            if (LocalNameOf(n) != "Override" || LowerAscii(PartNameOf(n)) != LowerAscii(workbookPart))
                continue;
            std::string_view type = n.attribute("ContentType").value();
            std::string_view wanted = bMacroEnabled ? kMacroMainType : kMainType;
            if ((type == kMainType || type == kMacroMainType) && type != wanted) {
                n.attribute("ContentType").set_value(std::string(wanted).c_str());
                bChanged = true;
            }
        }
        for (const auto& [part, type] : newContentTypes) announce(part, type);
        if (bChanged) newParts["[Content_Types].xml"] = Serialize(doc);
    }

    // Write a temporary file beside the target, then put it in place.
    if (!CanReplaceFile(szPath)) return WriteFailure(szPath);
    const std::string temp = TemporaryPathBeside(szPath);
    {
        CZipOut zipOut;
        if (!zipOut.Open(temp)) return WriteFailure(szPath);
        bool bOk = true;
        std::set<std::string> written;
        auto writeNamed = [&](const std::string& name) {
            auto it = newParts.find(name);
            if (it != newParts.end()) {
                bOk = bOk && zipOut.AddData(name, it->second);
            } else if (src) {
                std::int64_t index = src->IndexOf(name);
                bOk = bOk && index >= 0 &&
                      zipOut.AddCopy(name, src->Archive(), static_cast<zip_uint64_t>(index));
            }
            written.insert(name);
        };
        writeNamed("[Content_Types].xml");
        if (src)
            for (const std::string& name : src->PartNames())
                if (!written.count(name) && !dropped.count(name) && !name.empty() && name.back() != '/')
                    writeNamed(name);
        for (const auto& [name, data] : newParts)
            if (!written.count(name)) writeNamed(name);
        if (!bOk) NoteWriteError(EWriteError::Other);  // a part libzip would not take
        if (!bOk || !zipOut.Close()) {
            DeleteFile(temp);
            return WriteFailure(szPath);
        }
    }
    if (!PlaceTemporaryFile(temp, szPath)) return WriteFailure(szPath);
    return CExcelResult::Success();
}
