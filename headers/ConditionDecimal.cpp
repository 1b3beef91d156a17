/*
 * Parses an optional sign and decimal digits after leading white space, then clamps the result to
 * the 32-bit signed range.
 */
#include "headers/ConditionDecimal.h"

#include <cstdint>

namespace orbvane {

uint32_t DecimalPrefixValue(const char* text, std::size_t length)
{
    std::size_t i = 0;
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude, stopping once it is past every 32-bit value.
    const int64_t limit = int64_t(INT32_MAX) + 1;
    int64_t magnitude = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Digits stop counting once the magnitude passes 2147483648, so it stays below 21474836490
        // and the 64-bit sum cannot overflow however long the number is.
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (text[i] - '0');
    }
    int64_t signedValue = negative ? -magnitude : magnitude;
    // Clamping after the sign keeps '-2147483648' exact, while '2147483648' becomes 2147483647.
    if (signedValue > INT32_MAX)
        signedValue = INT32_MAX;
    if (signedValue < INT32_MIN)
        signedValue = INT32_MIN;
    return static_cast<uint32_t>(static_cast<int32_t>(signedValue));
}

}  // namespace orbvane
