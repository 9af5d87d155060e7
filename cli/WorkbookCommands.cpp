// tolvaquist excel-generate / excel-update / excel-filter / excel-merge / excel-normalize /
// excel-export / excel-split: the
// translation-workbook commands of the main window run through the command line's front end.

#include <ostream>

#include "app/MainWindow.h"
#include "cli/CliCommand.h"
#include "cli/CliFrontEnd.h"
#include "cli/WorkbookCommandRunner.h"

namespace {

// Sets the options' answers: file questions by the options named in lstFileOptions, choices by
// those in lstTextOptions; then runs the command.
int RunWorkbookCommand(const CCliContext& context, const CCliArgs& args,
                       std::initializer_list<const char*> lstFileOptions,
                       std::initializer_list<const char*> lstTextOptions, void (CMainWindow::*command)(),
                       std::initializer_list<const char*> lstPositionals = {}) {
    CCliFrontEnd frontEnd(context.err);
    for (const char* szOption : lstFileOptions)
        if (auto value = args.Value(szOption)) frontEnd.SetFileAnswer(szOption, {*value});
    for (const char* szOption : lstTextOptions)
        if (auto value = args.Value(szOption)) frontEnd.SetTextAnswer(szOption, *value);
    return RunWorkbookWindowCommand(context, args, frontEnd, command, lstPositionals);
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
    if (!context.ParseArgs(args, {{"--target", true}, {"--source", true}, {"--language", true}}))
        return kExitFailed;
    return RunWorkbookCommand(context, args, {"--target", "--source"}, {"--language"},
                              &CMainWindow::OnExcelUpdate);
}

// --out names the folder of every language's file, or the file of one language.
int RunExcelExportCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--language", true}, {"--out", true}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {"--out"}, {"--language", "--out"}, &CMainWindow::OnExcelExport,
                              {"WB"});
}

int RunExcelSplitCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--language", true}, {"--out", true}})) return kExitFailed;
    return RunWorkbookCommand(context, args, {"--out"}, {"--language", "--out"}, &CMainWindow::OnExcelSplit,
                              {"WB"});
}

int RunExcelCompareCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--sheet1", true},
                                  {"--sheet2", true},
                                  {"--range1", true},
                                  {"--range2", true},
                                  {"--by", true},
                                  {"--color", true},
                                  {"--out", true},
                                  {"--open", false}}))
        return kExitFailed;
    return RunWorkbookCommand(context, args, {"--out"},
                              {"--sheet1", "--sheet2", "--range1", "--range2", "--by", "--color", "--open"},
                              &CMainWindow::OnExcelCompare, {"A", "B"});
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
