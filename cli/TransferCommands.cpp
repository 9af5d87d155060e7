// tolvaquist excel-export-keys / excel-import-keys / excel-import-values / excel-export-all: the
// key and value transfer commands of the main window run through the command line's front end;
// the workbook is the command's one file argument, the dialog answers are options.

#include <ostream>

#include "app/MainWindow.h"
#include "app/WorkbookQuestions.h"
#include "cfg/CfgFileKind.h"
#include "cli/CliCommand.h"
#include "cli/CliFrontEnd.h"
#include "cli/WorkbookCommandRunner.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"

namespace {

void AnswerFile(const CCliArgs& args, const char* szOption, CCliFrontEnd& frontEnd) {
    if (auto path = args.Value(szOption)) frontEnd.SetFileAnswer(szOption, {*path});
}

}  // namespace

int RunExcelExportKeysCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--out", true}})) return kExitFailed;
    CCliFrontEnd frontEnd(context.err);
    AnswerFile(args, "--out", frontEnd);
    return RunWorkbookWindowCommand(context, args, frontEnd, &CMainWindow::OnExcelExportKeys, {"WB"});
}

int RunExcelImportKeysCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--cfg", true}, {"--save", false}})) return kExitFailed;
    CCliFrontEnd frontEnd(context.err);
    AnswerFile(args, "--cfg", frontEnd);
    return RunWorkbookWindowCommand(context, args, frontEnd, &CMainWindow::OnExcelImportKeys, {"WB"});
}

int RunExcelImportValuesCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--cfg", true},
                                  {"--english", false},
                                  {"--chinese", false},
                                  {"--language", true},
                                  {"--save", false}}))
        return kExitFailed;
    const bool bEnglish = args.Flag("--english"), bChinese = args.Flag("--chinese");
    if (bEnglish && bChinese) return context.Fail("give --english or --chinese, not both");
    // Only a main file holds both captions; the question is asked for it alone.
    const std::optional<std::string> cfg = args.Value("--cfg");
    if (cfg && !bEnglish && !bChinese && IsMainConfigFile(*cfg))
        return context.Fail("give --english or --chinese for a main configuration file");
    CCliFrontEnd frontEnd(context.err);
    AnswerFile(args, "--cfg", frontEnd);
    if (auto language = args.Value("--language")) frontEnd.SetTextAnswer("--language", *language);
    frontEnd.SetQuestionAnswer(GbkText(kAskImportEnglishValues),
                               bEnglish ? EMessageAnswer::Yes : EMessageAnswer::No);
    return RunWorkbookWindowCommand(context, args, frontEnd, &CMainWindow::OnExcelImportValues, {"WB"});
}

int RunExcelExportAllCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--out", true}})) return kExitFailed;
    const std::optional<std::string> folder = args.Value("--out");
    if (folder && !FolderExists(*folder)) return context.Fail("no such folder: " + *folder);
    CCliFrontEnd frontEnd(context.err);
    if (folder) frontEnd.SetTextAnswer("--out", *folder);
    return RunWorkbookWindowCommand(context, args, frontEnd, &CMainWindow::OnExcelExportAll, {"WB"});
}
