#pragma once
// Formulas of BIFF5/BIFF7 files (Excel 5 and 95) rewritten in the BIFF8 token form, so that one
// decompiler reads both. The two forms differ in references (a 1-byte column with the relative
// flags in the row word), 3-D references (sheet numbers instead of EXTERNSHEET entries), names
// and string constants (8-bit in the workbook's code page). Internal to the engine.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The BIFF8 tokens of a BIFF5 token array (rgce); nullopt when it holds a token that is not
// converted (external references, constant arrays, reference subexpressions). 3-D references
// ask fnExternSheet for the EXTERNSHEET entry standing for sheets iFirst..iLast (0-based).
std::optional<std::string> ConvertBiff5Formula(
    std::string_view szTokens, int iCodePage, const std::function<int(int iFirst, int iLast)>& fnExternSheet);
