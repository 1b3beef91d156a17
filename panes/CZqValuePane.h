#pragma once
// The value pane: how the bytes at the caret of the active hex view read as numbers of every
// width, text, dates, a GUID and bits, in the current byte order and number format. Display
// only. Rows can be hidden from their context menu; the choice is kept in the settings.
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orbvane {

class CZqDocument;
class CZqView;

class CZqValuePane : public CZqPaneWithBorder, public IViewPane {
    Q_OBJECT
public:
    explicit CZqValuePane(QWidget* parent = nullptr);

    // The switches the frame owns (byte order, number format) on the pane's toolbar.
    void AddToolbarActions(const QList<QAction*>& actions);

    void SetTarget(CZqDocument* document, CZqView* view) override;
    void RefreshFor(CZqView* view) override;

    // The value text of a row, by its place (0..4: Byte, WORD, DWORD, ASCII, Unicode) or
    // by its caption.
    QString RowText(int row) const;
    QString RowText(const QString& caption) const;
    // Hides or shows a row by caption, and remembers it.
    void SetRowHidden(const QString& caption, bool hidden);
    bool IsRowHidden(const QString& caption) const;
    void ShowAllRows();
    QTreeWidget* Grid() const { return grid_; }
    QToolBar* ToolBar() const { return toolbar_; }

private:
    void Clear();
    void ApplyHiddenRows();
    void ShowRowMenu(const QPoint& at);
    QTreeWidgetItem* RowItem(const QString& caption) const;

    QToolBar* toolbar_ = nullptr;
    QTreeWidget* grid_ = nullptr;
    QPointer<CZqDocument> document_;
    QPointer<CZqView> view_;
    QMetaObject::Connection bytes_;
    bool refreshPending_ = false;
};

}  // namespace orbvane
