#include "HexPalette.h"

#include "Settings.h"

#include <cmath>

namespace {
enum { ColorBackground = 0, ColorLine = 6, ColorLineNumbers = 23, ColorPlainText = 26,
       ColorSelectedFore = 32, ColorSelectedBack = 33 };

int LightenChannel(int x) { return int(std::lround(x + (255 - x) * 96 / 255.0)); }
int DarkenChannel(int x) { return int(std::lround(x * 159 / 255.0)); }
}

QColor ColorFromRef(uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

QColor Lighten96(const QColor& c)
{
    return QColor(LightenChannel(c.red()), LightenChannel(c.green()), LightenChannel(c.blue()));
}

QColor Darken96(const QColor& c)
{
    return QColor(DarkenChannel(c.red()), DarkenChannel(c.green()), DarkenChannel(c.blue()));
}

HexPalette HexPalette::FromSettings()
{
    HexPalette p;
    p.Background = ColorFromRef(GetColor(ColorBackground));
    p.ByteText = ColorFromRef(GetColor(ColorPlainText));
    p.ByteTextOdd = Lighten96(p.ByteText);
    p.OffsetText = ColorFromRef(GetColor(ColorLineNumbers));
    p.OffsetTextDark = Darken96(p.OffsetText);
    p.SelectionText = ColorFromRef(GetColor(ColorSelectedFore));
    p.SelectionBack = ColorFromRef(GetColor(ColorSelectedBack));
    p.SelectionTextOther = Lighten96(p.SelectionText);
    p.SelectionBackOther = Lighten96(p.SelectionBack);
    p.Line = ColorFromRef(GetColor(ColorLine));
    p.Interlace = ColorFromRef(GetSettings().InterlaceColor);
    return p;
}
