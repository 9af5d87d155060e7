#include "excel/convert/ConversionWarnings.h"

#include "platform/AsciiCase.h"
#include "excel/xls/biff/BiffRecords.h"
#include "excel/xls/biff/BiffStrings.h"
#include "excel/xlsx/PackageMacroParts.h"
#include "excel/xlsx/XlsxSource.h"
#include "excel/model/StyleTable.h"
#include "excel/Workbook.h"
#include "excel/model/CarriedAttributes.h"
#include "excel/xls/XlsSource.h"
#include "excel/xls/XlsStyleExport.h"
#include "excel/xlsx/XlsxRelations.h"

#include <pugixml.hpp>

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

namespace {

// A sheet's content kinds, each named once however often the sheet has it.
class CKinds {
  public:
    void Add(std::string_view szKind) {
        for (const std::string& said : m_lst)
            if (said == szKind) return;
        m_lst.emplace_back(szKind);
    }
    void WarnFor(CWorkbook& book, const std::string& szSheet, std::string_view szFormat,
                 void (*warn)(CWorkbook&, std::string)) const {
        for (const std::string& kind : m_lst)
            warn(book, "Sheet '" + szSheet + "': " + kind + " are not carried into a " +
                           std::string(szFormat) + " file");
    }

  private:
    std::vector<std::string> m_lst;
};

// Sheet-part relation kinds a .xls file gets nothing of, by the words a warning names them with.
struct CRelationKind {
    std::string_view szKind;
    std::string_view szWords;
};
constexpr CRelationKind kSheetRelationKinds[] = {
    {"pivotTable", "pivot tables"},
    {"table", "tables"},
    {"slicer", "slicers"},
    {"timeline", "timelines"},
    {"queryTable", "query tables"},
    {"oleObject", "embedded objects"},
    {"package", "embedded objects"},
    {"control", "controls"},
    {"ctrlProp", "controls"},
    {"hyperlink", "hyperlinks"},
    {"image", "background pictures"},
    {"customProperty", "custom properties"},
    {"webExtension", "add-in content"},
};

// What a sheet part's XML holds that the .xls writer does not carry; the part is read in
// pieces, each looked through with the end of the last so that no word is cut in two.
void AddSheetXmlKinds(CPackageSource& package, const std::string& szPart, CKinds& kinds) {
    struct CWord {
        std::string_view szTag;
        std::string_view szWords;
    };
    static constexpr CWord kWords[] = {
        {"<hyperlink ", "hyperlinks"}, {":sparklineGroup", "sparklines"},
        {":slicerList", "slicers"},    {":timelineRefs", "timelines"},
        {"<tableParts", ""},  // named by its relations
    };
    std::string szCarry;
    auto look = [&](std::string_view chunk) {
        szCarry.append(chunk);
        for (const CWord& w : kWords)
            if (!w.szWords.empty() && szCarry.find(w.szTag) != std::string::npos) kinds.Add(w.szWords);
        if (szCarry.size() > 64) szCarry.erase(0, szCarry.size() - 64);
        return true;
    };
    package.ReadChunks(szPart, 0, look, "");
}

// What a drawing part shows: charts, pictures, or shapes drawn on the sheet.
void AddDrawingKinds(CPackageSource& package, const std::string& szDrawing, CKinds& kinds) {
    std::string szXml;
    bool bChartOrPicture = false;
    if (package.Has(RelationsPartOf(szDrawing)) &&
        package.Read(RelationsPartOf(szDrawing), szXml, 4u << 20)) {
        for (const CRelation& rel : ParseRelations(szXml, szDrawing)) {
            if (IsRelationOfKind(rel.szType, "chart")) {
                kinds.Add("charts");
                bChartOrPicture = true;
            } else if (IsRelationOfKind(rel.szType, "image")) {
                kinds.Add("pictures");
                bChartOrPicture = true;
            }
        }
    }
    szXml.clear();
    if (!package.Read(szDrawing, szXml, 64u << 20)) return;
    // Shapes and text boxes (an "sp" anchor element) beside or instead of the above.
    for (std::string_view tag : {":sp>", ":sp ", "<sp>", "<sp ", ":grpSp>", ":cxnSp>"})
        if (szXml.find(tag) != std::string::npos) {
            kinds.Add("shapes and text boxes");
            return;
        }
    if (!bChartOrPicture && szXml.find("graphicFrame") != std::string::npos) kinds.Add("charts");
}

std::vector<CRelation> RelationsOf(CPackageSource& package, const std::string& szPart) {
    std::string szXml;
    const std::string szRelations = RelationsPartOf(szPart);
    if (!package.Has(szRelations) || !package.Read(szRelations, szXml, 16u << 20)) return {};
    return ParseRelations(szXml, szPart);
}

// OBJ record kinds (the ot field of its first subrecord).
constexpr std::uint16_t kObjChart = 0x05;
constexpr std::uint16_t kObjPicture = 0x08;
constexpr std::uint16_t kObjNote = 0x19;
constexpr std::uint16_t kObjButton = 0x07;
constexpr std::uint16_t kObjCheckBox = 0x0B;
constexpr std::uint16_t kObjRadioButton = 0x0C;
constexpr std::uint16_t kObjListBox = 0x12;
constexpr std::uint16_t kObjDropDown = 0x14;
constexpr std::uint16_t kObjSpinner = 0x10;
constexpr std::uint16_t kObjScrollBar = 0x11;
constexpr std::uint16_t kObjEdit = 0x0D;
constexpr std::uint16_t kObjGroupBox = 0x13;
constexpr std::uint16_t kObjLabel = 0x0E;
constexpr std::uint16_t kObjDialog = 0x0F;
constexpr std::uint16_t kObjFormControl = 0x1E;

std::string_view KindOfObj(std::uint16_t iObjectType) {
    switch (iObjectType) {
        case kObjChart:
            return "charts";
        case kObjPicture:
            return "pictures";
        case kObjButton:
        case kObjCheckBox:
        case kObjRadioButton:
        case kObjListBox:
        case kObjDropDown:
        case kObjSpinner:
        case kObjScrollBar:
        case kObjEdit:
        case kObjGroupBox:
        case kObjLabel:
        case kObjDialog:
        case kObjFormControl:
            return "controls";
        default:
            return "shapes and text boxes";
    }
}

// Records of a .xls sheet the .xlsx writer does not carry, by the words a warning names them with.
struct CRecordKind {
    std::uint16_t iId;
    std::string_view szWords;
};
constexpr CRecordKind kSheetRecordKinds[] = {
    {0x01B8, "hyperlinks"},           // HLINK
    {0x00B0, "pivot tables"},         // SXVIEW
    {0x00AF, "scenarios"},            // SCENARIO
    {0x01AA, "custom views"},         // USERSVIEWBEGIN
    {0x0872, "tables"},               // FEAT11
    {0x0878, "tables"},               // FEAT12
    {0x00E9, "background pictures"},  // BKHIM
};

// The name a BOUNDSHEET record gives its sheet.
std::string SheetNameOf(const CXlsSource& source, std::size_t i) {
    if (i >= source.lstBoundSheets.size()) return {};
    const CBiffRecordRef& bound = source.lstBoundSheets[i];
    if (bound.iLength < 8 || bound.iOffset + bound.iLength > source.szStream.size()) return {};
    CBiffSegmentReader reader(
        std::string_view(source.szStream.data() + bound.iOffset + 6, bound.iLength - 6));
    std::string szName;
    if (!ReadBiffString(reader, 1, source.iBiffVersion, source.iCodePage, szName)) return {};
    return szName;
}

}  // namespace

void CConversionWarnings::WarnNotCarried(CWorkbook& book, const std::string& szExtension) {
    const bool bToXls = szExtension == ".xls";
    if (book.m_pXlsxSource && bToXls) WarnPackageIntoXls(book);
    if (!book.m_pXlsSource && bToXls) WarnXlsFormatLimits(book);
    if (book.m_pXlsSource && !bToXls) WarnXlsIntoPackage(book, szExtension);
    if (book.m_pXlsxSource && szExtension == ".xlsx") WarnMacrosIntoXlsx(book, szExtension);
}

void CConversionWarnings::WarnMacrosIntoXlsx(CWorkbook& book, const std::string& szExtension) {
    CPackageSource& package = book.m_pXlsxSource->package;
    const CPackageMacroParts macros =
        FindPackageMacroParts(package, RelationsOf(package, book.m_pXlsxSource->parts.szWorkbook));
    if (!macros.IsEmpty())
        book.Warn(EExcelWarning::NotCarried, "The workbook's macros are not kept in a " + szExtension +
                                                 " file; save it as .xlsm to keep them");
}

void CConversionWarnings::WarnPackageIntoXls(CWorkbook& book) {
    CPackageSource& package = book.m_pXlsxSource->package;
    auto warn = [](CWorkbook& b, std::string sz) { b.Warn(EExcelWarning::NotCarried, std::move(sz)); };
    const std::vector<CRelation> lstWorkbookRelations =
        RelationsOf(package, book.m_pXlsxSource->parts.szWorkbook);

    for (const auto& sheetPtr : book.m_lstSheets) {
        const CWorksheet& sheet = *sheetPtr;
        if (sheet.m_szPartName.empty() || !package.Has(sheet.m_szPartName)) continue;
        CKinds kinds;
        for (const CRelation& rel : RelationsOf(package, sheet.m_szPartName)) {
            if (IsRelationOfKind(rel.szType, "drawing")) {
                if (!rel.bExternal && package.Has(rel.szTarget))
                    AddDrawingKinds(package, rel.szTarget, kinds);
                continue;
            }
            for (const CRelationKind& k : kSheetRelationKinds)
                if (IsRelationOfKind(rel.szType, k.szKind)) kinds.Add(k.szWords);
        }
        AddSheetXmlKinds(package, sheet.m_szPartName, kinds);
        kinds.WarnFor(book, sheet.GetName(), ".xls", warn);
    }

    // Sheets that are no worksheets are left out of the file.
    for (const auto& other : book.m_lstOtherSheets) {
        pugi::xml_document doc;
        doc.load_string(other.szXml.c_str());
        const std::string szName = doc.first_child().attribute("name").value();
        std::string_view szWhat = "sheet";
        for (const CRelation& rel : lstWorkbookRelations) {
            if (rel.szId != other.szRelationId) continue;
            if (IsRelationOfKind(rel.szType, "chartsheet")) szWhat = "chart sheet";
            if (IsRelationOfKind(rel.szType, "dialogsheet")) szWhat = "dialog sheet";
            if (IsRelationOfKind(rel.szType, "xlMacrosheet") ||
                IsRelationOfKind(rel.szType, "xlIntlMacrosheet"))
                szWhat = "macro sheet";
        }
        warn(book, "The " + std::string(szWhat) + " '" + szName + "' is not carried into a .xls file");
    }

    // The workbook's own parts.
    std::set<std::string> setSaid;
    auto once = [&](const std::string& szMessage) {
        if (setSaid.insert(szMessage).second) warn(book, szMessage);
    };
    for (const CRelation& rel : lstWorkbookRelations) {
        if (IsRelationOfKind(rel.szType, "externalLink"))
            once("Links to other workbooks are not carried into a .xls file");
        else if (IsRelationOfKind(rel.szType, "vbaProject"))
            once("The workbook's macros are not carried into a .xls file");
        else if (IsRelationOfKind(rel.szType, "connections"))
            once("Data connections are not carried into a .xls file");
        else if (IsRelationOfKind(rel.szType, "slicerCache"))
            once("Slicers are not carried into a .xls file");
        else if (IsRelationOfKind(rel.szType, "timelineCache"))
            once("Timelines are not carried into a .xls file");
        else if (IsRelationOfKind(rel.szType, "sheetMetadata") ||
                 IsRelationOfKind(rel.szType, "richValueRel"))
            once("Pictures in cells are not carried into a .xls file");
        else if (IsRelationOfKind(rel.szType, "customXml"))
            once("Custom XML data is not carried into a .xls file");
    }
    for (const std::string& part : package.PartNames())
        if (LowerAscii(part).rfind("xl/richdata/", 0) == 0)
            once("Pictures in cells are not carried into a .xls file");
}

void CConversionWarnings::WarnXlsIntoPackage(CWorkbook& book, const std::string& szExtension) {
    const CXlsSource& source = *book.m_pXlsSource;
    auto warn = [](CWorkbook& b, std::string sz) { b.Warn(EExcelWarning::NotCarried, std::move(sz)); };
    auto bodyOf = [&](const CBiffRecordRef& rec) {
        return rec.iOffset + rec.iLength <= source.szStream.size()
                   ? std::string_view(source.szStream.data() + rec.iOffset, rec.iLength)
                   : std::string_view();
    };

    for (std::size_t i = 0; i < source.lstSheets.size(); ++i) {
        const CXlsSheetSource& sheetSource = source.lstSheets[i];
        if (!sheetSource.pSheet) {
            // Chart, macro and module sheets have no place in the model.
            std::string_view szWhat = sheetSource.iType == 0x02   ? "chart sheet"
                                      : sheetSource.iType == 0x01 ? "macro sheet"
                                      : sheetSource.iType == 0x06 ? "macro module"
                                                                  : "sheet";
            warn(book, "The " + std::string(szWhat) + " '" + SheetNameOf(source, i) +
                           "' is not carried into a " + szExtension + " file");
            continue;
        }
        CKinds kinds;
        // An autofilter's buttons are drop-down objects of the sheet; the filter is carried.
        constexpr std::uint16_t kAutoFilterInfo = 0x009D;
        const bool bAutoFilter =
            std::any_of(sheetSource.lstKept.begin(), sheetSource.lstKept.end(),
                        [](const CBiffRecordRef& rec) { return rec.iId == kAutoFilterInfo; });
        int iDepth = 0;
        for (const CBiffRecordRef& rec : sheetSource.lstKept) {
            const std::string_view body = bodyOf(rec);
            // A chart embedded in the sheet is a substream of its own within the sheet's.
            if (rec.iId == BiffId::kBof) {
                ++iDepth;
                if (iDepth > 1) kinds.Add("charts");
                continue;
            }
            if (rec.iId == BiffId::kEof) {
                --iDepth;
                continue;
            }
            if (iDepth > 1) continue;
            if (rec.iId == BiffId::kObj && body.size() >= 6 && ReadU16(body.data()) == 0x15) {
                const std::uint16_t iObjectType = ReadU16(body.data() + 4);
                if (iObjectType != kObjNote && !(bAutoFilter && iObjectType == kObjDropDown))
                    kinds.Add(KindOfObj(iObjectType));
                continue;
            }
            for (const CRecordKind& k : kSheetRecordKinds)
                if (k.iId == rec.iId) kinds.Add(k.szWords);
        }
        kinds.WarnFor(book, sheetSource.pSheet->GetName(), szExtension, warn);
    }

    std::set<std::string> setSaid;
    auto once = [&](const std::string& szMessage) {
        if (setSaid.insert(szMessage).second) warn(book, szMessage);
    };
    for (const CBiffRecordRef& rec : source.lstGlobals) {
        const std::string_view body = bodyOf(rec);
        // A SUPBOOK naming another file (its own sheets and add-in functions have a marker instead).
        if (rec.iId == BiffId::kSupBook && body.size() >= 4) {
            const std::uint16_t iMarker = ReadU16(body.data() + 2);
            if (iMarker != 0x0401 && iMarker != 0x3A01)
                once("Links to other workbooks are not carried into a " + szExtension + " file");
        }
        if (rec.iId == 0x01A9)
            once("Custom views are not carried into a " + szExtension + " file");  // USERBVIEW
    }
    for (const CCompoundEntry& entry : source.container.GetEntries()) {
        if (!entry.bStorage || !EqualsIgnoringAsciiCase(entry.szPath, "_VBA_PROJECT_CUR")) continue;
        once(szExtension == ".xlsm"
                 ? std::string("The workbook's macros are not carried into a .xlsm file: the .xls macro "
                               "project is dropped")
                 : "The workbook's macros are not kept in a " + szExtension + " file");
    }
}

void CConversionWarnings::WarnXlsFormatLimits(CWorkbook& book) {
    const CStyleTable& styles = *book.m_pStyles;
    const std::uint32_t iFormats = styles.FormatCount();
    std::vector<bool> lstUsed(iFormats, false);
    auto use = [&](int iStyle) {
        if (iStyle >= 0 && static_cast<std::uint32_t>(iStyle) < iFormats)
            lstUsed[static_cast<std::size_t>(iStyle)] = true;
    };
    use(0);
    for (const auto& sheet : book.m_lstSheets) {
        for (const CWorksheet::CRow& row : sheet->m_lstRows) {
            for (const CWorksheet::CCell& cell : row.lstCells) use(static_cast<int>(cell.iStyle));
            if (!row.szAttributes.empty()) use(CarriedAttributeInt(row.szAttributes, "s", -1));
        }
        for (const auto& [iCol, column] : sheet->m_mapColumns)
            use(CarriedAttributeInt(column.szAttributes, "style", -1));
    }
    bool bGradient = false;
    for (std::uint32_t i = 0; i < iFormats && !bGradient; ++i)
        bGradient = lstUsed[i] && styles.Resolve(i).bGradientFill;
    if (bGradient)
        book.Warn(EExcelWarning::NotCarried,
                  "Gradient fills are not carried into a .xls file (the cells keep no fill)");
    CXlsStyleExport layout(styles);
    layout.StartNew();
    for (std::uint32_t i = 0; i < iFormats; ++i)
        if (lstUsed[i] && layout.AddCellXf(i) < 0) break;  // too many formats: the save itself fails
    auto warn = [&](std::string sz) { book.Warn(EExcelWarning::NotCarried, std::move(sz)); };
    if (const int n = layout.Palette().ApproximatedCount(); n > 0)
        warn(std::to_string(n) + (n == 1 ? " colour does" : " colours do") +
             " not fit the 56-colour palette of a .xls file and " + (n == 1 ? "is" : "are") +
             " shown as the nearest colour there");
    if (layout.CutIndentCount() > 0) warn("Indents of more than 15 steps are cut to 15 in a .xls file");
    if (layout.CutFormatCount() > 0)
        warn("Number formats longer than 255 characters are cut short in a .xls file");
}
