#include "document/find/GoToReading.h"

#include "document/HexDigits.h"

#include <cctype>
#include <cstdint>
#include <limits>

namespace orbvane {

namespace {

int32_t Saturate(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int64_t Relative(GoToOrigin origin, int32_t n, int32_t current, int32_t length)
{
    switch (origin) {
    case GoToOrigin::Current: return int64_t(current) + n;
    case GoToOrigin::End: return int64_t(length) - n;
    case GoToOrigin::Begin: break;
    }
    return n;
}

}  // namespace

GoToFormat GoToFormatOf(const QByteArray& text)
{
    if (text.startsWith("0x")) return GoToFormat::Hex0x;
    if (text.endsWith('h')) return GoToFormat::HexSuffix;
    return GoToFormat::Decimal;
}

int32_t ReadGoToNumber(const QByteArray& text, GoToFormat format)
{
    const int base = format == GoToFormat::Decimal ? 10 : 16;
    qsizetype i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    // Stop accumulating once beyond the 32-bit range; the result saturates anyway.
    const int64_t cap = int64_t(std::numeric_limits<int32_t>::max()) + 2;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = HexDigitValue(text[i]);
        if (d < 0 || d >= base) break;
        value = value * base + d;
        if (value > cap) value = cap;
    }
    return Saturate(negative ? -value : value);
}

HexGoToTarget HexGoTo(GoToType type, GoToOrigin origin, int32_t n, int32_t activeEnd, int32_t length)
{
    const int64_t target = type == GoToType::Absolute ? int64_t(n) : Relative(origin, n, activeEnd, length);
    if (target < length) return {target < 0 ? 0 : int32_t(target), true};
    return {length, false};
}

TextGoToTarget TextGoTo(GoToType type, GoToOrigin origin, int32_t n, int32_t currentPosition, int32_t length)
{
    if (type == GoToType::Absolute) return {true, n};
    return {false, Saturate(Relative(origin, n, currentPosition, length))};
}

}  // namespace orbvane
