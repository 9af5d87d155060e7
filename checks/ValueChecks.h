#pragma once
// The values of the file under check against its reference, control by control:
// %-format signatures (item 5) and missing translations (item 9). 0 passed, -1 failed.

#include <string>
#include <string_view>

class CCheckContext;

// Every "%" with the character after it, in order: "共%d个文件%s" gives "%d%s".
std::string FormatSignature(std::string_view text);

int CheckStringFormat(CCheckContext& context);
int CheckMissingTranslation(CCheckContext& context);
