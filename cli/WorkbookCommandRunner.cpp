#include "cli/WorkbookCommandRunner.h"

#include "app/MainWindow.h"
#include "app/WorkbookQuestions.h"
#include "cli/CliFrontEnd.h"
#include "cli/RowPrinter.h"
#include "platform/ProgramText.h"

int RunWorkbookWindowCommand(const CCliContext& context, const CCliArgs& args, CCliFrontEnd& frontEnd,
                             void (CMainWindow::*command)(),
                             std::initializer_list<const char*> lstPositionals) {
    ERowFormat format;
    if (!ParseRowFormat(context.invocation.szFormat, format))
        return context.Fail("--format must be table, json or tsv");
    if (args.Positionals().size() != lstPositionals.size())
        return context.Fail("give " + std::to_string(lstPositionals.size()) +
                            " workbook(s) before the options");
    auto positional = args.Positionals().begin();
    for (const char* szName : lstPositionals) frontEnd.SetFileAnswer(szName, {*positional++});
    frontEnd.SetQuestionAnswer(GbkText(kAskSaveWorkbook),
                               args.Flag("--save") ? EMessageAnswer::Yes : EMessageAnswer::No);
    {
        CMainWindow window(frontEnd, context.settings);
        (window.*command)();
    }
    PrintRows(frontEnd.m_lstRows, frontEnd.m_bFileColumn, format, context.out);
    return frontEnd.ExitStatus();
}
