// tolvaquist vga-cvbs / picture-usage / merge / split: the main window's configuration tools run
// through the command line's front end, their dialog answers given as options.

#include "app/MainWindow.h"
#include "cli/CliCommand.h"
#include "cli/CliFrontEnd.h"
#include "cli/RowPrinter.h"
#include "platform/CodePage.h"
#include "platform/Path.h"

namespace {

// Chooses FILE as a drop on the window does, runs the tool and prints its rows; the exit status
// follows the rows.
int RunToolOnFile(const CCliContext& context, const CCliArgs& args, void (CMainWindow::*tool)(),
                  void (*answer)(const CCliArgs& args, const std::string& szPath, CCliFrontEnd& frontEnd)) {
    ERowFormat format;
    if (!ParseRowFormat(context.invocation.szFormat, format)) return context.Fail("--format must be table, json or tsv");
    if (args.Positionals().size() != 1) return context.Fail("give exactly one configuration file");
    const std::string szPath = args.Positionals().front();
    if (!FileExists(szPath)) return context.Fail("no such file: " + szPath);
    CCliFrontEnd frontEnd(context.err);
    answer(args, szPath, frontEnd);
    {
        CMainWindow window(frontEnd, context.settings);
        window.OnDropFiles({szPath});
        (window.*tool)();
    }
    PrintRows(frontEnd.m_lstRows, frontEnd.m_bFileColumn, format, context.out);
    return frontEnd.ExitStatus();
}

void AnswerPartner(const CCliArgs& args, const std::string&, CCliFrontEnd& frontEnd) {
    if (auto partner = args.Value("--partner")) frontEnd.SetFileAnswer("--partner", {*partner});
}

}  // namespace

int RunVgaCvbsCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--partner", true}})) return kExitFailed;
    return RunToolOnFile(context, args, &CMainWindow::OnVgaCvbsConsistency, AnswerPartner);
}

int RunPictureUsageCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--partner", true}, {"--resources", true}})) return kExitFailed;
    return RunToolOnFile(context, args, &CMainWindow::OnPictureUsage,
                         [](const CCliArgs& args, const std::string& szPath, CCliFrontEnd& frontEnd) {
                             AnswerPartner(args, szPath, frontEnd);
                             if (auto folder = args.Value("--resources")) frontEnd.SetTextAnswer("--resources", *folder);
                         });
}

int RunMergeCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--partner", true}})) return kExitFailed;
    return RunToolOnFile(context, args, &CMainWindow::OnMerge, AnswerPartner);
}

int RunSplitCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--out", true}, {"--force", false}, {"--cvbs-header", true}, {"--vga-header", true}}))
        return kExitFailed;
    return RunToolOnFile(context, args, &CMainWindow::OnSplit,
                         [](const CCliArgs& args, const std::string& szPath, CCliFrontEnd& frontEnd) {
                             // Without --out the two files go beside the merged file.
                             const std::string szFolder = FolderOf(szPath);
                             frontEnd.SetTextAnswer("--out", args.Value("--out").value_or(szFolder.empty() ? "." : szFolder));
                             if (args.Flag("--force")) frontEnd.SetTextAnswer("--force", "yes");
                             for (const char* szOption : {"--cvbs-header", "--vga-header"})
                                 if (auto source = args.Value(szOption)) frontEnd.SetFileAnswer(szOption, {*source});
                         });
}
