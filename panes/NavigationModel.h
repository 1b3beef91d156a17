#pragma once
// The navigation tree as an item model: a read-only view over one built summary and the
// snapshot of the document's bytes it was built from, so that value texts and dragged ranges
// never read bytes the document has since freed or changed.
#include "document/ByteSnapshot.h"
#include "formats/NavigationBuilder.h"

#include <QAbstractItemModel>
#include <QSet>

#include <memory>
#include <unordered_map>
#include <vector>

namespace orbvane {

// A summary built off the user-interface thread, with what the model needs to find parents.
struct NavigationSnapshot {
    SnapshotPtr bytes;  // null for a message tree
    NavigationResult result;
    struct Place {
        const NavigationItem* parent = nullptr;
        int row = 0;
    };
    std::unordered_map<const NavigationItem*, Place> places;

    // Builds the summary of bytes, read in windows, and indexes every item's parent. stop and
    // progress as for BuildNavigationTree.
    static std::shared_ptr<NavigationSnapshot> Build(const std::string& title, SnapshotPtr bytes,
                                                     const std::atomic<bool>* stop = nullptr,
                                                     std::function<void(uint64_t, uint64_t)> progress = {});
    // [offset, offset + length) of the bytes, clamped.
    std::vector<uint8_t> Window(int64_t offset, int64_t length) const;
    // A tree of one bold message item, for no document or an empty one.
    static std::shared_ptr<NavigationSnapshot> Message(const std::string& text);
};

class NavigationModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { LabelColumn = 0, ValueColumn = 1 };
    // The longest value text shown in a row; the rest of a long range is cut.
    static constexpr int kShownValueLength = 256;

    explicit NavigationModel(QObject* parent = nullptr);

    void SetSnapshot(std::shared_ptr<const NavigationSnapshot> snapshot);
    const NavigationSnapshot* Snapshot() const { return snapshot_.get(); }
    const NavigationItem* ItemAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const NavigationItem* item) const;
    // Storage and library items show an open folder while expanded.
    void SetExpanded(const QModelIndex& index, bool expanded);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

private:
    const std::vector<NavigationItem>& ChildrenOf(const QModelIndex& parent) const;

    std::shared_ptr<const NavigationSnapshot> snapshot_;
    QSet<const NavigationItem*> expanded_;
};

}  // namespace orbvane
