/*
 * Exposes a built navigation tree as a read-only Qt item model. NavigationSnapshot::Build or
 * Message produces the tree together with a map from each item's address to its parent and row,
 * and SetSnapshot swaps a whole snapshot in under a model reset. Each index carries a pointer to
 * its NavigationItem: index() walks down through the children vectors, while parent() looks up the
 * map, so the snapshot's vectors must not change once indexed. Value texts and drags read bytes
 * through Window from the snapshot's own byte source; the expanded set only decides which folder
 * icon a storage item shows.
 */
#include "panes/NavigationModel.h"

#include "panes/PaneIcons.h"

#include <QApplication>
#include <QFont>
#include <QMimeData>
#include <QPalette>

#include <algorithm>

namespace orbvane {

namespace {

// Returned by reference when there is no snapshot, so it has to outlive every call.
const std::vector<NavigationItem> kNoItems;

// Records every item's parent (null for roots) and row under the item's address. These are
// addresses inside the children vectors, so nothing may add to the tree after this runs.
void IndexPlaces(NavigationSnapshot& snapshot)
{
    // An explicit stack: a page may nest elements deeper than the thread's stack allows.
    std::vector<const NavigationItem*> pending;
    const auto& roots = snapshot.result.tree.roots;
    for (size_t i = 0; i < roots.size(); ++i) {
        snapshot.places[&roots[i]] = {nullptr, int(i)};
        pending.push_back(&roots[i]);
    }
    while (!pending.empty()) {
        const NavigationItem* item = pending.back();
        pending.pop_back();
        for (size_t i = 0; i < item->children.size(); ++i) {
            snapshot.places[&item->children[i]] = {item, int(i)};
            pending.push_back(&item->children[i]);
        }
    }
}

}  // namespace

std::shared_ptr<NavigationSnapshot> NavigationSnapshot::Build(const std::string& title, SnapshotPtr bytes,
                                                              const std::atomic<bool>* stop,
                                                              std::function<void(uint64_t, uint64_t)> progress)
{
    auto snapshot = std::make_shared<NavigationSnapshot>();
    snapshot->bytes = std::move(bytes);
    // Without bytes the result stays an empty default tree, and indexing still runs so places
    // stays consistent with it.
    if (snapshot->bytes)
        snapshot->result = BuildNavigationTree(title, *snapshot->bytes, stop, std::move(progress));
    IndexPlaces(*snapshot);
    return snapshot;
}

std::vector<uint8_t> NavigationSnapshot::Window(int64_t offset, int64_t length) const
{
    std::vector<uint8_t> out;
    // Returns an empty vector for no bytes, a negative offset, a length of zero or less, or an
    // offset at or past the end.
    if (!bytes || offset < 0 || length <= 0 || offset >= bytes->Length())
        return out;
    // Clamps to the end: offset 950, length 100 in 1000 bytes gives 50. The second resize trims to
    // what Read actually returned.
    out.resize(size_t(std::min<int64_t>(length, bytes->Length() - offset)));
    out.resize(size_t(bytes->Read(offset, Offset(out.size()), out.data())));
    return out;
}

std::shared_ptr<NavigationSnapshot> NavigationSnapshot::Message(const std::string& text)
{
    auto snapshot = std::make_shared<NavigationSnapshot>();
    // A message snapshot has no bytes, so Window always returns empty for it.
    snapshot->result.tree.roots.push_back(MakeMessageItem(text, true));
    IndexPlaces(*snapshot);
    return snapshot;
}

NavigationModel::NavigationModel(QObject* parent) : QAbstractItemModel(parent) {}

void NavigationModel::SetSnapshot(std::shared_ptr<const NavigationSnapshot> snapshot)
{
    // A reset is needed because every old index points into the old tree; expanded_ holds
    // addresses from that tree and is cleared with it.
    beginResetModel();
    snapshot_ = std::move(snapshot);
    expanded_.clear();
    endResetModel();
}

const NavigationItem* NavigationModel::ItemAt(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<const NavigationItem*>(index.internalPointer()) : nullptr;
}

QModelIndex NavigationModel::IndexOf(const NavigationItem* item) const
{
    if (!snapshot_ || !item)
        return {};
    const auto it = snapshot_->places.find(item);
    // Indexes built here are always in column 0, at the row recorded by IndexPlaces.
    return it == snapshot_->places.end() ? QModelIndex() : createIndex(it->second.row, 0, const_cast<NavigationItem*>(item));
}

void NavigationModel::SetExpanded(const QModelIndex& index, bool expanded)
{
    const NavigationItem* item = ItemAt(index);
    // Only items with one of the two storage icons are tracked; for any other item the call does
    // nothing.
    if (!item || (item->icon != IconStorage && item->icon != IconStorageExpanded))
        return;
    if (expanded)
        expanded_.insert(item);
    else
        expanded_.remove(item);
    const QModelIndex first = index.siblingAtColumn(LabelColumn);
    // Only the label column's decoration changes, so only that cell is reported.
    emit dataChanged(first, first, {Qt::DecorationRole});
}

const std::vector<NavigationItem>& NavigationModel::ChildrenOf(const QModelIndex& parent) const
{
    if (!snapshot_)
        return kNoItems;
    if (!parent.isValid())
        return snapshot_->result.tree.roots;
    // A valid parent from either column works, since both columns carry the same item pointer.
    return ItemAt(parent)->children;
}

QModelIndex NavigationModel::index(int row, int column, const QModelIndex& parent) const
{
    const auto& children = ChildrenOf(parent);
    // Only two columns exist, label and value.
    if (row < 0 || size_t(row) >= children.size() || column < 0 || column > ValueColumn)
        return {};
    return createIndex(row, column, const_cast<NavigationItem*>(&children[size_t(row)]));
}

QModelIndex NavigationModel::parent(const QModelIndex& child) const
{
    const NavigationItem* item = ItemAt(child);
    if (!item || !snapshot_)
        return {};
    const auto it = snapshot_->places.find(item);
    if (it == snapshot_->places.end() || !it->second.parent)
        return {};
    // The parent's index is always in column 0.
    return IndexOf(it->second.parent);
}

int NavigationModel::rowCount(const QModelIndex& parent) const
{
    // Only the label column has children, so expansion hangs off the first column.
    if (parent.isValid() && parent.column() != LabelColumn)
        return 0;
    // Clamped so a huge children vector cannot overflow the int row count.
    return int(std::min<size_t>(ChildrenOf(parent).size(), size_t(INT32_MAX)));
}

int NavigationModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant NavigationModel::data(const QModelIndex& index, int role) const
{
    const NavigationItem* item = ItemAt(index);
    if (!item)
        return {};
    const bool label = index.column() == LabelColumn;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        if (label)
            return QString::fromStdString(item->label);
        // Only the start of a long range is shown; the drag carries all of it.
        NavigationItem shown;  // not a copy: that would copy every child too
        shown.value = item->value;
        shown.valueFromDocument = item->valueFromDocument;
        shown.valueEncoding = item->valueEncoding;
        shown.hasRange = item->hasRange;
        shown.offset = item->offset;
        shown.length = item->length;
        // A range taken from the document is cut to kShownValueLength: a 10,000-byte range is
        // shown as its first 256 bytes.
        if (shown.valueFromDocument)
            shown.length = std::min<int64_t>(shown.length, kShownValueLength);
        // Only the shown bytes are read, as a window of their own.
        std::vector<uint8_t> window;
        if (shown.valueFromDocument && shown.hasRange && shown.offset >= 0) {
            window = snapshot_->Window(shown.offset, shown.length);
            // The copy's offset becomes 0 because the window's first byte is the item's first
            // byte.
            shown.offset = 0;
        }
        // window.data() may be null when no window was read; the size is 0 then.
        QString text = QString::fromStdString(ItemValueText(shown, window.data(), window.size()));
        // Line breaks and tabs become spaces so the text stays on one line in the row and the
        // tooltip.
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\t'), QLatin1Char(' '));
        return text;
    }
    case Qt::DecorationRole:
        if (!label)
            return {};
        // A storage item the view has expanded shows the expanded icon instead of its own.
        if (item->icon == IconStorage && expanded_.contains(item))
            return NavigationIconAt(IconStorageExpanded);
        return NavigationIconAt(item->icon);
    case Qt::FontRole:
        if (item->bold && label) {
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        // The value column is always grey; the label is grey only for muted items, otherwise no
        // colour is returned and the delegate uses black.
        if (!label || item->muted)
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags NavigationModel::flags(const QModelIndex& index) const
{
    const NavigationItem* item = ItemAt(index);
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only HTML element items with a byte range can be dragged; mimeData applies the same test.
    if (item->hasRange && item->kind == NavigationKind::HtmlElement)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList NavigationModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* NavigationModel::mimeData(const QModelIndexList& indexes) const
{
    // The first qualifying index wins and the rest are ignored; nullptr is returned when none
    // qualify.
    for (const QModelIndex& index : indexes) {
        const NavigationItem* item = ItemAt(index);
        if (!item || !item->hasRange || item->kind != NavigationKind::HtmlElement || !snapshot_)
            continue;
        // The dragged range only, read from the snapshot the tree was built from.
        const std::vector<uint8_t> bytes = snapshot_->Window(item->offset, item->length);
        // The caller of mimeData takes ownership of the returned object, as Qt's drag code
        // expects.
        auto* mime = new QMimeData;
        // Raw bytes map one to one onto Latin-1 characters; other encodings are converted from
        // UTF-16 through UTF-8.
        if (item->valueEncoding == TextEncoding::Bytes)
            mime->setText(QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
        else
            mime->setText(QString::fromStdString(Utf16ToUtf8(bytes.data(), bytes.size(), item->valueEncoding)));
        return mime;
    }
    return nullptr;
}

}  // namespace orbvane
