// tolvaquist: the command line of the configuration and translation tool.

#include <iostream>
#include <string>
#include <vector>

#include "app/SettingsStore.h"
#include "cli/CliCommand.h"
#include "platform/ProcessMemory.h"

namespace {

void PrintHelp(std::ostream& out) {
    out << "Tolvaquist " TOLVAQUIST_VERSION
           " - checks and edits the GUI configuration files of an embedded device\n"
           "and works on their translation workbooks.\n\n"
           "usage: tolvaquist [--settings FILE] [--format FORMAT] COMMAND [options] FILE...\n\n"
           "commands:\n";
    for (const CCliCommand& command : CliCommands()) {
        out << "  " << command.szName << " " << command.szUsage << "\n      " << command.szSummary << "\n";
    }
    out << "\nglobal options (before or after the command):\n"
           "  --settings FILE   settings file to use (default: $TOLVAQUIST_SETTINGS, else\n"
           "                    ~/.config/tolvaquist/SysCfg.ini)\n"
           "  --format FORMAT   output format of the command\n"
           "  --help, --version\n\n"
           "exit status: 0 no error or warning, 1 errors or warnings found, 2 the command could not run\n";
}

}  // namespace

int main(int argc, char** argv) {
    RestartWithLargeMemoryPages(argv);
    std::vector<std::string> words(argv + 1, argv + argc);
    CCliInvocation invocation;
    std::string szError;
    if (!ParseInvocation(words, invocation, szError)) {
        std::cerr << "tolvaquist: " << szError << "\n";
        return kExitFailed;
    }
    if (invocation.bVersion) {
        std::cout << "tolvaquist " TOLVAQUIST_VERSION "\n";
        return kExitClean;
    }
    if (invocation.szCommand.empty()) {
        PrintHelp(invocation.bHelp ? std::cout : std::cerr);
        return invocation.bHelp ? kExitClean : kExitFailed;
    }
    const CCliCommand* command = FindCliCommand(invocation.szCommand);
    if (!command) {
        std::cerr << "tolvaquist: unknown command '" << invocation.szCommand << "' (see tolvaquist --help)\n";
        return kExitFailed;
    }
    if (invocation.bHelp) {
        std::cout << "usage: tolvaquist " << command->szName << " " << command->szUsage << "\n  "
                  << command->szSummary << "\n";
        return kExitClean;
    }
    CSettingsStore settings(CSettingsStore::ResolvePath(invocation.szSettingsPath));
    CCliContext context{invocation, settings, std::cout, std::cerr};
    return command->run(context);
}
