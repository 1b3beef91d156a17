#include "hexview/HexPainter.h"

#include "document/BookmarkList.h"
#include "settings/ToQColor.h"

#include <QBrush>
#include <QPainter>

namespace orbvane {

namespace {

const char HexDigits[] = "0123456789ABCDEF";

// Per byte: 0 plain, 1 selected, 2 + i inside bookmark i of the visible list.
int ByteState(const HexPaintInput& in, int64_t offset)
{
    if (offset >= in.SelStart && offset < in.SelEnd)
        return 1;
    for (size_t i = 0; i < in.Bookmarks.size(); ++i)
        if (in.Bookmarks[i]->Contains(offset))
            return 2 + int(i);
    return 0;
}

void DrawDottedLine(QPainter& p, int x, int height)
{
    // 2 on, 2 off, 4 on, 2 off, repeating from the top.
    for (int y = 0; y < height; y += 10) {
        p.fillRect(x, y, 1, 2, QColor(192, 192, 192));
        p.fillRect(x, y + 4, 1, 4, QColor(192, 192, 192));
    }
}

void PaintFrame(QPainter& p, const HexPaintInput& in)
{
    const HexLayout& L = *in.Layout;
    const HexPalette& C = *in.Palette;
    p.fillRect(0, 0, in.Width, in.Height, C.Background);
    p.fillRect(0, 0, L.MarginWidth - 1, in.Height, Qt::white);
    p.fillRect(0, 0, L.MarginWidth - 1, in.Height, QBrush(C.Line, Qt::Dense4Pattern));
    p.fillRect(L.MarginWidth - 1, 0, 1, in.Height, C.Line);
    DrawDottedLine(p, L.MarginWidth + L.OffsetWidth - 1, in.Height);
    p.fillRect(L.LeftWidth - 1, 0, 1, in.Height, C.Line);

    if (in.Interlaced) {
        // Bands follow absolute rows, so they scroll with the data.
        for (int i = 0; i < in.VisibleRows; ++i) {
            if ((int64_t(in.TopRow) + i) % 2 != 0)
                continue;
            p.fillRect(L.LeftWidth, i * L.H, L.HexWidth - 1, L.H, C.Interlace);
            p.fillRect(L.CharColumnX(), i * L.H, L.CharWidth - 2, L.H, C.Interlace);
        }
    }
    p.fillRect(L.LeftWidth + L.HexWidth - 1, 0, 1, in.Height, C.Line);
    p.fillRect(L.CharColumnX() + L.CharWidth - 3, 0, 1, in.Height, C.Line);
}

// The offset a row shows and whether it is one of the caret's or the selection's rows.
int64_t RowOffsetText(const HexPaintInput& in, int64_t row, bool& dark)
{
    dark = true;
    if (in.SelEnd <= in.SelStart) {
        if (in.CaretOffset / 16 == row)
            return in.CaretOffset;
    } else {
        const int64_t first = in.SelStart, last = in.SelEnd - 1;
        if (first / 16 == last / 16) {
            if (row == first / 16)
                return in.SelForward ? last : first;
        } else if (row == first / 16) {
            return first;
        } else if (row == last / 16) {
            return last;
        }
    }
    dark = false;
    return row * 16;
}

void PaintOffset(QPainter& p, const HexPaintInput& in, int64_t row, int y)
{
    const HexLayout& L = *in.Layout;
    bool dark = false;
    const int64_t offset = RowOffsetText(in, row, dark);
    const int digits = L.OffsetDigits;
    char text[16];
    for (int i = 0; i < digits; ++i)
        text[i] = HexDigits[(offset >> (4 * (digits - 1 - i))) & 0xF];
    p.setPen(dark ? in.Palette->OffsetTextDark : in.Palette->OffsetText);
    const QRect box(L.MarginWidth, y, L.OffsetWidth, L.H);
    p.drawText(box, Qt::AlignCenter, QString::fromLatin1(text, digits));
}

void PaintRowBytes(QPainter& p, const HexPaintInput& in, int64_t row, int y)
{
    const HexLayout& L = *in.Layout;
    const HexPalette& C = *in.Palette;
    const int64_t rowStart = row * 16;
    const int count = int(std::min<int64_t>(16, in.Length - rowStart));
    const uint8_t* bytes = in.Bytes + (rowStart - int64_t(in.TopRow) * 16);
    const bool caretInHex = in.CaretArea == AreaHex;

    int state = count > 0 ? ByteState(in, rowStart) : 0;
    for (int k = 0; k < count; ++k) {
        const int64_t offset = rowStart + k;
        const int nextState = k + 1 < count ? ByteState(in, offset + 1) : -1;
        const bool blank = nextState == state;  // backgrounds run on through the gap
        const uint8_t b = bytes[k];
        const int hexX = L.HexCellX(k), charX = L.CharCellX(k);

        QColor hexText, charText;
        if (state == 1) {
            const QColor& hexBack = caretInHex ? C.SelectionBack : C.SelectionBackOther;
            const QColor& charBack = caretInHex ? C.SelectionBackOther : C.SelectionBack;
            hexText = caretInHex ? C.SelectionText : C.SelectionTextOther;
            charText = caretInHex ? C.SelectionTextOther : C.SelectionText;
            p.fillRect(hexX, y, (blank ? 3 : 2) * L.W, L.H, hexBack);
            p.fillRect(charX, y, (blank ? 2 : 1) * L.W, L.H, charBack);
            if (nextState >= 2 && k + 1 < count) {
                // Let the bookmark's colour meet the selection without a hole.
                const int nextX = L.HexCellX(k + 1);
                p.fillRect(nextX - 5, y, 8, L.H, ToQColor(in.Bookmarks[size_t(nextState - 2)]->BackColor));
            }
        } else if (state >= 2) {
            const CZqBookmark* bm = in.Bookmarks[size_t(state - 2)];
            hexText = charText = ToQColor(bm->TextColor);
            const QColor back = ToQColor(bm->BackColor);
            p.fillRect(hexX, y, (blank ? 3 : 2) * L.W, L.H, back);
            p.fillRect(charX, y, (blank ? 2 : 1) * L.W, L.H, back);
        } else {
            hexText = (offset & 1) ? C.ByteTextOdd : C.ByteText;
            charText = C.ByteText;
        }
        if (offset == in.Hover) {
            hexText = caretInHex ? C.SelectionTextOther : C.SelectionText;
            charText = caretInHex ? C.SelectionText : C.SelectionTextOther;
        }
        p.setPen(hexText);
        p.drawStaticText(hexX, y, in.Glyphs->Hex(b));
        if (ShowsAsItself(b)) {
            p.setPen(charText);
            p.drawStaticText(charX, y, in.Glyphs->Char(b));
        }
        state = nextState;
    }
}

void AddCells(QPainterPath& path, const HexLayout& L, int area, int row, int first, int last)
{
    const int y = row * L.H;
    int left, right;
    if (area == AreaHex) {
        left = L.HexCellX(first) - 1;
        right = L.HexCellX(last) + 2 * L.W + 1;
    } else {
        left = L.CharCellX(first) - 1;
        right = L.CharCellX(last) + L.W + 1;
    }
    path.addRect(left, y, right - left, L.H);
}

} // namespace

bool ShowsAsItself(uint8_t b)
{
    return b >= 0x20 && b <= 0x7C;
}

void HexGlyphs::Build(const QFont& font)
{
    for (int b = 0; b < 256; ++b) {
        const char pair[2] = {HexDigits[b >> 4], HexDigits[b & 0xF]};
        hex_[size_t(b)] = QStaticText(QString::fromLatin1(pair, 2));
        chars_[size_t(b)] = QStaticText(QString(QChar(ShowsAsItself(uint8_t(b)) ? b : ' ')));
        hex_[size_t(b)].setTextFormat(Qt::PlainText);
        chars_[size_t(b)].setTextFormat(Qt::PlainText);
        hex_[size_t(b)].prepare(QTransform(), font);
        chars_[size_t(b)].prepare(QTransform(), font);
    }
}

QPainterPath BuildSelectionOutline(const HexLayout& L, int64_t start, int64_t end, int64_t topRow,
                                   int visibleRows, int area)
{
    QPainterPath path;
    if (end <= start)
        return path;
    const int64_t firstRow = start / 16, lastRow = (end - 1) / 16;
    const int64_t shownFirst = topRow, shownLast = int64_t(topRow) + visibleRows - 1;
    for (int64_t row = std::max(firstRow, shownFirst); row <= std::min(lastRow, shownLast); ++row) {
        const int first = row == firstRow ? int(start % 16) : 0;
        const int last = row == lastRow ? int((end - 1) % 16) : 15;
        AddCells(path, L, area, int(row - topRow), first, last);
    }
    return path.simplified();
}

void PaintHexContent(QPainter& p, const HexPaintInput& in)
{
    const HexLayout& L = *in.Layout;
    PaintFrame(p, in);
    p.setFont(*in.Font);
    const int64_t lastRow = in.Length / 16;
    for (int i = 0; i < in.VisibleRows; ++i) {
        const int64_t row = int64_t(in.TopRow) + i;
        if (row > lastRow)
            break;
        PaintOffset(p, in, row, i * L.H);
        PaintRowBytes(p, in, row, i * L.H);
    }
    DrawDottedLine(p, L.HexMiddleLineX(), in.Height);

    if (in.SelEnd > in.SelStart) {
        // A 50 % dither of the byte text over the background.
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(in.Palette->Background);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QBrush(in.Palette->ByteText, Qt::Dense4Pattern), 1));
        p.translate(0.5, 0.5);
        p.drawPath(in.HexOutline);
        p.drawPath(in.CharOutline);
        p.translate(-0.5, -0.5);
        p.setBackgroundMode(Qt::TransparentMode);
    }
}

}  // namespace orbvane
