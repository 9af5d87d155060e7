#include "cli/WindowCommandRunner.h"

#include "app/MainWindow.h"
#include "cli/CliFrontEnd.h"
#include "cli/RowPrinter.h"
#include "platform/Path.h"

int RunWindowCommandAndPrintRows(const CCliContext& context, const CCliArgs& args, CCliFrontEnd& frontEnd,
                                 const CWindowCommandRun& run) {
    ERowFormat format;
    if (!ParseRowFormat(context.invocation.szFormat, format))
        return context.Fail("--format must be table, json or tsv");
    std::string szPath;
    if (run.bDropsFile) {
        if (args.Positionals().size() != 1) return context.Fail("give exactly one configuration file");
        szPath = args.Positionals().front();
        if (!FileExists(szPath)) return context.Fail("no such file: " + szPath);
        if (run.answerForFile) run.answerForFile(szPath);
    }
    if (auto reference = args.Value("--reference")) frontEnd.SetFileAnswer("--reference", {*reference});
    bool bLoaded = true, bRan = true;
    {
        CMainWindow window(frontEnd, context.settings);
        if (run.bDropsFile) window.OnDropFiles({szPath});
        if (run.bNeedsLoadedFile) {
            const CCheckContext* pContext = window.GetContext();
            bLoaded = pContext && pContext->IsOk();
        }
        if (bLoaded) bRan = run.command(window);
    }
    if (!bLoaded) {
        if (!frontEnd.CouldNotRun()) context.Fail(szPath + " could not be loaded");
        return kExitFailed;
    }
    if (run.bPrintsEmptyRows || !frontEnd.m_lstRows.empty())
        PrintRows(frontEnd.m_lstRows, frontEnd.m_bFileColumn, format, context.out);
    return bRan ? frontEnd.ExitStatus() : kExitFailed;
}
