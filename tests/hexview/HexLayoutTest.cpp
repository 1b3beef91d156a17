/*
 * Checks the pixel geometry of a hex layout with a digit width of 8 and 16 bytes a row, how its
 * hit test maps points to areas, rows and nibble or character columns, and the palette's lighten
 * helper and packed-colour conversion.
 */
#include "hexview/HexLayout.h"
#include "hexview/HexPalette.h"
#include "settings/ToQColor.h"

#include <gtest/gtest.h>

using namespace orbvane;

TEST(HexLayout, ColumnsForDigitWidthEight)
{
    // With these arguments the left part is 113 pixels wide: margin 0 to 18, offsets 19 to 98,
    // spacer 99 to 112. Hex cells start 5 pixels in, at 118, and step 21; the character part
    // begins at 459 and its cells start at 464 and step 10.
    const HexLayout L(8, 16);
    EXPECT_EQ(L.AreaAt(0), AreaMargin);
    EXPECT_EQ(L.AreaAt(18), AreaMargin);
    EXPECT_EQ(L.AreaAt(19), AreaOffsets);
    EXPECT_EQ(L.AreaAt(98), AreaOffsets);
    EXPECT_EQ(L.AreaAt(99), AreaSpacer);
    EXPECT_EQ(L.AreaAt(112), AreaSpacer);
    EXPECT_EQ(L.LeftWidth, 113);
    EXPECT_EQ(L.HexWidth, 346);
    EXPECT_EQ(L.CharWidth, 170);
    EXPECT_EQ(L.TotalWidth, 113 + 346 + 170);
    EXPECT_EQ(L.HexCellX(0), 118);
    EXPECT_EQ(L.HexCellX(1) - L.HexCellX(0), 21);
    // Byte 8 begins after eight steps of 21 (168) plus 4 extra pixels, the wider gap between the
    // two halves of a row.
    EXPECT_EQ(L.HexCellX(8), 118 + 168 + 4);
    EXPECT_EQ(L.HexCellX(8), 290);
    EXPECT_EQ(L.CharCellX(0), 113 + 346 + 5);
    EXPECT_EQ(L.CharCellX(1) - L.CharCellX(0), 10);
    // The middle line sits one pixel left of half the hex width, 173 of 346.
    EXPECT_EQ(L.HexMiddleLineX(), 113 + 173 - 1);
}

TEST(HexLayout, HitTestFindsNibblesBytesAndGaps)
{
    const HexLayout L(8, 16);
    struct Case {
        int X, Y;
        int Area, Row, Column;
    } cases[] = {
        {118, 0, AreaHex, 5, 0},          // high nibble of byte 0
        {126, 0, AreaHex, 5, 1},          // low nibble of byte 0
        {134, 0, AreaHex, 5, 1},          // right edge of the box is inclusive
        {137, 0, AreaNone, 0, 0},         // gap between byte 0 and byte 1
        {290, 17, AreaHex, 6, 16},        // byte 8 after the wider gap
        {290 + 8, 40, AreaHex, 7, 17},
        {464, 0, AreaChars, 5, 0},
        {474, 0, AreaChars, 5, 1},
        {460, 0, AreaChars, 5, 0},        // left of the first cell
        {464 + 10 * 15 + 9, 0, AreaChars, 5, 15},
        {5, 0, AreaMargin, 5, 0},
        {50, 0, AreaOffsets, 5, 0},
        {105, 0, AreaSpacer, 5, 0},
        {118, -30, AreaHex, 5, 0},        // above the window counts as the top row
    };
    for (const Case& c : cases) {
        // With 5 passed as the top row, y=0 lands on row 5, y=17 on row 6 and y=40 on row 7. In
        // the hex area Column counts nibbles, two per byte, and in the character area it counts
        // bytes.
        const CaretHit hit = L.HitTest(c.X, c.Y, 5);
        SCOPED_TRACE(testing::Message() << "x=" << c.X << " y=" << c.Y);
        EXPECT_EQ(hit.Area, c.Area);
        // A point in a gap has no row or column to check.
        if (c.Area == AreaNone)
            continue;
        EXPECT_EQ(hit.Row, c.Row);
        EXPECT_EQ(hit.Column, c.Column);
    }
}

TEST(HexPalette, LightenAndDarkenBy96)
{
    // Lighten96 adds 96 to each channel and stops at 255, as the black, white and 64 cases show.
    EXPECT_EQ(Lighten96(QColor(0, 0, 0)), QColor(96, 96, 96));
    EXPECT_EQ(Darken96(QColor(192, 192, 192)), QColor(120, 120, 120));
    EXPECT_EQ(Lighten96(QColor(255, 255, 255)), QColor(255, 255, 255));
    EXPECT_EQ(Lighten96(QColor(64, 64, 64)), QColor(136, 136, 136));
    // The packed value keeps red in its lowest byte: 0x4C is 76, 0x53 is 83 and 0x5C is 92.
    EXPECT_EQ(ToQColor(0x5C534C), QColor(76, 83, 92));
}
