/*
 * Trims text into an owned string and reads decimal numbers from a view, which needs no
 * terminating NUL.
 */
#include "cfg/CfgText.h"

#include <climits>

std::string TrimText(std::string_view text) {
    return std::string(TrimView(text));
}

int ReadNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsCfgSpace(text[i])) ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) bNegative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping at 2147483648 keeps the sum from overflowing and still lets "-2147483648"
        // negate to INT_MIN; without a minus sign it becomes INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (bNegative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
