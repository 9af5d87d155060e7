#pragma once
// Data validation and conditional formats between the model and the two file formats: the
// readers and writers call in here, so that their own code only says where these go. Internal
// to the engine.

#include "excel/model/ConditionalFormats.h"
#include "excel/model/DataValidation.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

class CWorkbook;
class CWorksheet;
class CXlsPalette;
struct CBiffFormulaNames;

// Record ids of the sheet records read and written here.
namespace BiffRuleId {
inline constexpr std::uint16_t kCondFmt = 0x01B0;
inline constexpr std::uint16_t kCf = 0x01B1;
inline constexpr std::uint16_t kDVal = 0x01B2;
inline constexpr std::uint16_t kDv = 0x01BE;
inline constexpr std::uint16_t kCondFmt12 = 0x0879;
inline constexpr std::uint16_t kCf12 = 0x087A;
inline constexpr std::uint16_t kCfEx = 0x087B;
}  // namespace BiffRuleId

// The differential formats a package's sheets written from the model refer to: the ones of the
// styles part come first (iBase of them), the new ones follow.
struct CXlsxDxfCollector {
    std::size_t iBase = 0;
    std::vector<CDifferentialFormat> lstNew;
    std::size_t IdOf(const CDifferentialFormat& format);
};

// What reading a .xls sheet's rules needs from the rest of the file.
struct CXlsRuleContext {
    const CBiffFormulaNames* pNames = nullptr;
    const std::array<std::int32_t, 56>* pPalette = nullptr;  // colours of indexes 8..63
};

class CSheetRules {
  public:
    // ---- .xlsx
    // The <dxfs> of a styles part, in order.
    static std::vector<CDifferentialFormat> ReadXlsxDxfs(std::string_view szStylesXml);
    // A styles part with the formats added to its <dxfs> (made where the schema puts it).
    static std::string AppendXlsxDxfs(const std::string& szStylesXml,
                                      const std::vector<CDifferentialFormat>& lst);
    static void ReadXlsxValidations(CWorksheet& sheet, const pugi::xml_node& node);
    static void ReadXlsxConditionalFormatting(CWorksheet& sheet, const pugi::xml_node& node);
    // The sheet's <extLst>: validation and rules kept there by newer programs are noted as not read.
    static void ReadXlsxExtensions(CWorksheet& sheet, const pugi::xml_node& node);
    // The sheet's elements, "" when it has none; prefix is the worksheet's namespace prefix.
    static std::string XlsxValidationsXml(const CWorksheet& sheet, const std::string& szPrefix);
    static std::string XlsxConditionalFormattingXml(const CWorksheet& sheet, const std::string& szPrefix,
                                                    CXlsxDxfCollector& dxfs);

    // ---- .xls
    // One record of a worksheet substream (CONDFMT, CF, DVAL, DV and the newer CF12 kind).
    static void ReadXlsRecord(CWorksheet& sheet, std::uint16_t iId, std::string_view szBody,
                              const CXlsRuleContext& context);
    static bool IsXlsRuleRecord(std::uint16_t iId);
    // The sheet's CONDFMT/CF and DVAL/DV records; colours take palette slots. lstNotCarried
    // (when given) gets what the records cannot hold.
    static std::string XlsRecords(const CWorksheet& sheet, CXlsPalette& palette,
                                  std::vector<std::string>* pNotCarried = nullptr);

    // After a save: a NotCarried warning for every rule of a sheet written from the model that
    // the saved format could not hold.
    static void ReportNotCarried(CWorkbook& book, bool bToXls);
};
