#pragma once
// The colours the hex control paints with, taken from the settings' colour table.
#include <QColor>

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
