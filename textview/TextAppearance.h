#pragma once
// The colours and the font a text control shows bytes with. The control is told them; the
// views that create it read them from the settings.
#include <QColor>
#include <QString>

namespace orbvane {

struct TextAppearance {
    QString FontFace = QStringLiteral("Courier New");
    int FontSize = 12;  // points
    QColor Text = Qt::black;
    QColor Back = Qt::white;
    QColor SelectionText = Qt::white;
    QColor SelectionBack = QColor(0, 120, 215);
    QColor LineNumbers = Qt::darkGray;
    bool LineNumbersShown = false;
    int IndentationGuides = 0;  // the component's indentation-guide style

    static TextAppearance FromSettings();
};

}  // namespace orbvane
