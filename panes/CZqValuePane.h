#pragma once
// The value pane: how the bytes at the caret of the active hex view read as Byte, WORD,
// DWORD, ASCII and Unicode, in the current byte order and number format. Display only.
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

class QAction;
class QToolBar;
class QTreeWidget;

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

    // The value text of row 0..4 (Byte, WORD, DWORD, ASCII, Unicode).
    QString RowText(int row) const;
    QTreeWidget* Grid() const { return grid_; }
    QToolBar* ToolBar() const { return toolbar_; }

private:
    void Clear();

    QToolBar* toolbar_ = nullptr;
    QTreeWidget* grid_ = nullptr;
    QPointer<CZqDocument> document_;
    QPointer<CZqView> view_;
    QMetaObject::Connection bytes_;
    bool refreshPending_ = false;
};

}  // namespace orbvane
