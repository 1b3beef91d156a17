#pragma once
// The colours and the font the hex control paints with. The control is told them; the view
// that creates it reads them from the settings.
#include <QColor>
#include <QString>

namespace orbvane {

// Each channel x becomes x + (255 - x) * 96 / 255, rounded.
QColor Lighten96(const QColor& c);
// Each channel x becomes x * 159 / 255, rounded.
QColor Darken96(const QColor& c);

struct HexPalette {
    QColor Background;
    QColor ByteText;
    QColor ByteTextOdd;     // hex column, odd offsets
    QColor OffsetText;
    QColor OffsetTextDark;  // rows of the caret and the selection ends
    QColor SelectionText;
    QColor SelectionBack;
    QColor SelectionTextOther;  // the column the caret is not in
    QColor SelectionBackOther;
    QColor Line;
    QColor Interlace;
    QColor Dots = QColor(192, 192, 192);

    static HexPalette FromSettings();
};

struct HexAppearance {
    HexPalette Palette;
    QString FontFace = QStringLiteral("Courier New");
    int FontSize = 12;  // points; also where Ctrl+0 returns to
    bool Interlaced = false;

    static HexAppearance FromSettings();
};

}  // namespace orbvane
