#pragma once
// Running a command of the main window on a configuration file from the command line.

#include <functional>
#include <string>

#include "cli/CliCommand.h"

class CCliFrontEnd;
class CMainWindow;

// What differs between the commands that run through the main window and print its rows.
struct CWindowCommandRun {
    // FILE, exactly one and existing, is dropped on the window before the command.
    bool bDropsFile = true;
    // The command runs only on a FILE that loaded; otherwise nothing is printed and the status is 2.
    bool bNeedsLoadedFile = false;
    // With no rows the format's empty output (the table's header, "[]") is still printed.
    bool bPrintsEmptyRows = true;
    // Answers that depend on FILE, set once it is known to exist.
    std::function<void(const std::string& szPath)> answerForFile;
    // Runs the command on the window; false when it could not run (status 2).
    std::function<bool(CMainWindow& window)> command;
};

// Runs the command with the answers already set on frontEnd (--reference answered here when
// given), prints the rows it added and gives the exit status they call for.
int RunWindowCommandAndPrintRows(const CCliContext& context, const CCliArgs& args, CCliFrontEnd& frontEnd,
                                 const CWindowCommandRun& run);
