// Data validation and conditional formats of an .xlsx worksheet: the <dataValidations> and
// <conditionalFormatting> elements read into the model and written from it.
#include "excel/model/SheetRules.h"
#include "excel/Workbook.h"
#include "excel/xlsx/XlsxSource.h"
#include "excel/xml/XmlText.h"

#include <pugixml.hpp>

#include <array>

namespace {

// Reading casts a name's position to EValidationType and writing uses the enum value as index, so
// the order here must follow the enum. The operator and error style tables below are tied to their
// enums in the same way.
constexpr std::array<std::string_view, 8> kTypeNames = {"none", "whole", "decimal",    "list",
                                                        "date", "time",  "textLength", "custom"};
constexpr std::array<std::string_view, 8> kOperatorNames = {
    "between",  "notBetween",         "equal",          "notEqual", "greaterThan",
    "lessThan", "greaterThanOrEqual", "lessThanOrEqual"};
constexpr std::array<std::string_view, 3> kErrorStyleNames = {"stop", "warning", "information"};
// The position in this table is kept in the model as a plain int, so the writer checks its range
// before indexing.
constexpr std::array<std::string_view, 11> kImeModeNames = {
    "noControl",    "off",       "on",        "disabled",   "hiragana",  "fullKatakana",
    "halfKatakana", "fullAlpha", "halfAlpha", "fullHangul", "halfHangul"};

// A missing attribute arrives as an empty string and, like an unknown name, gives 0. Entry 0 of
// each table is therefore what the reader falls back to: a validation without an operator reads as
// "between".
template <std::size_t N>
int IndexIn(const std::array<std::string_view, N>& lst, std::string_view sz) {
    for (std::size_t i = 0; i < N; ++i)
        if (lst[i] == sz) return static_cast<int>(i);
    return 0;
}

// Splits a space-separated range list. "A1:B2 C3" gives two ranges; doubled spaces give empty
// items, which are skipped, and an item that ParseRangeName refuses is dropped without a message.
// The result can thus be empty for a text that is not, and both readers test for that.
std::vector<CRangeRef> RangesOf(std::string_view szSqref) {
    std::vector<CRangeRef> lst;
    while (!szSqref.empty()) {
        const std::size_t space = szSqref.find(' ');
        // Without a further space the count is npos, so substr takes the whole rest and the loop
        // ends below.
        std::string_view item = szSqref.substr(0, space);
        CRangeRef range;
        if (!item.empty() && ParseRangeName(item, range)) lst.push_back(range);
        if (space == std::string_view::npos) break;
        szSqref.remove_prefix(space + 1);
    }
    return lst;
}

// The inverse of RangesOf: the ranges in list order with single spaces between them.
std::string SqrefOf(const std::vector<CRangeRef>& lst) {
    std::string out;
    for (const CRangeRef& range : lst) {
        if (!out.empty()) out += ' ';
        out += RangeNameOf(range);
    }
    return out;
}

// The model holds formulas without a leading '=', so one is removed if the file has it. pugixml
// gives an empty text for a null or empty node, which makes an absent formula an empty string.
std::string FormulaOf(const pugi::xml_node& node) {
    std::string_view text = node.child_value();
    if (!text.empty() && text.front() == '=') text.remove_prefix(1);
    return std::string(text);
}

// szPrefix is put directly before the element name, so it must bring its own colon: "x:" and
// "formula1" give <x:formula1>. The formula goes through AppendXmlText because it may hold
// characters such as '<' and '&'.
void AppendFormula(std::string& out, const std::string& szPrefix, std::string_view szElement,
                   const std::string& szFormula) {
    out += '<' + szPrefix;
    out += szElement;
    out += '>';
    AppendXmlText(out, szFormula);
    out += "</" + szPrefix;
    out += szElement;
    out += '>';
}

}  // namespace

// Sets the sheet-wide options and appends one item for each usable dataValidation child. Absent
// flags read as false and absent numbers as 0. A second call for the same sheet would add to the
// items but replace the options.
void CSheetRules::ReadXlsxValidations(CWorksheet& sheet, const pugi::xml_node& node) {
    CDataValidations& validations = sheet.m_validations;
    validations.bDisablePrompts = node.attribute("disablePrompts").as_bool();
    validations.iWindowX = node.attribute("xWindow").as_int();
    validations.iWindowY = node.attribute("yWindow").as_int();
    for (pugi::xml_node item : node.children()) {
        if (LocalNameOf(item) != "dataValidation") continue;
        CDataValidation dv;
        dv.lstRanges = RangesOf(item.attribute("sqref").value());
        // An item that applies to no readable range is left out of the model, so it is not written
        // back either.
        if (dv.lstRanges.empty()) continue;
        dv.eType = static_cast<EValidationType>(IndexIn(kTypeNames, item.attribute("type").value()));
        dv.eOperator =
            static_cast<EValidationOperator>(IndexIn(kOperatorNames, item.attribute("operator").value()));
        dv.eErrorStyle = static_cast<EValidationErrorStyle>(
            IndexIn(kErrorStyleNames, item.attribute("errorStyle").value()));
        dv.iImeMode = IndexIn(kImeModeNames, item.attribute("imeMode").value());
        dv.bAllowBlank = item.attribute("allowBlank").as_bool();
        dv.bHideDropDown = item.attribute("showDropDown").as_bool();  // "show" means hide, as files have it
        dv.bShowInputMessage = item.attribute("showInputMessage").as_bool();
        dv.bShowErrorMessage = item.attribute("showErrorMessage").as_bool();
        dv.szPromptTitle = item.attribute("promptTitle").value();
        dv.szPrompt = item.attribute("prompt").value();
        dv.szErrorTitle = item.attribute("errorTitle").value();
        dv.szError = item.attribute("error").value();
        dv.szFormula1 = FormulaOf(ChildNamed(item, "formula1"));
        dv.szFormula2 = FormulaOf(ChildNamed(item, "formula2"));
        validations.lstItems.push_back(std::move(dv));
    }
}

// One element becomes one CConditionalFormat: its ranges and the rules that share them. Rules of
// every type are taken in here; the choice of which can be written is made in
// XlsxConditionalFormattingXml.
void CSheetRules::ReadXlsxConditionalFormatting(CWorksheet& sheet, const pugi::xml_node& node) {
    CConditionalFormat cf;
    cf.lstRanges = RangesOf(node.attribute("sqref").value());
    if (cf.lstRanges.empty()) return;
    // The workbook's source must be set and its differential formats filled before this runs,
    // because dxfId is looked up at once. The rule keeps the format instead of the index, since
    // writing asks CXlsxDxfCollector for a number again.
    const std::vector<CDifferentialFormat>& dxfs = sheet.GetWorkbook().m_pXlsxSource->lstDifferentialFormats;
    for (pugi::xml_node item : node.children()) {
        if (LocalNameOf(item) != "cfRule") continue;
        CConditionalRule rule;
        rule.szType = item.attribute("type").value();
        rule.szOperator = item.attribute("operator").value();
        rule.iPriority = item.attribute("priority").as_int();
        rule.bStopIfTrue = item.attribute("stopIfTrue").as_bool();
        // The attribute is tested first because as_uint gives 0 when it is absent, and 0 is a
        // valid index that would lend the rule the first format.
        if (pugi::xml_attribute dxfId = item.attribute("dxfId")) {
            const unsigned iDxf = dxfId.as_uint();
            // An index past the end leaves the rule without a format: with three formats, 2 is the
            // last one accepted.
            if (iDxf < dxfs.size()) rule.format = dxfs[iDxf];
        }
        // Formulas keep their document order, and the writer puts them out in the same order.
        for (pugi::xml_node formula : item.children())
            if (LocalNameOf(formula) == "formula") rule.lstFormulas.push_back(FormulaOf(formula));
        cf.lstRules.push_back(std::move(rule));
    }
    sheet.m_conditionalFormats.lstItems.push_back(std::move(cf));
}

// Returns an empty string when there is nothing to write, so no empty dataValidations element
// appears. Flags that are off, zero window positions and empty texts are left out, which the
// reader takes back as the same values.
std::string CSheetRules::XlsxValidationsXml(const CWorksheet& sheet, const std::string& szPrefix) {
    const CDataValidations& validations = sheet.m_validations;
    if (validations.lstItems.empty()) return {};
    std::string out =
        '<' + szPrefix + "dataValidations count=\"" + std::to_string(validations.lstItems.size()) + '"';
    if (validations.bDisablePrompts) out += " disablePrompts=\"1\"";
    if (validations.iWindowX) AppendXmlAttribute(out, "xWindow", std::to_string(validations.iWindowX));
    if (validations.iWindowY) AppendXmlAttribute(out, "yWindow", std::to_string(validations.iWindowY));
    out += '>';
    for (const CDataValidation& dv : validations.lstItems) {
        out += '<' + szPrefix + "dataValidation";
        // The type, error style and operator are written only when they differ from the default,
        // as a missing attribute reads back as entry 0 of its table.
        if (dv.eType != EValidationType::Any)
            AppendXmlAttribute(out, "type", kTypeNames[static_cast<std::size_t>(dv.eType)]);
        if (dv.eErrorStyle != EValidationErrorStyle::Stop)
            AppendXmlAttribute(out, "errorStyle", kErrorStyleNames[static_cast<std::size_t>(dv.eErrorStyle)]);
        // Positions 1 to 10 are written. 0 needs no attribute, and a value outside the table is
        // passed over instead of indexing beyond it.
        if (dv.iImeMode > 0 && dv.iImeMode < static_cast<int>(kImeModeNames.size()))
            AppendXmlAttribute(out, "imeMode", kImeModeNames[static_cast<std::size_t>(dv.iImeMode)]);
        if (dv.eOperator != EValidationOperator::Between)
            AppendXmlAttribute(out, "operator", kOperatorNames[static_cast<std::size_t>(dv.eOperator)]);
        if (dv.bAllowBlank) out += " allowBlank=\"1\"";
        if (dv.bHideDropDown) out += " showDropDown=\"1\"";
        if (dv.bShowInputMessage) out += " showInputMessage=\"1\"";
        if (dv.bShowErrorMessage) out += " showErrorMessage=\"1\"";
        if (!dv.szErrorTitle.empty()) AppendXmlAttribute(out, "errorTitle", dv.szErrorTitle);
        if (!dv.szError.empty()) AppendXmlAttribute(out, "error", dv.szError);
        if (!dv.szPromptTitle.empty()) AppendXmlAttribute(out, "promptTitle", dv.szPromptTitle);
        if (!dv.szPrompt.empty()) AppendXmlAttribute(out, "prompt", dv.szPrompt);
        AppendXmlAttribute(out, "sqref", SqrefOf(dv.lstRanges));
        // Without formulas the element closes itself, and continue skips the closing tag below.
        if (dv.szFormula1.empty() && dv.szFormula2.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        if (!dv.szFormula1.empty()) AppendFormula(out, szPrefix, "formula1", dv.szFormula1);
        if (!dv.szFormula2.empty()) AppendFormula(out, szPrefix, "formula2", dv.szFormula2);
        out += "</" + szPrefix + "dataValidation>";
    }
    return out + "</" + szPrefix + "dataValidations>";
}

// Builds one conditionalFormatting element for each format that has a rule to write. The numbers
// in dxfId come from dxfs, so they are valid only with the style list made from that same
// collector.
std::string CSheetRules::XlsxConditionalFormattingXml(const CWorksheet& sheet, const std::string& szPrefix,
                                                      CXlsxDxfCollector& dxfs) {
    std::string out;
    int iPriority = 0;
    for (const CConditionalFormat& cf : sheet.m_conditionalFormats.lstItems) {
        std::string rules;
        for (const CConditionalRule& rule : cf.lstRules) {
            // Only these two are modelled in full; the others come from .xlsx files only, whose
            // sheets keep their own elements.
            if (rule.szType != "cellIs" && rule.szType != "expression") continue;
            rules += '<' + szPrefix + "cfRule";
            AppendXmlAttribute(rules, "type", rule.szType);
            if (rule.format) AppendXmlAttribute(rules, "dxfId", std::to_string(dxfs.IdOf(*rule.format)));
            // The counter runs through all formats of the sheet and rises at every written rule,
            // to at least that rule's own priority. A rule without a positive priority takes the
            // counter, which is above all numbers written before it. Priorities 0, 5, 0 are thus
            // written as 1, 5, 6.
            iPriority = std::max(iPriority + 1, rule.iPriority);
            AppendXmlAttribute(rules, "priority",
                               std::to_string(rule.iPriority > 0 ? rule.iPriority : iPriority));
            if (rule.bStopIfTrue) rules += " stopIfTrue=\"1\"";
            if (rule.szType == "cellIs") AppendXmlAttribute(rules, "operator", rule.szOperator);
            rules += '>';
            for (const std::string& formula : rule.lstFormulas)
                AppendFormula(rules, szPrefix, "formula", formula);
            rules += "</" + szPrefix + "cfRule>";
        }
        // The rules are gathered before the opening tag so that a format left with none, because
        // its types were all skipped, gives no element.
        if (rules.empty()) continue;
        out += '<' + szPrefix + "conditionalFormatting";
        AppendXmlAttribute(out, "sqref", SqrefOf(cf.lstRanges));
        out += '>' + rules + "</" + szPrefix + "conditionalFormatting>";
    }
    return out;
}

// Nothing from the extensions enters the model as a rule. What is found is put as a message in the
// lstNotRead lists of the validations and the conditional formats, so that the loss can be told to
// the user.
void CSheetRules::ReadXlsxExtensions(CWorksheet& sheet, const pugi::xml_node& node) {
    // Newer programs keep here what the older elements cannot say: validation lists on other
    // sheets, and rules of newer kinds (a data bar's extension belongs to a rule read already).
    for (pugi::xml_node ext : node.children()) {
        for (pugi::xml_node part : ext.children()) {
            const std::string_view name = LocalNameOf(part);
            if (name == "dataValidations") {
                for (pugi::xml_node dv : part.children()) {
                    if (LocalNameOf(dv) != "dataValidation") continue;
                    // In the extension the ranges are the text of an sqref child element, not an
                    // attribute as in the older elements. The text is only quoted in the message,
                    // so it is not parsed.
                    std::string_view sqref = ChildNamed(dv, "sqref").child_value();
                    sheet.m_validations.lstNotRead.push_back(
                        "Sheet \"" + sheet.GetName() + "\", range " + std::string(sqref) +
                        ": a data validation kept in a newer extension of the sheet was not saved.");
                }
            } else if (name == "conditionalFormattings") {
                for (pugi::xml_node cf : part.children()) {
                    std::string_view sqref = ChildNamed(cf, "sqref").child_value();
                    // There is one message for each rule, so a format with three newer rules gives
                    // three messages with the same range.
                    for (pugi::xml_node rule : cf.children()) {
                        if (LocalNameOf(rule) != "cfRule") continue;
                        std::string_view type = rule.attribute("type").value();
                        // A data bar without an id has no such link to an older rule, so it is
                        // reported like the other types.
                        if (type == "dataBar" && rule.attribute("id")) continue;
                        sheet.m_conditionalFormats.lstNotRead.push_back(
                            "Sheet \"" + sheet.GetName() + "\", range " + std::string(sqref) +
                            ": a conditional format of type " + std::string(type) +
                            " kept in a newer extension of the sheet was not saved.");
                    }
                }
            }
        }
    }
}
