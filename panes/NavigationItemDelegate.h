#pragma once
// Draws a navigation row as one line: icon, label, and the value in grey just after the
// label, clipped to the row; the selected row in the pane's own blue.
#include <QColor>
#include <QStyledItemDelegate>

namespace orbvane {

// The background of the selected row, with the focus in the tree or elsewhere.
QColor SelectedRowColor(bool focused);

class NavigationItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace orbvane
