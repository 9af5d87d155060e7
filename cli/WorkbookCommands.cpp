// tolvaquist excel-generate / excel-update: the translation-workbook commands of the main window
// run through the command line's front end, their dialog answers given as options.

#include <ostream>

#include "app/MainWindow.h"
#include "cli/CliCommand.h"
#include "cli/CliFrontEnd.h"
#include "cli/RowPrinter.h"

namespace {

// Runs a command of the main window with the file questions answered by the options of those
// names and the choice questions by the others, and prints its rows.
int RunWorkbookCommand(const CCliContext& context, const CCliArgs& args, std::initializer_list<const char*> lstFileOptions,
                       std::initializer_list<const char*> lstTextOptions, void (CMainWindow::*command)()) {
    ERowFormat format;
    if (!ParseRowFormat(context.invocation.szFormat, format)) return context.Fail("--format must be table, json or tsv");
    if (!args.Positionals().empty()) return context.Fail("unexpected argument: " + args.Positionals().front());
    CCliFrontEnd frontEnd(context.err);
    for (const char* szOption : lstFileOptions)
        if (auto value = args.Value(szOption)) frontEnd.SetFileAnswer(szOption, {*value});
    for (const char* szOption : lstTextOptions)
        if (auto value = args.Value(szOption)) frontEnd.SetTextAnswer(szOption, *value);
    {
        CMainWindow window(frontEnd, context.settings);
        (window.*command)();
    }
    PrintRows(frontEnd.m_lstRows, frontEnd.m_bFileColumn, format, context.out);
    return frontEnd.ExitStatus();
}

}  // namespace

int RunExcelGenerateCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--cfg", true}, {"--base", true}, {"--out", true}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {"--cfg", "--base", "--out"}, {}, &CMainWindow::OnExcelGenerate);
}

int RunExcelUpdateCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--target", true}, {"--source", true}, {"--language", true}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {"--target", "--source"}, {"--language"}, &CMainWindow::OnExcelUpdate);
}
