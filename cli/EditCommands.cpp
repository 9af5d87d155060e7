// tolvaquist export-keys / export-values / import-values / add-control / delete-control /
// reverse / tree: the main window's editing tools run through the command line's front end,
// their dialog answers given as options.

#include <ostream>

#include "app/MainWindow.h"
#include "cli/CliCommand.h"
#include "cli/CliFrontEnd.h"
#include "cli/WindowCommandRunner.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "platform/ProgramText.h"
#include "tools/KeyValueRows.h"
#include "tools/StructureTree.h"

namespace {

// Runs the tool on FILE, dropped on the window (a language file's reference from --reference),
// once it loaded, and prints the rows it added, if any.
template <typename Tool>
int RunToolOnLoadedFile(const CCliContext& context, const CCliArgs& args, CCliFrontEnd& frontEnd, Tool tool) {
    CWindowCommandRun run;
    run.bNeedsLoadedFile = true;
    run.bPrintsEmptyRows = false;
    run.command = [&tool](CMainWindow& window) {
        tool(window);
        return true;
    };
    return RunWindowCommandAndPrintRows(context, args, frontEnd, run);
}

// --english or --chinese answers the question which captions to take; false (after saying so)
// when neither or both are given.
bool AnswerCaptionLanguage(const CCliContext& context, const CCliArgs& args, const char* szQuestionUtf8,
                           CCliFrontEnd& frontEnd) {
    if (args.Flag("--english") == args.Flag("--chinese")) {
        context.Fail("give --english or --chinese");
        return false;
    }
    frontEnd.SetQuestionAnswer(GbkText(szQuestionUtf8),
                               args.Flag("--english") ? EMessageAnswer::Yes : EMessageAnswer::No);
    return true;
}

void AnswerFile(const CCliArgs& args, const char* szOption, CCliFrontEnd& frontEnd) {
    if (auto path = args.Value(szOption)) frontEnd.SetFileAnswer(szOption, {*path});
}

void AnswerTexts(const CCliArgs& args, std::initializer_list<const char*> lstOptions,
                 CCliFrontEnd& frontEnd) {
    for (const char* szOption : lstOptions)
        if (auto text = args.Value(szOption)) frontEnd.SetTextAnswer(szOption, *text);
}

}  // namespace

int RunExportKeysCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--out", true}, {"--reference", true}})) return kExitFailed;
    CCliFrontEnd frontEnd(context.err);
    AnswerFile(args, "--out", frontEnd);
    return RunToolOnLoadedFile(context, args, frontEnd, [](CMainWindow& window) { window.OnExportKeys(); });
}

int RunExportValuesCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(
            args, {{"--out", true}, {"--english", false}, {"--chinese", false}, {"--reference", true}}))
        return kExitFailed;
    CCliFrontEnd frontEnd(context.err);
    if (!AnswerCaptionLanguage(context, args, kAskExportEnglish, frontEnd)) return kExitFailed;
    AnswerFile(args, "--out", frontEnd);
    return RunToolOnLoadedFile(context, args, frontEnd, [](CMainWindow& window) { window.OnExportValues(); });
}

int RunImportValuesCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--from", true}, {"--english", false}, {"--chinese", false}}))
        return kExitFailed;
    CCliFrontEnd frontEnd(context.err);
    if (!AnswerCaptionLanguage(context, args, kAskImportEnglish, frontEnd)) return kExitFailed;
    AnswerFile(args, "--from", frontEnd);
    return RunToolOnLoadedFile(context, args, frontEnd, [](CMainWindow& window) { window.OnImportValues(); });
}

int RunAddControlCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--window", true},
                                  {"--after", true},
                                  {"--name", true},
                                  {"--type", true},
                                  {"--english", true},
                                  {"--chinese", true},
                                  {"--x", true},
                                  {"--y", true},
                                  {"--w", true},
                                  {"--h", true}}))
        return kExitFailed;
    CCliFrontEnd frontEnd(context.err);
    AnswerTexts(
        args,
        {"--window", "--after", "--name", "--type", "--english", "--chinese", "--x", "--y", "--w", "--h"},
        frontEnd);
    return RunToolOnLoadedFile(context, args, frontEnd, [](CMainWindow& window) { window.OnAddControl(); });
}

int RunDeleteControlCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--window", true}, {"--control", true}})) return kExitFailed;
    CCliFrontEnd frontEnd(context.err);
    AnswerTexts(args, {"--window", "--control"}, frontEnd);
    return RunToolOnLoadedFile(context, args, frontEnd,
                               [](CMainWindow& window) { window.OnDeleteControl(); });
}

int RunReverseCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--out", true}})) return kExitFailed;
    if (args.Positionals().size() != 1) return context.Fail("give exactly one input file");
    CCliFrontEnd frontEnd(context.err);
    frontEnd.SetFileAnswer("FILE", {args.Positionals().front()});
    AnswerFile(args, "--out", frontEnd);
    {
        CMainWindow window(frontEnd, context.settings);
        window.OnReverse();
    }
    return frontEnd.ExitStatus();
}

int RunTreeCommand(const CCliContext& context) {
    CCliArgs args;
    if (!context.ParseArgs(args, {{"--reference", true}, {"--code-page", true}})) return kExitFailed;
    int iCodePage = 0;
    if (!ParseCodePageOption(args.Value("--code-page"), 0, iCodePage))
        return context.Fail("unknown code page (--code-page)");
    CCliFrontEnd frontEnd(context.err);
    const int iExit =
        RunToolOnLoadedFile(context, args, frontEnd, [](CMainWindow& window) { window.OnShowTree(); });
    // Without --code-page the file's texts are read as the desktop program shows them.
    if (!frontEnd.m_lstTrees.empty())
        context.out << FormatTreeLabels(frontEnd.m_lstTrees.back(),
                                        iCodePage ? iCodePage : frontEnd.m_iTreeCodePage);
    return iExit;
}
