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
    // The lexers' colours.
    QColor Comment = QColor(0, 128, 0);
    QColor Keyword = QColor(0, 0, 255);
    QColor Identifier = Qt::black;
    QColor Number = QColor(128, 0, 128);
    QColor Operator = QColor(64, 64, 64);
    QColor Preprocessor = QColor(128, 64, 0);
    QColor String = QColor(163, 21, 21);
    QColor Functions = QColor(0, 128, 128);
    QColor Tags = QColor(128, 0, 0);
    QColor Attributes = QColor(255, 0, 0);

    static TextAppearance FromSettings();
};

}  // namespace orbvane
