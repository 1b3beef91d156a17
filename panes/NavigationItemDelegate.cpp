/*
 * Paints each navigation row by hand as a single line and reports a width that fits it: the
 * background, an optional icon, the label in the row's font and colour, then the value column's
 * text in grey right after the label. paint and sizeHint read the same roles (decoration, font,
 * display and the ValueColumn sibling's text) and share the gap constants, so a layout change in
 * one must be matched in the other. SelectedRowColor supplies the selection background, picked by
 * whether the row or its view has focus.
 */
#include "panes/NavigationItemDelegate.h"

#include "panes/NavigationModel.h"

#include <QApplication>
#include <QPainter>

namespace orbvane {

namespace {

constexpr int kIconGap = 4;    // between the icon and the label
constexpr int kLabelLeft = 2;  // past the item's left edge
constexpr int kValueGap = 4;   // between the label and the value

}  // namespace

QColor SelectedRowColor(bool focused)
{
    // The colours are fixed RGB values, not palette roles, so the selection does not follow the
    // system theme.
    return focused ? QColor(213, 222, 236) : QColor(214, 232, 255);
}

void NavigationItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // Focus counts if the item state says so or the owning view holds focus; option.widget may be
    // null and is checked first.
    const bool focused = option.state & QStyle::State_HasFocus || (option.widget && option.widget->hasFocus());
    // save and the restore at the end keep this row's clip, font and pen from leaking into the
    // next row painted.
    painter->save();
    QColor back = option.palette.color(QPalette::Base);
    if (selected)
        back = focused ? SelectedRowColor(true) : SelectedRowColor(false);
    painter->fillRect(option.rect, back);

    QRect rect = option.rect.adjusted(kLabelLeft, 0, 0, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        // Falls back to 16×16 when the style gives no valid decoration size; sizeHint always
        // reserves 16 pixels.
        const QSize size = option.decorationSize.isValid() ? option.decorationSize : QSize(16, 16);
        const QRect iconRect(rect.left(), rect.top() + (rect.height() - size.height()) / 2, size.width(), size.height());
        icon.paint(painter, iconRect);
        // The label starts past the icon and the gap: with rect.left() 2 and a 16-pixel icon,
        // iconRect.right() is 17 and the label starts at 17 + 1 + 4 = 22.
        rect.setLeft(iconRect.right() + 1 + kIconGap);
    }

    QFont font = option.font;
    const QVariant fontData = index.data(Qt::FontRole);
    if (fontData.isValid())
        font = fontData.value<QFont>();
    const QColor grey = option.palette.color(QPalette::Disabled, QPalette::Text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // Without a ForegroundRole from the model the label is plain black, not the palette's text
    // colour.
    const QColor labelColor = foreground.isValid() ? foreground.value<QColor>() : QColor(Qt::black);
    // Dark text on the pale selection too: white would hardly show on it.
    const QColor valueColor = grey;

    // The clip keeps a long value from painting past the row's own rectangle.
    painter->setClipRect(option.rect);
    const QString label = index.data(Qt::DisplayRole).toString();
    painter->setFont(font);
    painter->setPen(labelColor);
    QRect used;
    // used receives the rectangle the label actually took, which places the value.
    painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label, &used);

    const QString value = index.siblingAtColumn(NavigationModel::ValueColumn).data().toString();
    if (!value.isEmpty()) {
        // The value uses the view's font, not the label's font, which may be bold.
        painter->setFont(option.font);
        painter->setPen(valueColor);
        // With the label ending at x 80, the value starts at 80 + 1 + 4 = 85.
        const QRect valueRect(used.right() + 1 + kValueGap, rect.top(), option.rect.right() - used.right(), rect.height());
        painter->drawText(valueRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, value);
    }
    painter->restore();
}

QSize NavigationItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QFont font = option.font;
    const QVariant fontData = index.data(Qt::FontRole);
    if (fontData.isValid())
        font = fontData.value<QFont>();
    // Width is 2 + 16 + 4 + label + (4 + value, if any) + 4; a 50-pixel label and a 30-pixel value
    // give 110. Icon space is counted even for rows without an icon.
    const int label = QFontMetrics(font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    const QString value = index.siblingAtColumn(NavigationModel::ValueColumn).data().toString();
    const int valueWidth = value.isEmpty() ? 0 : kValueGap + QFontMetrics(option.font).horizontalAdvance(value);
    // Rows are at least 18 pixels high, or the font height plus 2 if that is taller.
    const int height = qMax(18, QFontMetrics(font).height() + 2);
    return QSize(kLabelLeft + 16 + kIconGap + label + valueWidth + 4, height);
}

}  // namespace orbvane
