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

// Offsets and counts stay far below 2^62, so these sums cannot overflow.
int64_t Relative(GoToOrigin origin, int64_t n, int64_t current, int64_t length)
{
    switch (origin) {
    case GoToOrigin::Current: return current + n;
    case GoToOrigin::End: return length - n;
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

int64_t ReadGoToNumber(const QByteArray& text, GoToFormat format)
{
    const int base = format == GoToFormat::Decimal ? 10 : 16;
    qsizetype i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (base == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigitValue(text[i + 2]) >= 0)
        i += 2;
    // Saturates at 2^62: past any offset, and far from overflowing in the sums above.
    constexpr int64_t kCap = int64_t(1) << 62;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = HexDigitValue(text[i]);
        if (d < 0 || d >= base) break;
        value = value > (kCap - d) / base ? kCap : value * base + d;
    }
    return negative ? -value : value;
}

HexGoToTarget HexGoTo(GoToType type, GoToOrigin origin, int64_t n, int64_t activeEnd, int64_t length)
{
    const int64_t target = type == GoToType::Absolute ? n : Relative(origin, n, activeEnd, length);
    if (target < length) return {target < 0 ? 0 : target, true};
    return {length, false};
}

TextGoToTarget TextGoTo(GoToType type, GoToOrigin origin, int64_t n, int64_t currentPosition, int64_t length)
{
    if (type == GoToType::Absolute) return {true, Saturate(n)};
    return {false, Saturate(Relative(origin, n, currentPosition, length))};
}

}  // namespace orbvane
