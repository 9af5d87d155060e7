/*
 * Converts cell texts between the worksheet's UTF-8 and GBK, and turns typed cell values into text
 * values.
 */
#include "workbook/CellText.h"

#include <cstdio>

#include "excel/Worksheet.h"
#include "platform/CodePage.h"

std::string CellTextGbk(const CWorksheet& sheet, int iRow, int iCol) {
    return Utf8ToGbk(sheet.GetText(iRow, iCol));
}

CCellValue ValueAsText(const CCellValue& value) {
    switch (value.eKind) {
        case ECellKind::Empty:
            return CCellValue::Text("");
        case ECellKind::Text:
        case ECellKind::Error:
            return value;
        case ECellKind::Boolean:
            return CCellValue::Text(value.dNumber != 0 ? "TRUE" : "FALSE");
        // Numbers alone leave the switch and are formatted below; the other kinds have returned.
        case ECellKind::Number:
            break;
    }
    char buffer[40];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 gives "0.3". From 1E+15 on the exponent form
    // is used.
    std::snprintf(buffer, sizeof buffer, "%.15G", value.dNumber);
    std::string text = buffer;
    // The spreadsheet writes at least two exponent digits ("1E+20", "1E-05"), as printf does.
    if (text == "-0") text = "0";
    return CCellValue::Text(text);
}

CCellValue GbkTextValue(const std::string& szGbk) {
    return CCellValue::Text(GbkToUtf8(szGbk));
}
