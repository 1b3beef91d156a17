/*
 * Draws a fixed picture at the right edge of the widget, centred vertically, and makes only that
 * picture interactive: the cursor becomes a hand over it, a tooltip appears only over it, and a
 * left-button release over it triggers the logo command. PictureRect is the one piece of geometry
 * shared by painting, the mouse handlers and the tooltip, so what is hit-tested always matches
 * what is drawn.
 */
#include "app/CZqRibbonLogo.h"

#include <QAction>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>

namespace orbvane {

CZqRibbonLogo::CZqRibbonLogo(QAction* logoCommand, QWidget* parent) : QWidget(parent), logoCommand_(logoCommand)
{
    // Mouse tracking delivers moves with no button held, so the cursor can change on hover alone.
    setMouseTracking(true);
    // The width is fixed by sizeHint, while the height follows whatever the ribbon gives.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize CZqRibbonLogo::sizeHint() const
{
    return Picture().size();
}

const QPixmap& CZqRibbonLogo::Picture()
{
    // A function-local static is built on the first call and then shared. A QPixmap needs a
    // running QGuiApplication, so that first call must come after one exists.
    static const QPixmap picture = [] {
        QPixmap p(228, 64);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ring(0, 0, 48, 48);
        ring.setColorAt(0, QColor(105, 155, 206));
        ring.setColorAt(1, QColor(40, 70, 120));
        painter.setPen(QPen(QBrush(ring), 6));
        painter.drawEllipse(QRectF(10, 10, 44, 44));
        painter.setBrush(QColor(219, 206, 153));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(44, 8, 12, 12));
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(26);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(70, 70, 70));
        painter.drawText(QRect(64, 6, 164, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orbvane"));
        font.setPixelSize(12);
        font.setBold(false);
        painter.setFont(font);
        painter.drawText(QRect(66, 38, 162, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("by Veltrane"));
        return p;
    }();
    return picture;
}

QRect CZqRibbonLogo::PictureRect() const
{
    const QSize size = Picture().size();
    // The picture is right-aligned and centred vertically: in a 300 x 80 widget the 228 x 64
    // picture sits at (72, 8). A widget shorter than the picture gives a negative top.
    return QRect(QPoint(width() - size.width(), (height() - size.height()) / 2), size);
}

void CZqRibbonLogo::paintEvent(QPaintEvent*)
{
    QPainter(this).drawPixmap(PictureRect().topLeft(), Picture());
}

void CZqRibbonLogo::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(PictureRect().contains(event->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CZqRibbonLogo::mouseReleaseEvent(QMouseEvent* event)
{
    // logoCommand_ is used with no null check, so the widget must be built with a non-null action.
    if (event->button() == Qt::LeftButton && PictureRect().contains(event->pos()))
        logoCommand_->trigger();
}

bool CZqRibbonLogo::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (PictureRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Visit the Veltrane Homepage"), this);
        else
            QToolTip::hideText();
        // Returning true consumes the tooltip event in both branches, so QWidget adds no tooltip
        // of its own.
        return true;
    }
    return QWidget::event(event);
}

}  // namespace orbvane
