#pragma once
// The structure pane's rows as an item model: the "Main" category at the top, every
// delivered top-level structure under it sorted by caption, their field rows below. The
// rows belong to the model; header threads hand theirs over on the user-interface thread.
#include "headers/StructureRows.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace orbvane {

class StructureModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { CaptionColumn = 0, ValueColumn = 1, TypeColumn = 2, OffsetColumn = 3 };

    explicit StructureModel(QObject* parent = nullptr);

    // Adds top-level structure rows (already built) and re-sorts the top level by caption.
    // otherNames (by row, may be shorter): the other names each structure goes by, which the
    // filter finds too (its typedef names and pointer typedefs).
    void AddRows(std::vector<std::unique_ptr<CZqPropertyGridItemStruct>> rows,
                 std::vector<std::string> otherNames = {});
    // The other names given for a top-level row ("" when none).
    std::string OtherNames(const CZqPropertyGridItemBase* row) const;
    // Removes every structure row (the headers are read again for another target).
    void Clear();
    // Shows only the top-level structures whose name, or one of its other names, holds text
    // (any case; empty: all).
    void SetFilter(const QString& text);
    const QString& Filter() const { return filter_; }
    // Updates every shown top-level row from bytes (may be empty); the values repaint. Rows
    // the filter hides are read again when they are shown and the pane refreshes.
    void Refresh(const uint8_t* bytes, size_t length, const ValueDisplayOptions& options);

    const CZqPropertyGridItemBase* RowAt(const QModelIndex& index) const;
    const CZqPropertyGridItemBase& Main() const { return main_; }
    // Top-level structures shown (after the filter).
    int TopLevelCount() const { return int(topLevel_.size()); }
    // The top-level row captioned caption (the first of equal ones), or an invalid index.
    QModelIndex FindTopLevel(const QString& caption) const;
    QModelIndex MainIndex() const { return createIndex(0, 0, const_cast<CZqPropertyGridCategory*>(&main_)); }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Place {
        const CZqPropertyGridItemBase* parent = nullptr;
        int parentRow = 0;
    };
    const CZqPropertyGridItemBase* ChildAt(const CZqPropertyGridItemBase* parent, int row) const;
    int ChildCount(const CZqPropertyGridItemBase* parent) const;

    CZqPropertyGridCategory main_;
    std::vector<std::unique_ptr<CZqPropertyGridItemStruct>> rows_;
    void ApplyFilter();

    std::vector<const CZqPropertyGridItemBase*> all_;       // every top-level row, sorted by caption
    std::vector<const CZqPropertyGridItemBase*> topLevel_;  // the shown ones, in the same order
    QString filter_;
    std::string needle_;  // the filter's bytes, lower case
    // Filled as the view asks for children: where each row shown so far hangs.
    mutable QHash<const CZqPropertyGridItemBase*, Place> places_;
    QHash<const CZqPropertyGridItemBase*, int> topRows_;  // the row of each top-level structure
    QHash<const CZqPropertyGridItemBase*, std::string> otherNames_;       // as given
    QHash<const CZqPropertyGridItemBase*, std::string> otherNamesLower_;  // for the filter
};

}  // namespace orbvane
