#pragma once
// Draws the hex control's content (margin, offsets, byte cells, lines, selection outlines)
// in content coordinates, reading only the bytes of the rows shown.
#include "hexview/HexLayout.h"
#include "hexview/HexPalette.h"

#include <QFont>
#include <QPainterPath>
#include <QStaticText>

#include <array>
#include <cstdint>
#include <vector>

namespace orbvane {

struct CZqBookmark;

// Pre-laid-out texts of every byte value, rebuilt with the font.
class HexGlyphs {
public:
    void Build(const QFont& font);
    const QStaticText& Hex(uint8_t b) const { return hex_[b]; }
    const QStaticText& Char(uint8_t b) const { return chars_[b]; }

private:
    std::array<QStaticText, 256> hex_;
    std::array<QStaticText, 256> chars_;
};

// Bytes 0x20..0x7C show as themselves; everything else as the replacement glyph.
bool ShowsAsItself(uint8_t b);

struct HexPaintInput {
    const HexLayout* Layout = nullptr;
    const HexPalette* Palette = nullptr;
    const QFont* Font = nullptr;
    const HexGlyphs* Glyphs = nullptr;
    int Width = 0;   // of the content image
    int Height = 0;
    int64_t Length = 0;
    int64_t TopRow = 0;
    int VisibleRows = 0;
    const uint8_t* Bytes = nullptr;  // the bytes of the rows shown, from TopRow * 16
    int64_t SelStart = 0, SelEnd = 0;
    bool SelForward = true;
    int64_t CaretOffset = 0;
    int CaretArea = AreaHex;
    int64_t Hover = -1;
    bool Interlaced = false;
    std::vector<const CZqBookmark*> Bookmarks;  // those touching the rows shown
    QPainterPath HexOutline, CharOutline;
};

// Outline of the selected cells of one data column, clipped to the rows shown.
QPainterPath BuildSelectionOutline(const HexLayout& layout, int64_t start, int64_t end,
                                   int64_t topRow, int visibleRows, int area);

void PaintHexContent(QPainter& painter, const HexPaintInput& in);

}  // namespace orbvane
