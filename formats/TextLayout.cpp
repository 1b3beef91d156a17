#include "formats/TextLayout.h"

#include <algorithm>

namespace orbvane {

TextLayout DetectTextLayout(const uint8_t* data, size_t size)
{
    if (!data || size < 2)
        return {};
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return {TextEncoding::Bytes, 3};
    if (data[0] == 0xFF && data[1] == 0xFE)
        return {TextEncoding::Utf16Le, 2};
    if (data[0] == 0xFE && data[1] == 0xFF)
        return {TextEncoding::Utf16Be, 2};
    const size_t pairs = std::min<size_t>(size / 2, 512);
    if (pairs < 2)
        return {};
    size_t zeroHigh = 0;   // "A\0": the little-endian form of an ASCII character
    size_t zeroLow = 0;    // "\0A": the big-endian form
    for (size_t i = 0; i < pairs; ++i) {
        const uint8_t a = data[2 * i], b = data[2 * i + 1];
        zeroHigh += a != 0 && b == 0;
        zeroLow += a == 0 && b != 0;
    }
    // Three pairs in four: room for a few characters beyond Latin-1 and for line breaks.
    if (zeroHigh * 4 >= pairs * 3)
        return {TextEncoding::Utf16Le, 0};
    if (zeroLow * 4 >= pairs * 3)
        return {TextEncoding::Utf16Be, 0};
    return {};
}

}  // namespace orbvane
