#include "workbook/WorkbookOutcome.h"

#include "excel/Workbook.h"
#include "platform/CodePage.h"
#include "platform/Path.h"

#include <algorithm>

void CWorkbookOutcome::NoteWarnings(const CWorkbook& book, const std::string& szPath) {
    for (const CExcelWarning& warning : book.GetWarnings()) {
        std::string szWarning = Utf8ToGbk(FileNameOf(szPath) + ": " + warning.szMessage);
        if (std::find(lstWarnings.begin(), lstWarnings.end(), szWarning) == lstWarnings.end())
            lstWarnings.push_back(std::move(szWarning));
    }
}
