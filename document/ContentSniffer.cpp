/*
 * Classifies a buffer's head as text or hex by counting zero and text bytes; ViewModeName gives
 * each mode's lowercase name.
 */
#include "document/ContentSniffer.h"

#include <algorithm>

namespace orbvane {

ViewMode SniffViewMode(const uint8_t* data, int64_t length)
{
    if (length <= 0)
        return ViewMode::Text;
    const int64_t n = std::min<int64_t>(length, 2048);
    int64_t zeros = 0, texts = 0;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t b = data[i];
        if (b == 0x00)
            ++zeros;
        else if ((b >= 0x20 && b <= 0x7C) || b == 0x09 || b == 0x0A || b == 0x0D)
            ++texts;
    }
    // Integer percentages: 100 bytes with 10 zeros and 80 text bytes give 10 < 11 and a share of
    // 80, so Text; 11 zeros would force 0 and Hex.
    const int64_t textShare = (zeros * 100 / n < 11) ? texts * 100 / n : 0;
    return textShare >= 75 ? ViewMode::Text : ViewMode::Hex;
}

const char* ViewModeName(ViewMode mode)
{
    switch (mode) {
    case ViewMode::Hex: return "hex";
    case ViewMode::Text: return "text";
    default: return "none";
    }
}

}  // namespace orbvane
