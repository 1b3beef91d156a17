#include "app/CZqPluginGallery.h"

#include "settings/Settings.h"
#include "settings/ToQColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionToolButton>

#include <algorithm>

namespace orbvane {

namespace {
constexpr int kMargin = 2;
constexpr int kIconLeft = 4;
constexpr int kCaptionLeft = 24;
}  // namespace

CZqPluginGallery::CZqPluginGallery(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    icon_ = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setSingleStep(kPluginItemHeight);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    setFixedSize(2 * kPluginItemWidth + 2, kPluginGalleryHeight);
}

void CZqPluginGallery::SetItems(const QStringList& names)
{
    items_ = names;
    hovered_ = pressed_ = -1;
    UpdateScrollRange();
    update();
}

void CZqPluginGallery::FitToFrame(int frameWidth)
{
    const PluginGallerySize size = SizePluginGallery(frameWidth, int(items_.size()), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (!size.resize)
        return;
    scroll_ = size.scroll;
    scrollBar_->setValue(0);
    setFixedSize(size.width, size.height);
    UpdateScrollRange();
    update();
}

int CZqPluginGallery::ScrollPosition() const { return scrollBar_->value(); }

int CZqPluginGallery::Columns() const
{
    const int room = width() - 2 - (scroll_ ? scrollBar_->sizeHint().width() : 0);
    return std::max(1, room / kPluginItemWidth);
}

void CZqPluginGallery::UpdateScrollRange()
{
    const int rows = (int(items_.size()) + Columns() - 1) / Columns();
    scrollBar_->setRange(0, std::max(0, rows * kPluginItemHeight - (height() - 2)));
    scrollBar_->setPageStep(kPluginItemHeight * 2);
    const int barWidth = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - barWidth - 1, 1, barWidth, height() - 2);
    scrollBar_->setVisible(scroll_);
}

QRect CZqPluginGallery::ItemRect(int index) const
{
    if (index < 0 || index >= items_.size())
        return {};
    const int columns = Columns();
    const QRect item(1 + (index % columns) * kPluginItemWidth, 1 + (index / columns) * kPluginItemHeight - ScrollPosition(),
                     kPluginItemWidth, kPluginItemHeight);
    return item.intersects(rect().adjusted(1, 1, -1, -1)) ? item : QRect();
}

int CZqPluginGallery::ItemAt(const QPoint& pos) const
{
    if (scroll_ && scrollBar_->geometry().contains(pos))
        return -1;
    for (int i = 0; i < items_.size(); ++i)
        if (ItemRect(i).contains(pos))
            return i;
    return -1;
}

void CZqPluginGallery::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(rect().adjusted(1, 1, -1, -1));
    const QColor text = ToQColor(GetColor(ColorRole::Pane18));
    for (int i = 0; i < items_.size(); ++i) {
        const QRect item = ItemRect(i);
        if (item.isEmpty())
            continue;
        // The face of a flat tool button in the item's state.
        QStyleOptionToolButton face;
        face.initFrom(this);
        face.rect = item;
        face.state = QStyle::State_Enabled | QStyle::State_AutoRaise;
        if (i == hovered_)
            face.state |= QStyle::State_MouseOver | QStyle::State_Raised;
        if (i == pressed_ && i == hovered_)
            face.state |= QStyle::State_Sunken;
        if (face.state & (QStyle::State_MouseOver | QStyle::State_Sunken))
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &face, &painter, this);
        const QRect inner = item.adjusted(kMargin, kMargin, -kMargin, -kMargin);
        icon_.paint(&painter, QRect(item.left() + kIconLeft, inner.center().y() - 7, 16, 16));
        const QRect caption(item.left() + kCaptionLeft, inner.top(), item.right() - kMargin - (item.left() + kCaptionLeft),
                            inner.height());
        painter.setPen(text);
        painter.drawText(caption, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         fontMetrics().elidedText(items_[i], Qt::ElideRight, caption.width()));
    }
    painter.setClipping(false);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CZqPluginGallery::mouseMoveEvent(QMouseEvent* event)
{
    const int over = ItemAt(event->position().toPoint());
    if (over != hovered_) {
        hovered_ = over;
        setToolTip(over >= 0 ? items_[over] : QString());
        update();
    }
}

void CZqPluginGallery::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = ItemAt(event->position().toPoint());
        update();
    }
}

void CZqPluginGallery::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int released = ItemAt(event->position().toPoint());
    const int pressed = pressed_;
    pressed_ = -1;
    update();
    if (released >= 0 && released == pressed)
        emit ItemTriggered(items_[released]);
}

void CZqPluginGallery::leaveEvent(QEvent*)
{
    hovered_ = -1;
    update();
}

void CZqPluginGallery::wheelEvent(QWheelEvent* event)
{
    // One item height per wheel message, whatever the delta.
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    scrollBar_->setValue(scrollBar_->value() + (delta > 0 ? -kPluginItemHeight : kPluginItemHeight));
    event->accept();
}

void CZqPluginGallery::resizeEvent(QResizeEvent*) { UpdateScrollRange(); }

}  // namespace orbvane
