/*
 * Reads the find dialog's search text into FindParameters. FindTextForBytes goes the other way,
 * choosing a text that MakeFindParameters reads back as exactly the given bytes.
 */
#include "document/find/FindTextPattern.h"

#include "document/HexDigits.h"

#include <QString>

#include <cctype>

namespace orbvane {

static bool IsWhiteSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsHexFindText(const QByteArray& text)
{
    if (text.isEmpty()) return false;
    for (char c : text) {
        // 'x' is accepted in either case, 'h' only in lower case.
        if (HexDigitValue(c) < 0 && c != ' ' && c != 'x' && c != 'X' && c != 'h') return false;
    }
    return text.count(' ') >= 2 || text.startsWith("0x") || text.endsWith('h');
}

QByteArray HexFindTextToBytes(const QByteArray& text)
{
    QByteArray digits = text;
    if (digits.contains("0x")) digits.remove(0, 2);
    const qsizetype lastH = digits.lastIndexOf('h');
    if (lastH >= 0) digits.truncate(lastH);
    for (char c : digits) {
        // Any other character left here, such as an 'x' or 'h' in the middle, makes the whole
        // result empty.
        if (HexDigitValue(c) < 0 && !IsWhiteSpace(c)) return {};
    }
    QByteArray bytes;
    qsizetype i = 0;
    while (i < digits.size()) {
        if (IsWhiteSpace(digits[i])) {
            ++i;
            continue;
        }
        const int high = HexDigitValue(digits[i]);
        if (i + 1 >= digits.size()) {
            bytes.append(char(high));
            break;
        }
        const int low = IsWhiteSpace(digits[i + 1]) ? 0 : HexDigitValue(digits[i + 1]);
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    return bytes;
}

QByteArray FindTextForBytes(const QByteArray& bytes)
{
    // Empty input is treated as unprintable; it becomes "0x", which reads back as a hexadecimal
    // pattern of no bytes.
    bool printable = !bytes.isEmpty();
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // Tab is the only control character allowed in the plain-text form; DEL is not.
        if ((u < 0x20 && u != '\t') || u == 0x7F)
            printable = false;
    }
    // Text the dialog holds as a string must come back byte for byte.
    if (printable && QString::fromLocal8Bit(bytes).toLocal8Bit() == bytes && !IsHexFindText(bytes))
        return bytes;
    // Three or more bytes give two or more blanks, as "4D 5A 90" does, which IsHexFindText
    // accepts.
    const QByteArray hex = bytes.toHex(' ').toUpper();
    // Two bytes or fewer have fewer than two blanks between them: the "0x" form says "bytes".
    return bytes.size() > 2 ? hex : QByteArray("0x") + bytes.toHex().toUpper();
}

FindParameters MakeFindParameters(const QByteArray& searchText, bool matchCase, bool matchWord)
{
    FindParameters p;
    p.MatchCase = matchCase;
    p.MatchWord = matchWord;
    if (IsHexFindText(searchText)) {
        p.Pattern = HexFindTextToBytes(searchText);
        // Overrides the caller's matchCase, since the pattern bytes must compare exactly.
        p.MatchCase = true;
    } else {
        p.Pattern = searchText;
    }
    return p;
}

}  // namespace orbvane
