#include "cli/CliCommand.h"

#include <ostream>

bool CCliContext::ParseArgs(CCliArgs& args, std::initializer_list<COptionSpec> specs) const {
    std::string szError;
    if (args.Parse(invocation.lstArgs, specs, szError)) return true;
    Fail(szError);
    if (const CCliCommand* command = FindCliCommand(invocation.szCommand))
        err << "usage: tolvaquist " << command->szName << " " << command->szUsage << "\n";
    return false;
}

int CCliContext::Fail(std::string_view szMessage) const {
    err << "tolvaquist " << invocation.szCommand << ": " << szMessage << "\n";
    return kExitFailed;
}
