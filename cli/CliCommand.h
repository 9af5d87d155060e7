#pragma once
// The commands of the command line, one row each in one table.

#include <iosfwd>
#include <span>
#include <string_view>

#include "app/SettingsStore.h"
#include "cli/CliArgs.h"

struct CCliContext {
    const CCliInvocation& invocation;
    const CSettingsStore& settings;
    std::ostream& out;
    std::ostream& err;

    // Parses the command's own words; on error prints it with the usage and gives false.
    bool ParseArgs(CCliArgs& args, std::initializer_list<COptionSpec> specs) const;
    // Prints "tolvaquist COMMAND: message" to the error stream and gives kExitFailed.
    int Fail(std::string_view szMessage) const;
};

using CliCommandFn = int (*)(const CCliContext& context);

struct CCliCommand {
    std::string_view szName;
    std::string_view szUsage;  // after the command's name
    std::string_view szSummary;
    CliCommandFn run;
};

std::span<const CCliCommand> CliCommands();
const CCliCommand* FindCliCommand(std::string_view szName);
