#pragma once
// How a text file lays out its characters: one byte each (ASCII, Latin-1, UTF-8), or UTF-16 in
// either byte order, with or without a byte-order mark. Pages saved by Windows tools are often
// UTF-16; reading them byte by byte would see a zero between every two letters.
#include <cstddef>
#include <cstdint>

namespace orbvane {

enum class TextEncoding : int {
    Bytes = 0,
    Utf16Le = 1,
    Utf16Be = 2,
};

struct TextLayout {
    TextEncoding encoding = TextEncoding::Bytes;
    size_t start = 0;   // the first byte after a byte-order mark
};

// From the byte-order mark, else from where the zero bytes of the first kilobyte fall (ASCII
// text in UTF-16 has one in every pair, always on the same side).
TextLayout DetectTextLayout(const uint8_t* data, size_t size);

// The code unit at byte offset `at` (a byte, or two bytes in the layout's order).
inline uint32_t TextUnitAt(const uint8_t* data, size_t at, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16Le: return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8;
    case TextEncoding::Utf16Be: return uint32_t(data[at]) << 8 | uint32_t(data[at + 1]);
    case TextEncoding::Bytes: break;
    }
    return data[at];
}

inline size_t TextUnitSize(TextEncoding encoding) { return encoding == TextEncoding::Bytes ? 1 : 2; }

}  // namespace orbvane
