// tolvaquist excel-convert IN OUT: opens a workbook and saves it as OUT, in the format OUT's
// extension names.

#include "cli/CliCommand.h"
#include "cli/WorkbookWarnings.h"
#include "excel/Workbook.h"

int RunExcelConvertCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {})) return kExitFailed;
    if (args.Positionals().size() != 2)
        return context.Fail("give the workbook to read and the file to write");
    CWorkbook book;
    CExcelResult r = book.Open(args.Positionals()[0]);
    if (r) r = book.SaveAs(args.Positionals()[1]);
    if (!r) {
        ReportWorkbookWarnings(context, book);
        return context.Fail(r.szMessage);
    }
    return ReportWorkbookWarnings(context, book);
}
