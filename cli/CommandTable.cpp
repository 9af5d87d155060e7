#include "cli/CliCommand.h"

int RunInfoCommand(const CCliContext& context);
int RunCheckCommand(const CCliContext& context);
int RunSingleCheckCommand(const CCliContext& context);

namespace {

const CCliCommand kCommands[] = {
    {"info", "FILE [--caption-mode 0|1] [--code-page N] [--format text|json]",
     "load a configuration file and print its windows, controls and pictures", RunInfoCommand},
    {"check", "FILE... [--items format,miss,maxinfo,type,num,samk|all] [--reference MAIN] [--format table|json|tsv]",
     "check one file, or several as a batch (a language file needs --reference)", RunCheckCommand},
    {"check-format", "FILE [--reference MAIN]", "check the %-format specifiers against the reference",
     RunSingleCheckCommand},
    {"check-controls", "FILE [--reference MAIN]", "check the control counts", RunSingleCheckCommand},
    {"check-pictures", "FILE", "check the picture counts (main files)", RunSingleCheckCommand},
    {"check-windows", "FILE [--reference MAIN]", "check the window count", RunSingleCheckCommand},
    {"check-limits", "FILE", "check the device's limits (main files)", RunSingleCheckCommand},
    {"check-missing", "FILE [--reference MAIN]", "check for missing translations", RunSingleCheckCommand},
    {"check-same", "FILE", "check for duplicate control names in a window (main files)", RunSingleCheckCommand},
    {"check-type", "FILE", "check control types against their position lines (main files)", RunSingleCheckCommand},
};

}  // namespace

std::span<const CCliCommand> CliCommands() { return kCommands; }

const CCliCommand* FindCliCommand(std::string_view szName) {
    for (const CCliCommand& command : kCommands)
        if (command.szName == szName) return &command;
    return nullptr;
}
