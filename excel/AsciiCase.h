#pragma once
// The workbook engine compares names (part, sheet and stream names, format codes) by the byte
// forms of the platform's letter-case folding.

#include "platform/AsciiCase.h"
