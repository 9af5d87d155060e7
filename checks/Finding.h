#pragma once
// Building one finding of a check: its fields and its GBK detail text.

#include <string>

#include "checks/CheckResult.h"

class CCheckContext;

// A detail text: the format, written in UTF-8, is taken in its GBK form (GbkText) and filled
// printf-style. "%" never occurs as a GBK trail byte, so filling the GBK form is safe. %s
// arguments must already be GBK (window names, control names and values are).
std::string FormatDetail(const char* szUtf8Format, ...) __attribute__((format(printf, 1, 2)));

// A finding of the file under check: its file name is filled in from the context.
CCheckResult MakeFinding(const CCheckContext& context, int iCode, int iCheckItem, int iLine,
                         const std::string& szWindow, std::string szDetail, int bWarning = 0);
