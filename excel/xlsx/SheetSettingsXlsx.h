#pragma once
// A worksheet's settings (CSheetSettings) as the .xlsx worksheet part keeps them: sheetPr,
// sheetViews, sheetProtection, autoFilter, printOptions, pageMargins, pageSetup, headerFooter.
// Internal to the engine: the .xlsx reader and writer use it.

#include "excel/model/SheetSettings.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

// Fills settings from the worksheet element; theme colours (light ones first, as the styles
// number them) give the tab colour its RGB value when the file names a theme colour.
void ReadSheetSettingsXml(const pugi::xml_node& root, const std::vector<std::int32_t>& lstThemeColours,
                          CSheetSettings& settings);
// Writes settings into the worksheet element: the elements they live in are made where the
// schema puts them when missing, and only the attributes and children the settings hold are
// replaced (a printer's settings reference, other views' selections and the like stay).
void ApplySheetSettingsXml(pugi::xml_node root, const CSheetSettings& settings, bool bSelected);

// Where a child element of a worksheet goes among the others, as the schema orders them; -1 for
// an element the schema does not list.
int WorksheetChildOrder(std::string_view szLocal);
