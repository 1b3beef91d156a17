#pragma once
// The bookmarks of the active view's document: a small toolbar over an owner-drawn list.
// Choosing an item selects its range in the view; a double-click edits it.
#include "panes/CZqPaneWithBorder.h"
#include "panes/ViewPane.h"

#include <QListWidget>
#include <QMetaObject>
#include <QPointer>

class QAction;
class QToolBar;

namespace orbvane {

class CZqDocument;
class CZqView;
struct CZqBookmark;

// Items are 24 pixels high: the bookmark icon, the name and, in grey, the preview.
class CBookmarkListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CBookmarkListBox(QWidget* parent = nullptr);

protected:
    // Three items per wheel message, whatever its distance.
    void wheelEvent(QWheelEvent* event) override;
};

class CZqBookmarkPane : public CZqPaneWithBorder, public IViewPane {
    Q_OBJECT
public:
    explicit CZqBookmarkPane(QWidget* parent = nullptr);

    void SetTarget(CZqDocument* document, CZqView* view) override;
    void RefreshFor(CZqView* view) override;

    CBookmarkListBox* List() const { return list_; }
    QAction* EditAction() const { return edit_; }
    QAction* DeleteAction() const { return delete_; }
    QAction* RemoveAllAction() const { return removeAll_; }
    // The bookmark of the selected item, or null.
    CZqBookmark* SelectedBookmark() const;

    void EditSelected();
    void DeleteSelected();
    void RemoveAll();

signals:
    // After a change made here, so that the frame can refresh what depends on the list.
    void BookmarksEdited();

private:
    void Rebuild();
    void UpdateActions();
    void SelectInView();

    CBookmarkListBox* list_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* edit_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* removeAll_ = nullptr;
    QPointer<CZqDocument> document_;
    QPointer<CZqView> view_;
    QMetaObject::Connection changed_;
    QMetaObject::Connection destroyed_;
};

}  // namespace orbvane
