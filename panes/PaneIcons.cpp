/*
 * Draws every pane icon in code on a transparent 16×16 pixmap. DrawNavigationIcon picks a picture
 * by navigation icon index, built from a few shared painters (folder, page, badge, centred
 * letters), and NavigationIconAt caches each result by index so each picture is drawn once. The
 * byte-order and number-format icons are rebuilt on every call by SwitchPixmap, a rounded label
 * with short text.
 */
#include "panes/PaneIcons.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orbvane {

namespace {

constexpr int kSize = 16;

QPixmap Blank()
{
    QPixmap pixmap(kSize, kSize);
    // Transparent so only the drawn shapes show over the row background.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void Letters(QPainter& p, const QRect& box, const QString& text, const QColor& color, int pixelSize)
{
    // Starts from the painter's current font and changes only the pixel size and weight.
    QFont font = p.font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

void Folder(QPainter& p, bool open)
{
    const QColor edge(176, 130, 30), fill(240, 200, 90);
    p.setPen(edge);
    p.setBrush(fill.darker(110));
    // The small tab is drawn first, and the body overlaps its lower edge.
    p.drawRect(1, 3, 6, 2);
    p.drawRect(1, 4, 13, 9);
    // An open folder adds a lighter slanted flap over the lower part of the body.
    if (open) {
        QPolygon flap;
        flap << QPoint(3, 7) << QPoint(15, 7) << QPoint(13, 13) << QPoint(1, 13);
        p.setBrush(fill.lighter(110));
        p.drawPolygon(flap);
    }
}

void Page(QPainter& p, const QColor& fill)
{
    QPolygon sheet;
    // The top-right corner is cut off, and the two lines below draw the fold of that corner.
    sheet << QPoint(3, 1) << QPoint(10, 1) << QPoint(13, 4) << QPoint(13, 14) << QPoint(3, 14);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(fill);
    p.drawPolygon(sheet);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

void Badge(QPainter& p, const QColor& fill, const QString& text)
{
    p.setPen(fill.darker(140));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 1.5, 15, 13), 2, 2);
    // Texts longer than two characters use 7-pixel letters, others 9, so three letters fit the
    // 15-pixel badge.
    Letters(p, QRect(0, 1, 16, 14), text, Qt::white, text.size() > 2 ? 7 : 9);
}

QPixmap DrawNavigationIcon(int index)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    // Antialiasing is off for crisp edges; only the message icon and the switch icons turn it on.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (index) {
    case 0:  // compound file
        Badge(p, QColor(40, 90, 170), QStringLiteral("OLE"));
        break;
    case 1:
        Folder(p, false);
        break;
    case 2:
        Folder(p, true);
        break;
    case 3:  // stream: a page with lines
        Page(p, Qt::white);
        p.setPen(QColor(120, 140, 180));
        // Four text lines at y 6, 8, 10 and 12.
        for (int y = 6; y <= 12; y += 2)
            p.drawLine(5, y, 11, y);
        break;
    case 4:  // executable
        Badge(p, QColor(70, 70, 80), QStringLiteral("EXE"));
        break;
    case 5: {  // group: two stacked bars
        p.setPen(QColor(60, 110, 60));
        p.setBrush(QColor(120, 190, 120));
        p.drawRect(2, 3, 11, 4);
        p.drawRect(2, 9, 11, 4);
        break;
    }
    case 6: {  // section: a block of bytes
        p.setPen(QColor(120, 80, 40));
        p.setBrush(QColor(225, 170, 110));
        p.drawRect(2, 2, 11, 11);
        p.setPen(QColor(150, 100, 50));
        p.drawLine(2, 6, 13, 6);
        p.drawLine(2, 10, 13, 10);
        break;
    }
    case 7:  // web page or movie
        Page(p, QColor(220, 235, 255));
        Letters(p, QRect(3, 4, 11, 10), QStringLiteral("<>"), QColor(30, 80, 160), 7);
        break;
    case 8:
        Badge(p, QColor(200, 150, 0), QStringLiteral("JS"));
        break;
    case 9: {  // embedded object: a cube
        QPolygon front, top, side;
        front << QPoint(2, 6) << QPoint(10, 6) << QPoint(10, 14) << QPoint(2, 14);
        top << QPoint(2, 6) << QPoint(6, 2) << QPoint(14, 2) << QPoint(10, 6);
        side << QPoint(10, 6) << QPoint(14, 2) << QPoint(14, 10) << QPoint(10, 14);
        p.setPen(QColor(90, 50, 120));
        p.setBrush(QColor(170, 120, 210));
        p.drawPolygon(front);
        p.setBrush(QColor(200, 160, 235));
        p.drawPolygon(top);
        p.setBrush(QColor(140, 90, 180));
        p.drawPolygon(side);
        break;
    }
    case 10: {  // frame: a window
        p.setPen(QColor(60, 60, 60));
        p.setBrush(Qt::white);
        p.drawRect(1, 2, 13, 11);
        // A coloured strip along the top stands for the title bar.
        p.fillRect(2, 3, 12, 3, QColor(70, 120, 200));
        break;
    }
    // Case order does not matter; 12 is listed before 11 only so 11 can share the default.
    case 12:  // imported function
        Letters(p, QRect(0, 0, 16, 16), QStringLiteral("f"), QColor(40, 100, 180), 13);
        break;
    // Any unknown index falls through to the message picture, and is cached under that index.
    case 11:  // message
    default:
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(30, 80, 170));
        p.setBrush(QColor(70, 130, 220));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        Letters(p, QRect(0, 0, 16, 16), QStringLiteral("i"), Qt::white, 10);
        break;
    }
    return pixmap;
}

QPixmap SwitchPixmap(const QString& text, const QColor& fill)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(fill.darker(150));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 2, 2);
    Letters(p, QRect(0, 2, 16, 12), text, Qt::white, 8);
    return pixmap;
}

}  // namespace

QIcon NavigationIconAt(int index)
{
    // A function-local static cache: the first request for an index draws and inserts it, later
    // ones return the stored icon.
    static QHash<int, QIcon> icons;
    auto it = icons.find(index);
    if (it == icons.end())
        it = icons.insert(index, QIcon(DrawNavigationIcon(index)));
    return it.value();
}

QIcon ByteOrderIcon(bool bigEndian)
{
    // Unlike the navigation icons, these are drawn afresh on every call.
    return QIcon(bigEndian ? SwitchPixmap(QStringLiteral("BE"), QColor(190, 90, 40))
                           : SwitchPixmap(QStringLiteral("LE"), QColor(50, 120, 190)));
}

QIcon NumberFormatIcon(bool hexadecimal)
{
    return QIcon(hexadecimal ? SwitchPixmap(QStringLiteral("0x"), QColor(120, 70, 160))
                             : SwitchPixmap(QStringLiteral("10"), QColor(60, 140, 80)));
}

}  // namespace orbvane
