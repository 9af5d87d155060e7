#include "cli/WorkbookWarnings.h"

#include "cli/CliArgs.h"
#include "excel/Workbook.h"

#include <ostream>

int ReportWorkbookWarnings(const CCliContext& context, const CWorkbook& book) {
    for (const CExcelWarning& warning : book.GetWarnings())
        context.err << "tolvaquist " << context.invocation.szCommand << ": warning: " << warning.szMessage
                    << '\n';
    return book.HasWarning(EExcelWarning::Damaged) ? kExitFindings : kExitClean;
}
