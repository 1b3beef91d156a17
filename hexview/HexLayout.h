#pragma once
// Pixel geometry of the hex control, derived from the width W and height H of a "0" glyph.
// Every x is measured from the left edge of the content (before horizontal scrolling).
#include <cstdint>

namespace orbvane {

enum HexArea { AreaNone = 0, AreaMargin = 1, AreaOffsets = 2, AreaSpacer = 3, AreaHex = 4, AreaChars = 5 };

// Where a point or the caret lies: the row, the nibble (hex column, 0..31) or byte
// (character column, 0..15), and the area.
struct CaretHit {
    int64_t Row = 0;
    int32_t Column = 0;
    int32_t Area = AreaHex;

    int64_t Offset() const { return Row * 16 + (Area == AreaHex ? Column / 2 : Column); }
    bool InData() const { return Area == AreaHex || Area == AreaChars; }
};

struct HexLayout {
    // offsetDigits: 8, or as many as the largest offset needs past 4 GiB.
    explicit HexLayout(int w = 8, int h = 16, int offsetDigits = 8);

    int W, H;
    int OffsetDigits;
    int MarginWidth = 19;
    int OffsetWidth;
    int SpacerWidth = 14;
    int HexWidth;
    int HexHalf;
    int CharWidth;
    int LeftWidth;
    int TotalWidth;

    int CellPitch() const { return 2 * W + 5; }
    int HexCellX(int k) const { return LeftWidth + 5 + k * CellPitch() + (k >= 8 ? 4 : 0); }
    int CharColumnX() const { return LeftWidth + HexWidth + 1; }
    int CharCellX(int k) const { return LeftWidth + HexWidth + 5 + k * (W + 2); }
    int HexMiddleLineX() const { return LeftWidth + HexHalf - 1; }

    int AreaAt(int x) const;
    // Hit test of a content point with `topRow` shown at y = 0. Gaps between hex cells hit
    // nothing (AreaNone).
    CaretHit HitTest(int x, int y, int64_t topRow) const;
};

// Hex digits of the offset column for a document of this length: 8 up to 4 GiB.
int OffsetDigitsFor(int64_t length);

}  // namespace orbvane
