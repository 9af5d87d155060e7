#include "cli/CliCommand.h"

int RunInfoCommand(const CCliContext& context);

namespace {

const CCliCommand kCommands[] = {
    {"info", "FILE [--caption-mode 0|1] [--code-page N] [--format text|json]",
     "load a configuration file and print its windows, controls and pictures", RunInfoCommand},
};

}  // namespace

std::span<const CCliCommand> CliCommands() { return kCommands; }

const CCliCommand* FindCliCommand(std::string_view szName) {
    for (const CCliCommand& command : kCommands)
        if (command.szName == szName) return &command;
    return nullptr;
}
