#include "hexview/HexPalette.h"

#include "settings/Settings.h"
#include "settings/ToQColor.h"

#include <cmath>

namespace orbvane {

namespace {
int LightenChannel(int x) { return int(std::lround(x + (255 - x) * 96 / 255.0)); }
int DarkenChannel(int x) { return int(std::lround(x * 159 / 255.0)); }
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
    p.Background = ToQColor(GetColor(ColorRole::Background));
    p.ByteText = ToQColor(GetColor(ColorRole::PlainText));
    p.ByteTextOdd = Lighten96(p.ByteText);
    p.OffsetText = ToQColor(GetColor(ColorRole::LineNumbers));
    p.OffsetTextDark = Darken96(p.OffsetText);
    p.SelectionText = ToQColor(GetColor(ColorRole::SelectedTextFore));
    p.SelectionBack = ToQColor(GetColor(ColorRole::SelectedTextBack));
    p.SelectionTextOther = Lighten96(p.SelectionText);
    p.SelectionBackOther = Lighten96(p.SelectionBack);
    p.Line = ToQColor(GetColor(ColorRole::Line));
    p.Interlace = ToQColor(GetSettings().InterlaceColor);
    return p;
}

HexAppearance HexAppearance::FromSettings()
{
    const Settings& settings = GetSettings();
    HexAppearance a;
    a.Palette = HexPalette::FromSettings();
    a.FontFace = settings.DefaultFontFace;
    a.FontSize = settings.DefaultFontSize;
    a.Interlaced = settings.Interlaced != 0;
    return a;
}

}  // namespace orbvane
