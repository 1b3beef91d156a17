/*
 * Fills a two-column grid with one row per value caption and, on each refresh, writes into the
 * second column how the bytes at the active hex view's reading offset decode under the current
 * byte-order and number-format settings. SetTarget watches one document's BytesChanged and folds a
 * burst of edits into one deferred RefreshFor. RefreshFor can also be called directly when the
 * view or caret changes. Hidden rows are kept in the shared settings as a list of captions:
 * SetRowHidden and ShowAllRows edit that list, and ApplyHiddenRows makes the grid match it.
 */
#include "panes/CZqValuePane.h"

#include "document/CZqDocument.h"
#include "values/ValueRows.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "panes/ReadingOffset.h"
#include "settings/Settings.h"

#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orbvane {

// Builds one non-editable row per caption, in the order ValueRowCaptions gives, so RowText(int)
// indexes that order; rows hidden in the settings are hidden before the pane is first shown.
CZqValuePane::CZqValuePane(QWidget* parent) : CZqPaneWithBorder(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    toolbar_ = new QToolBar(this);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setObjectName(QStringLiteral("valuesToolbar"));
    layout->addWidget(toolbar_);

    grid_ = new QTreeWidget(this);
    grid_->setObjectName(QStringLiteral("valuesGrid"));
    grid_->setColumnCount(2);
    grid_->setHeaderHidden(true);
    grid_->setRootIsDecorated(false);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setAlternatingRowColors(false);
    grid_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid_->header()->setStretchLastSection(true);
    for (const char* caption : ValueRowCaptions()) {
        auto* row = new QTreeWidgetItem(grid_, QStringList{QString::fromLatin1(caption), QString()});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        row->setBackground(1, Qt::white);
    }
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, &CZqValuePane::ShowRowMenu);
    ApplyHiddenRows();
    layout->addWidget(grid_, 1);
}

// A linear search by caption that returns null when no row has it, which lets SetRowHidden and
// IsRowHidden ignore unknown captions.
QTreeWidgetItem* CZqValuePane::RowItem(const QString& caption) const
{
    for (int i = 0; i < grid_->topLevelItemCount(); ++i)
        if (grid_->topLevelItem(i)->text(0) == caption)
            return grid_->topLevelItem(i);
    return nullptr;
}

void CZqValuePane::ApplyHiddenRows()
{
    const QStringList& hidden = GetSettings().HiddenValueRows;
    for (int i = 0; i < grid_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = grid_->topLevelItem(i);
        row->setHidden(hidden.contains(row->text(0)));
    }
}

// Removing before appending keeps each caption in the list at most once, and a caption with no row
// is never stored; hiding the same row twice leaves one entry.
void CZqValuePane::SetRowHidden(const QString& caption, bool hidden)
{
    QStringList& list = GetSettings().HiddenValueRows;
    list.removeAll(caption);
    if (hidden && RowItem(caption))
        list.append(caption);
    ApplyHiddenRows();
}

bool CZqValuePane::IsRowHidden(const QString& caption) const
{
    const QTreeWidgetItem* row = RowItem(caption);
    return row && row->isHidden();
}

void CZqValuePane::ShowAllRows()
{
    GetSettings().HiddenValueRows.clear();
    ApplyHiddenRows();
}

void CZqValuePane::ShowRowMenu(const QPoint& at)
{
    QMenu menu(this);
    if (QTreeWidgetItem* row = grid_->itemAt(at)) {
        const QString caption = row->text(0);
        // The Hide action appears only when the click lands on a row; a click on empty grid space
        // offers just "Show All Rows".
        menu.addAction(tr("Hide \u201C%1\u201D").arg(caption), this, [this, caption] { SetRowHidden(caption, true); });
    }
    QAction* all = menu.addAction(tr("Show All Rows"), this, [this] { ShowAllRows(); });
    all->setEnabled(!GetSettings().HiddenValueRows.isEmpty());
    menu.exec(grid_->viewport()->mapToGlobal(at));
}

void CZqValuePane::AddToolbarActions(const QList<QAction*>& actions)
{
    toolbar_->addActions(actions);
}

void CZqValuePane::SetTarget(CZqDocument* document, CZqView* view)
{
    // Reconnecting only when the document changes keeps a single BytesChanged connection; the
    // refresh at the end runs either way, so a new view of the same document is still read.
    if (document != document_) {
        disconnect(bytes_);
        document_ = document;
        if (document) {
            // An edit under the caret changes the values; a burst of edits refreshes once.
            bytes_ = connect(document, &CZqDocument::BytesChanged, this, [this] {
                if (refreshPending_)
                    return;
                refreshPending_ = true;
                // The zero-delay timer fires after the current burst of signals, and
                // refreshPending_ drops every BytesChanged until then. view_ is a QPointer, so a
                // view deleted in the meantime reaches RefreshFor as null and the values are
                // cleared.
                QTimer::singleShot(0, this, [this] {
                    refreshPending_ = false;
                    RefreshFor(view_);
                });
            });
        }
    }
    RefreshFor(view);
}

void CZqValuePane::RefreshFor(CZqView* view)
{
    view_ = view;
    // Values are read only in hex mode; no view, or any other mode, blanks column 1, while view_
    // still records the view for later deferred refreshes.
    if (!view || view->GetViewMode() != ViewMode::Hex) {
        Clear();
        return;
    }
    const IByteStore& store = view->Document()->Store();
    const Offset length = store.GetLength();
    // The offset is clamped to [0, length] and count stops at the end, so with length 10 and
    // offset 8 only 2 bytes are read; the rest of the zeroed buffer stays 0, and count tells
    // ReadValueRows how many bytes are real.
    const Offset caret = std::clamp<Offset>(ReadingOffset(*view), 0, length);
    const Offset count = std::min<Offset>(Offset(ValueWindowSize), length - caret);
    uint8_t bytes[ValueWindowSize] = {};
    if (count > 0)
        store.GetBytes(caret, caret + count, bytes);
    const Settings& s = GetSettings();
    ValueDisplayOptions options;
    options.bigEndian = s.ByteOrder != 0;
    options.hexadecimal = s.ValueFormat != 0;
    const std::vector<ValueRow> rows = ReadValueRows(bytes, size_t(count), options);
    // Updates are paused so the grid repaints once rather than once per row; only as many rows as
    // both the result and the grid hold are written.
    grid_->setUpdatesEnabled(false);
    for (int i = 0; i < int(rows.size()) && i < grid_->topLevelItemCount(); ++i)
        grid_->topLevelItem(i)->setText(1, QString::fromStdString(rows[size_t(i)].text));
    grid_->setUpdatesEnabled(true);
}

QString CZqValuePane::RowText(int row) const
{
    const QTreeWidgetItem* item = grid_->topLevelItem(row);
    return item ? item->text(1) : QString();
}

QString CZqValuePane::RowText(const QString& caption) const
{
    const QTreeWidgetItem* item = RowItem(caption);
    return item ? item->text(1) : QString();
}

void CZqValuePane::Clear()
{
    for (int i = 0; i < grid_->topLevelItemCount(); ++i)
        grid_->topLevelItem(i)->setText(1, QString());
}

}  // namespace orbvane
