#pragma once
// The find dialog's reading of its search text (8-bit) into the bytes to search for.
//
// A text is a hexadecimal pattern when every character is a hexadecimal digit, a blank,
// 'x', 'X' or 'h', and it holds two or more blanks, or begins with "0x", or ends with 'h'.
// So "cafe" and "ca fe" are text; "ca fe ba", "0xcafe" and "cafeh" are bytes.
// A hexadecimal pattern is converted thus: when "0x" occurs in it its first two characters
// go; everything from the last 'h' on goes; what is left must be hexadecimal digits and
// white space, or the pattern is empty. Bytes are read in pairs: white space where a pair
// would begin is skipped, a pair takes the character after its high digit as the low
// nibble with white space counting as 0 ("0x4 5A" gives 40 5A), and a last lone digit is
// a byte of its own value ("0xABC" gives AB 0C).
#include "document/find/FindParameters.h"

#include <QByteArray>

namespace orbvane {

bool IsHexFindText(const QByteArray& text);
QByteArray HexFindTextToBytes(const QByteArray& text);

// The search text that stands for exactly these bytes: the bytes themselves when they are
// printable text in the locale's encoding (UTF-8) that would not read as a hexadecimal
// pattern, else their hexadecimal pattern ("4D 5A 90", or "0x4D5A" for one or two bytes).
QByteArray FindTextForBytes(const QByteArray& bytes);

// The parameters for one search: hexadecimal patterns always match case.
FindParameters MakeFindParameters(const QByteArray& searchText, bool matchCase, bool matchWord);

}  // namespace orbvane
