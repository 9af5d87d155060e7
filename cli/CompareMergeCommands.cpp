// tolvaquist vga-cvbs / picture-usage / merge / split: the main window's configuration tools run
// through the command line's front end, their dialog answers given as options.

#include "app/MainWindow.h"
#include "cli/CliCommand.h"
#include "cli/CliFrontEnd.h"
#include "cli/WindowCommandRunner.h"
#include "platform/CodePage.h"
#include "platform/Path.h"

namespace {

// Runs the tool on FILE, dropped on the window, and prints its rows (the table's header even
// without any); answer sets the answers that need FILE.
int RunToolAndPrintRows(const CCliContext& context, const CCliArgs& args, void (CMainWindow::*tool)(),
                        void (*answer)(const CCliArgs& args, const std::string& szPath,
                                       CCliFrontEnd& frontEnd)) {
    CCliFrontEnd frontEnd(context.err);
    CWindowCommandRun run;
    run.answerForFile = [&](const std::string& szPath) { answer(args, szPath, frontEnd); };
    run.command = [tool](CMainWindow& window) {
        (window.*tool)();
        return true;
    };
    return RunWindowCommandAndPrintRows(context, args, frontEnd, run);
}

void AnswerPartner(const CCliArgs& args, const std::string&, CCliFrontEnd& frontEnd) {
    if (auto partner = args.Value("--partner")) frontEnd.SetFileAnswer("--partner", {*partner});
}

}  // namespace

int RunVgaCvbsCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--partner", true}})) return kExitFailed;
    return RunToolAndPrintRows(context, args, &CMainWindow::OnVgaCvbsConsistency, AnswerPartner);
}

int RunPictureUsageCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--partner", true}, {"--resources", true}})) return kExitFailed;
    return RunToolAndPrintRows(context, args, &CMainWindow::OnPictureUsage,
                               [](const CCliArgs& args, const std::string& szPath, CCliFrontEnd& frontEnd) {
                                   AnswerPartner(args, szPath, frontEnd);
                                   if (auto folder = args.Value("--resources"))
                                       frontEnd.SetTextAnswer("--resources", *folder);
                               });
}

int RunMergeCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--partner", true}})) return kExitFailed;
    return RunToolAndPrintRows(context, args, &CMainWindow::OnMerge, AnswerPartner);
}

int RunSplitCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(
            args, {{"--out", true}, {"--force", false}, {"--cvbs-header", true}, {"--vga-header", true}}))
        return kExitFailed;
    return RunToolAndPrintRows(
        context, args, &CMainWindow::OnSplit,
        [](const CCliArgs& args, const std::string& szPath, CCliFrontEnd& frontEnd) {
            // Without --out the two files go beside the merged file.
            const std::string szFolder = FolderOf(szPath);
            frontEnd.SetTextAnswer("--out", args.Value("--out").value_or(szFolder.empty() ? "." : szFolder));
            if (args.Flag("--force")) frontEnd.SetTextAnswer("--force", "yes");
            for (const char* szOption : {"--cvbs-header", "--vga-header"})
                if (auto source = args.Value(szOption)) frontEnd.SetFileAnswer(szOption, {*source});
        });
}
