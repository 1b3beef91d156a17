#pragma once
// The "Go to" dialog's reading of its text and the targets it leads to.
#include <QByteArray>

#include <cstdint>

namespace orbvane {

enum class GoToFormat { Hex0x = 0, HexSuffix = 1, Decimal = -1 };
enum class GoToType { Absolute = 0, Relative = 1 };  // Absolute is "Line" in the text view
enum class GoToOrigin { Begin = 0, Current = 1, End = 2 };

// "0x..." is Hex0x, "...h" HexSuffix, anything else Decimal.
GoToFormat GoToFormatOf(const QByteArray& text);

// The text as a signed integer, base 16 for the hexadecimal formats (a leading "0x" is
// accepted) and base 10 otherwise. Leading white space and a sign are accepted and reading
// stops at the first character that is not a digit. An unreadable text gives 0; a number
// beyond +-2^62 gives +-2^62 (offsets of files past 4 GiB need more than 32 bits).
int64_t ReadGoToNumber(const QByteArray& text, GoToFormat format);

// Hex view: the byte to select, or the caret at the end when selectsByte is false.
struct HexGoToTarget {
    int64_t offset = 0;
    bool selectsByte = false;
};
HexGoToTarget HexGoTo(GoToType type, GoToOrigin origin, int64_t n, int64_t activeEnd, int64_t length);

// Text view: a line number (the first line is 1) or a position, which the text
// component then limits to the document (whose positions fit 32 bits).
struct TextGoToTarget {
    bool isLine = false;
    int32_t value = 0;
};
TextGoToTarget TextGoTo(GoToType type, GoToOrigin origin, int64_t n, int64_t currentPosition, int64_t length);

}  // namespace orbvane
