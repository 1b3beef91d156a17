#include "hexview/HexLayout.h"

#include <algorithm>

namespace orbvane {

HexLayout::HexLayout(int w, int h, int offsetDigits)
    : W(w), H(h), OffsetDigits(offsetDigits), OffsetWidth((offsetDigits + 2) * w), HexWidth(32 * w + 90), HexHalf((32 * w + 90) / 2),
      CharWidth(16 * w + 42)
{
    LeftWidth = MarginWidth + OffsetWidth + SpacerWidth;
    TotalWidth = LeftWidth + HexWidth + CharWidth;
}

int OffsetDigitsFor(int64_t length)
{
    int digits = 8;
    while (digits < 16 && (length >> (4 * digits)) != 0)
        ++digits;
    return digits;
}

int HexLayout::AreaAt(int x) const
{
    if (x < 0) return AreaNone;
    if (x < MarginWidth) return AreaMargin;
    if (x < MarginWidth + OffsetWidth) return AreaOffsets;
    if (x < LeftWidth) return AreaSpacer;
    if (x < LeftWidth + HexWidth) return AreaHex;
    if (x < TotalWidth) return AreaChars;
    return AreaNone;
}

CaretHit HexLayout::HitTest(int x, int y, int64_t topRow) const
{
    CaretHit hit;
    hit.Area = AreaAt(x);
    hit.Row = topRow + std::max(0, y) / H;
    hit.Column = 0;
    if (hit.Area == AreaHex) {
        int rel = x - LeftWidth - 5;
        if (x > LeftWidth + HexHalf)
            rel -= 4;
        const int k = rel >= 0 ? rel / CellPitch() : -1;
        const int within = rel - k * CellPitch();
        // Digit boxes are W wide and inclusive of both edges; the rest of the pitch is a gap.
        if (k < 0 || k > 15 || within > 2 * W)
            hit.Area = AreaNone;
        else
            hit.Column = 2 * k + (within < W ? 0 : 1);
    } else if (hit.Area == AreaChars) {
        const int rel = x - (LeftWidth + HexWidth + 5);
        hit.Column = std::clamp(rel >= 0 ? rel / (W + 2) : 0, 0, 15);
    }
    return hit;
}

}  // namespace orbvane
