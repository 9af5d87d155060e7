/*
 * Builds a new sheet from the sections and controls of two configuration files and fills its
 * remaining columns from a base workbook. ListNewRows fixes the row order and decides for each row
 * whether its text or its key identifies it. The lookups then turn each row into a base row number
 * once, and the column loop reuses these numbers for every column it fills. The header is copied
 * from the base, so a column number found there holds for the new sheet too. The last cancel check
 * comes before SaveAs, so a cancelled run writes no file.
 */
#include "workbook/GenerateWorkbook.h"

#include "cfg/CfgFile.h"
#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/ProgramText.h"
#include "platform/ProgressState.h"
#include "workbook/CellText.h"
#include "workbook/LookupMatching.h"
#include "workbook/SheetLayout.h"
#include "workbook/WorkbookStyles.h"

namespace {

// One row of the new sheet below the header: its key, its two texts and how to find its base row.
struct CNewRow {
    std::string szKey;        // GBK: section name, or control name
    std::string szChinese;    // GBK
    std::string szEnglish;    // GBK
    std::string szLookupKey;  // the cleaned joined text
    std::string szSection;    // for a row matched by key: its window's English section name
    bool bByKey = false;
};

// Pairs the two files purely by position, with the reference supplying the counts: section s and
// control i of one are taken to be the same item in the other. Files whose order differs would put
// unrelated texts into one row.
std::vector<CNewRow> ListNewRows(const CCfgFile& file, const CCfgFile& reference) {
    std::vector<CNewRow> rows;
    for (int s = 0; s < reference.GetSectionCount(); ++s) {
        CSection chinese, english;
        file.CopySection(s, chinese);
        reference.CopySection(s, english);
        rows.push_back({english.m_szSectionName,
                        chinese.m_szSectionName,
                        english.m_szSectionName,
                        CleanLookupText(chinese.m_szSectionName + english.m_szSectionName),
                        {},
                        false});
        for (int i = 0; i < english.m_iControlNum; ++i) {
            const CControl& control = english.SlotAt(i);
            CNewRow row{control.m_szCaption, chinese.GetControlValue(i), control.m_szValue, {}, {}, false};
            std::string szJoined = row.szChinese + row.szEnglish;
            szJoined.erase(0, szJoined.find_first_not_of(" \t\r\n\v\f"));  // all of it when all blank
            // Such a text does not identify one control, so the row is to be found by its control
            // name within its own section. An English text of "A", one byte long, takes this way
            // whatever the Chinese text is.
            if (IsAmbiguousValue(szJoined) || row.szEnglish.size() == 1) {
                row.bByKey = true;
                row.szSection = english.m_szSectionName;
            }
            // Filled for rows matched by key as well, since the lookup by text is their fallback
            // when the section cannot be searched.
            row.szLookupKey = CleanLookupText(szJoined);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

}  // namespace

CWorkbookOutcome GenerateWorkbook(const CGenerateRequest& request, CProgressState& progress) {
    CWorkbookOutcome outcome;
    auto cancelled = [&] { return progress.IsCancelRequested(); };

    CWorkbook base;
    if (CExcelResult opened = base.Open(request.szBasePath); !opened)
        return outcome.End(EWorkbookStatus::Failed,
                           GbkText("无法打开基础EXCEL文件:") + Utf8ToGbk(opened.szMessage));
    outcome.NoteWarnings(base, request.szBasePath);
    const CWorksheet* pBase = base.GetWorksheet(request.iSheetIndex);
    if (!pBase) return outcome.End(EWorkbookStatus::Stopped, GbkText("基础EXCEL文件中没有设置的默认工作表"));
    const CSheetLayout layout = ReadSheetLayout(*pBase);
    // All three columns are needed: the two text columns are written to below, and a number under
    // 1 is no valid column.
    if (layout.m_iChineseCol < 1 || layout.m_iEnglishCol < 1 || layout.m_iKeyCol < 1)
        return outcome.End(EWorkbookStatus::Stopped, GbkText("基础EXCEL文件中未找到key、中文或英文列"));
    const int iJapaneseCol = FindLanguageColumn(*pBase, GbkText("日语"));
    const std::vector<CBracketRow> sections = ReadBracketRows(*pBase, layout);
    progress.SetPercentage(5);
    if (cancelled()) return outcome.End(EWorkbookStatus::Cancelled);

    CWorkbook book;
    CWorksheet& sheet = *book.GetWorksheet(1);
    pBase->CopyTo(CRangeRef{1, 1, 1, layout.m_iColNum}, sheet, 1, 1);
    progress.SetPercentage(10);
    if (cancelled()) return outcome.End(EWorkbookStatus::Cancelled);

    const std::vector<CNewRow> rows = ListNewRows(*request.pFile, *request.pReference);
    const int iLastRow = 1 + static_cast<int>(rows.size());
    for (int r = 2; r <= iLastRow; ++r) {
        // Entry 0 belongs to row 2, below the header; the lookup loop uses the same shift as i +
        // 2.
        const CNewRow& row = rows[r - 2];
        sheet.SetValue(r, 1, GbkTextValue(row.szKey));
        sheet.SetValue(r, layout.m_iChineseCol, GbkTextValue(row.szChinese));
        sheet.SetValue(r, layout.m_iEnglishCol, GbkTextValue(row.szEnglish));
    }
    progress.SetPercentage(15);
    if (cancelled()) return outcome.End(EWorkbookStatus::Cancelled);

    // The base row of each new row: by its joined text, or by its key below its section's
    // header row. A lookup needs a block of at least two rows.
    const CLookupColumn joined = ReadJoinedColumn(*pBase, layout);
    const CLookupColumn keys = ReadKeyColumn(*pBase, layout, false);
    // Row 1 is the header, so a base needs 3 rows to offer a block of two. With fewer, both the
    // lookups and the column filling are skipped and the new sheet keeps just its keys and texts.
    const bool bCanLookUp = layout.m_iRowNum > 2;
    std::vector<int> lstBaseRows(rows.size(), 0);
    // Tells a row that was not looked up, whose cells are left alone, from one looked up without
    // success, which still gets whatever LookupResult gives for it.
    std::vector<bool> lstLookedUp(rows.size(), bCanLookUp);
    for (std::size_t i = 0; bCanLookUp && i < rows.size(); ++i) {
        const CNewRow& row = rows[i];
        lstLookedUp[i] = !row.szLookupKey.empty();
        // Done for every row first; a row matched by key overwrites the result below only if its
        // section can be searched.
        lstBaseRows[i] = joined.Find(row.szLookupKey);
        if (!row.bByKey) continue;
        const int iSectionRow = FindBracketRow(sections, row.szSection);
        if (iSectionRow == 0) {
            // The section is not in the base, so the row keeps its match by text and its sheet row
            // is noted for checking: entry 0 is noted as row 2.
            outcome.lstVerifyRows.push_back(static_cast<int>(i) + 2);
        } else if (iSectionRow < layout.m_iRowNum && !row.szKey.empty()) {
            // Starting at the section's row keeps a control name that also occurs in an earlier
            // section from matching there. A section on the last base row has nothing below it,
            // and an empty key names no control; both keep the match by text.
            lstBaseRows[i] = keys.Find(row.szKey, iSectionRow);
            lstLookedUp[i] = true;
        }
    }
    progress.SetPercentage(30);

    // Column c is read from and written to the same position. With 10 columns the progress goes
    // from 56 at column 4 to 95 at column 10.
    for (int c = 4; c <= layout.m_iColNum; ++c) {
        if (cancelled()) return outcome.End(EWorkbookStatus::Cancelled);
        progress.SetPercentage(30 + 65 * c / layout.m_iColNum);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (lstLookedUp[i])
                sheet.SetValue(static_cast<int>(i) + 2, c, LookupResult(*pBase, lstBaseRows[i], c));
    }
    progress.SetPercentage(95);
    if (cancelled()) return outcome.End(EWorkbookStatus::Cancelled);

    FormatStringCells(sheet, CRangeRef{2, 1, iLastRow, layout.m_iColNum}, request.iReleaseColour);
    // Section rows are recognised by the text read back from column 1 of the new sheet, so this
    // has to follow the writing of the keys.
    for (int r = 1; r <= iLastRow; ++r)
        if (IsSectionText(CellTextGbk(sheet, r, 1))) MarkSectionRow(sheet, r, layout.m_iColNum - 1);
    SetChineseFont(sheet, layout.m_iChineseCol, 2, iLastRow);
    // A base without this column gives no positive number, and the step is skipped.
    if (iJapaneseCol > 0) SetChineseFont(sheet, iJapaneseCol, 2, iLastRow);
    progress.SetPercentage(100);

    if (CExcelResult saved = book.SaveAs(request.szNewPath); !saved)
        return outcome.End(EWorkbookStatus::Failed,
                           GbkText("无法保存新的EXCEL文件:") + Utf8ToGbk(saved.szMessage));
    outcome.NoteWarnings(book, request.szNewPath);
    return outcome;
}
