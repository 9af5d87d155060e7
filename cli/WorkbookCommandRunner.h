#pragma once
// Running a workbook command of the main window from the command line.

#include <initializer_list>

#include "cli/CliCommand.h"

class CCliFrontEnd;
class CMainWindow;

// Runs the command with the answers already set on frontEnd: the positional words answer the
// file questions named in lstPositionals, in order, and --save answers the question before a
// changed workbook is written (no without it). Prints the rows; gives the exit status.
int RunWorkbookWindowCommand(const CCliContext& context, const CCliArgs& args, CCliFrontEnd& frontEnd,
                             void (CMainWindow::*command)(),
                             std::initializer_list<const char*> lstPositionals);
