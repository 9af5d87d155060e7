/*
 * Copies the names or values of a configuration file into one worksheet column, section by
 * section, with a single row counter running on across the sections. FindKeyImportColumn works on
 * the header row alone and supplies a column number that a key import can pass in the request.
 */
#include "workbook/ConfigColumnImport.h"

#include "cfg/CfgFile.h"
#include "excel/Worksheet.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/SheetLayout.h"

CWorkbookOutcome ImportConfigColumn(const CColumnImportRequest& request, CProgressState& progress) {
    CWorkbookOutcome outcome;
    CWorksheet& sheet = *request.pSheet;
    const CCfgFile& file = *request.pFile;
    auto text = [&](const std::string& szBytes) { return CodePageToUtf8(request.iCodePage, szBytes); };
    const int iSections = file.GetSectionCount();
    int iRow = 1;
    for (int s = 0; s < iSections; ++s) {
        progress.SetPercentage(s * 100 / iSections);
        CSection section;
        file.CopySection(s, section);
        // The counter is raised before each write, so row 1 stays untouched: a first section with
        // 2 controls fills rows 2 to 4 and the next section name goes to row 5.
        sheet.SetValue(++iRow, request.iColumn, CCellValue::Text(text(section.m_szSectionName)));
        for (int j = 0; j < section.m_iControlNum; ++j) {
            ++iRow;
            if (request.eText == EImportedText::ControlNames)
                sheet.SetValue(iRow, request.iColumn, CCellValue::Text(text(section.GetControlCaption(j))));
            else
                sheet.EnterText(iRow, request.iColumn, text(section.GetControlValue(j)));
        }
        // Checked only between sections, so a cancelled sheet ends with a complete section.
        if (progress.IsCancelRequested()) {
            outcome.status = EWorkbookStatus::Cancelled;
            return outcome;
        }
    }
    progress.SetPercentage(100);
    return outcome;
}

int FindKeyImportColumn(const CWorksheet& sheet) {
    const std::vector<std::string> lstHeader = ReadHeaderRow(sheet);
    for (std::size_t i = 0; i < lstHeader.size(); ++i)
        if (lstHeader[i] == "key") return static_cast<int>(i) + 1;
    // Without a "key" cell, 3 header cells give column 4 and an empty header gives column 1.
    return static_cast<int>(lstHeader.size()) + 1;
}
