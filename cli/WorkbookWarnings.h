#pragma once
// Says on the error stream what a workbook's reading or saving warned of.

#include "cli/CliCommand.h"

class CWorkbook;

// One "tolvaquist COMMAND: warning: ..." line per warning; kExitFindings when part of the
// file was damaged and skipped, else kExitClean (content the saved format could not hold is
// said, the conversion itself succeeded).
int ReportWorkbookWarnings(const CCliContext& context, const CWorkbook& book);
