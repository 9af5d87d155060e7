// tolvaquist excel-generate / excel-update: the translation-workbook commands of the main window
// run through the command line's front end, their dialog answers given as options.

#include <ostream>

#include "app/MainWindow.h"
#include "cli/CliCommand.h"
#include "cli/CliFrontEnd.h"
#include "cli/RowPrinter.h"
#include "app/WorkbookQuestions.h"
#include "platform/ProgramText.h"

namespace {

// Runs a command of the main window with the file questions answered by the options of those
// names and the choice questions by the others, and prints its rows.
// Positional words answer the file questions named in lstPositionals, in order; --save answers
// the question before a changed workbook is written.
int RunWorkbookCommand(const CCliContext& context, const CCliArgs& args, std::initializer_list<const char*> lstFileOptions,
                       std::initializer_list<const char*> lstTextOptions, void (CMainWindow::*command)(),
                       std::initializer_list<const char*> lstPositionals = {}) {
    ERowFormat format;
    if (!ParseRowFormat(context.invocation.szFormat, format)) return context.Fail("--format must be table, json or tsv");
    if (args.Positionals().size() != lstPositionals.size())
        return context.Fail("give " + std::to_string(lstPositionals.size()) + " workbook(s) before the options");
    CCliFrontEnd frontEnd(context.err);
    auto positional = args.Positionals().begin();
    for (const char* szName : lstPositionals) frontEnd.SetFileAnswer(szName, {*positional++});
    if (args.Flag("--save")) frontEnd.SetQuestionAnswer(GbkText(kAskSaveWorkbook), EMessageAnswer::Yes);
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

int RunExcelFilterCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--out", true}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {"--out"}, {}, &CMainWindow::OnExcelFilter, {"WB"});
}

int RunExcelMergeCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--out", true}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {"--out"}, {}, &CMainWindow::OnExcelMerge, {"A", "B"});
}

int RunExcelNormalizeCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--save", false}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {}, {}, &CMainWindow::OnExcelNormalize, {"WB"});
}

int RunExcelUpdateCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--target", true}, {"--source", true}, {"--language", true}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {"--target", "--source"}, {"--language"}, &CMainWindow::OnExcelUpdate);
}

int RunExcelCheckCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--language", true}, {"--save", false}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {}, {"--language"}, &CMainWindow::OnExcelCheck, {"WB"});
}

int RunExcelConflictsCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--language", true}, {"--save", false}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {}, {"--language"}, &CMainWindow::OnExcelConflicts, {"WB"});
}

int RunExcelMissingCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--language", true}, {"--save", false}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {}, {"--language"}, &CMainWindow::OnExcelMissing, {"WB"});
}
