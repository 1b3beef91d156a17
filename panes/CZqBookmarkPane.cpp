#include "panes/CZqBookmarkPane.h"

#include "document/BookmarkList.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "panes/CZqBookmarkDialog.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

namespace orbvane {

namespace {

constexpr int kItemHeight = 24;
constexpr int kBookmarkRole = Qt::UserRole + 1;

CZqBookmark* BookmarkOf(const QModelIndex& index)
{
    return static_cast<CZqBookmark*>(index.data(kBookmarkRole).value<void*>());
}

// The preview is raw bytes: control characters would draw as boxes or cut the text.
QString PreviewText(const QByteArray& preview)
{
    QString text = QString::fromLatin1(preview);
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('.');
    return text;
}

class BookmarkItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), kItemHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CZqBookmark* b = BookmarkOf(index);
        if (!b)
            return;
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = option.widget && option.widget->hasFocus();
        QColor back = Qt::white;
        if (selected)
            back = focused ? QColor(179, 200, 232) : QColor(214, 232, 255);
        p->fillRect(r, back);
        if (selected && focused) {
            QPen pen(Qt::black, 1, Qt::DotLine);
            p->setPen(pen);
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DialogYesButton);
        icon.paint(p, QRect(r.x() + 4, r.y() + (r.height() - 16) / 2, 16, 16));

        const QFontMetrics fm(option.font);
        const int nameX = r.x() + 24;
        const int room = std::max(0, r.right() - nameX);
        const QString name = fm.elidedText(b->Name, Qt::ElideRight, room);
        p->setFont(option.font);
        p->setPen(QColor(Qt::black));
        p->drawText(QRect(nameX, r.y(), room, r.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
        const int previewX = nameX + fm.horizontalAdvance(name) + 5;
        if (previewX < r.right()) {
            p->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
            p->drawText(QRect(previewX, r.y(), r.right() - previewX, r.height()),
                        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, PreviewText(b->Preview));
        }
    }
};

}  // namespace

CBookmarkListBox::CBookmarkListBox(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("BookmarkList"));
    setItemDelegate(new BookmarkItemDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
}

void CBookmarkListBox::wheelEvent(QWheelEvent* event)
{
    const int dy = event->angleDelta().y();
    if (dy == 0) {
        QListWidget::wheelEvent(event);
        return;
    }
    // Scrolling is by items here, so the scroll bar's value is the first item shown.
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + (dy > 0 ? -3 : 3));
    event->accept();
}

CZqBookmarkPane::CZqBookmarkPane(QWidget* parent) : CZqPaneWithBorder(parent)
{
    toolbar_ = new QToolBar(this);
    toolbar_->setIconSize(QSize(16, 16));
    edit_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), tr("Edit Bookmark"));
    delete_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_DialogDiscardButton), tr("Delete Bookmark"));
    removeAll_ = toolbar_->addAction(style()->standardIcon(QStyle::SP_TrashIcon), tr("Remove All Bookmarks"));
    connect(edit_, &QAction::triggered, this, &CZqBookmarkPane::EditSelected);
    connect(delete_, &QAction::triggered, this, &CZqBookmarkPane::DeleteSelected);
    connect(removeAll_, &QAction::triggered, this, &CZqBookmarkPane::RemoveAll);

    list_ = new CBookmarkListBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(list_, 1);

    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        SelectInView();
        UpdateActions();
    });
    // A click on the item already selected selects its range again, as the view may have moved on.
    connect(list_, &QListWidget::itemClicked, this, [this] { SelectInView(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    UpdateActions();
}

void CZqBookmarkPane::SetTarget(CZqDocument* document, CZqView* view)
{
    if (document != document_) {
        disconnect(changed_);
        disconnect(destroyed_);
        document_ = document;
        if (document) {
            changed_ = connect(document, &CZqDocument::BookmarksChanged, this, &CZqBookmarkPane::Rebuild);
            // The items point into the document's list: they go with it.
            destroyed_ = connect(document, &QObject::destroyed, this, [this] {
                list_->clear();
                UpdateActions();
            });
        }
    }
    view_ = view;
    Rebuild();
}

void CZqBookmarkPane::RefreshFor(CZqView* view)
{
    SetTarget(view ? view->Document() : nullptr, view);
}

void CZqBookmarkPane::Rebuild()
{
    const CZqBookmark* kept = SelectedBookmark();
    const QSignalBlocker quiet(list_);
    list_->clear();
    if (document_) {
        const BookmarkList& bookmarks = document_->Bookmarks();
        for (int i = 0; i < bookmarks.Count(); ++i) {
            CZqBookmark* b = bookmarks.At(i);
            auto* item = new QListWidgetItem(b->Name, list_);
            item->setData(kBookmarkRole, QVariant::fromValue(static_cast<void*>(b)));
            item->setToolTip(tr("%1\nOffset 0x%2, %3 bytes").arg(b->Name).arg(b->Offset, 0, 16).arg(b->Length));
            if (b == kept)
                list_->setCurrentItem(item);
        }
    }
    UpdateActions();
}

CZqBookmark* CZqBookmarkPane::SelectedBookmark() const
{
    const QListWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected() || !document_)
        return nullptr;
    CZqBookmark* b = BookmarkOf(list_->indexFromItem(item));
    // The item may outlive its bookmark by one rebuild; trust only what the list still holds.
    const BookmarkList& bookmarks = document_->Bookmarks();
    for (int i = 0; i < bookmarks.Count(); ++i)
        if (bookmarks.At(i) == b)
            return b;
    return nullptr;
}

void CZqBookmarkPane::SelectInView()
{
    const CZqBookmark* b = SelectedBookmark();
    if (b && view_)
        view_->SelectRange(b->Offset, int64_t(b->Offset) + b->Length);
}

void CZqBookmarkPane::UpdateActions()
{
    const bool selected = SelectedBookmark() != nullptr;
    edit_->setEnabled(selected);
    delete_->setEnabled(selected);
    removeAll_->setEnabled(document_ && !document_->Bookmarks().IsEmpty());
}

void CZqBookmarkPane::EditSelected()
{
    CZqBookmark* b = SelectedBookmark();
    if (!b)
        return;
    CZqBookmarkDialog dialog(*b, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog waited for the user: the bookmark may have gone meanwhile.
    b = SelectedBookmark();
    if (!b)
        return;
    dialog.ApplyTo(*b);
    document_->BookmarksEdited();
    emit BookmarksEdited();
}

void CZqBookmarkPane::DeleteSelected()
{
    const CZqBookmark* b = SelectedBookmark();
    if (!b)
        return;
    document_->Bookmarks().Remove(b);
    document_->BookmarksEdited();
    emit BookmarksEdited();
}

void CZqBookmarkPane::RemoveAll()
{
    if (!document_ || document_->Bookmarks().IsEmpty())
        return;
    document_->Bookmarks().Clear();
    document_->BookmarksEdited();
    emit BookmarksEdited();
}

}  // namespace orbvane
