#include "panes/StructureModel.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>

#include <algorithm>
#include <cctype>

namespace orbvane {

namespace {

bool CaptionLess(const CZqPropertyGridItemBase* a, const CZqPropertyGridItemBase* b)
{
    const std::string& x = a->GetCaption();
    const std::string& y = b->GetCaption();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
        return std::tolower(static_cast<unsigned char>(l)) < std::tolower(static_cast<unsigned char>(r));
    });
}

// Row texts carry bytes of the data and of the headers: each byte is its Latin-1 character.
QString Text(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), int(bytes.size()));
}

}  // namespace

StructureModel::StructureModel(QObject* parent) : QAbstractItemModel(parent)
{
    main_.SetCaption("Main");
}

void StructureModel::AddRows(std::vector<std::unique_ptr<CZqPropertyGridItemStruct>> rows)
{
    if (rows.empty())
        return;
    // Sorting moves rows between places: the view is told the layout changed, and the
    // persistent indexes (the selection, the expanded rows) follow their rows.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<const CZqPropertyGridItemBase*> rowsBefore;
    for (const QModelIndex& index : before)
        rowsBefore.push_back(RowAt(index));
    for (auto& row : rows) {
        topLevel_.push_back(row.get());
        rows_.push_back(std::move(row));
    }
    std::stable_sort(topLevel_.begin(), topLevel_.end(), CaptionLess);
    for (size_t i = 0; i < topLevel_.size(); ++i) {
        places_[topLevel_[i]] = {&main_, 0};
        topRows_[topLevel_[i]] = int(i);
    }
    QModelIndexList after;
    for (size_t i = 0; i < rowsBefore.size(); ++i) {
        const CZqPropertyGridItemBase* row = rowsBefore[i];
        const int column = before[int(i)].column();
        if (row == &main_) {
            after.append(index(0, column));
            continue;
        }
        const auto top = topRows_.constFind(row);
        if (top != topRows_.constEnd()) {
            after.append(createIndex(*top, column, const_cast<CZqPropertyGridItemBase*>(row)));
            continue;
        }
        // Deeper rows keep their row number under an unchanged parent.
        after.append(before[int(i)]);
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void StructureModel::Clear()
{
    beginResetModel();
    topLevel_.clear();
    places_.clear();
    topRows_.clear();
    rows_.clear();
    endResetModel();
}

void StructureModel::Refresh(const uint8_t* bytes, size_t length, const ValueDisplayOptions& options)
{
    for (const auto& row : rows_) {
        const uint8_t* cursor = bytes;
        row->Update(cursor, bytes + length, options);
    }
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(0, OffsetColumn));  // the views repaint all rows
}

const CZqPropertyGridItemBase* StructureModel::RowAt(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<const CZqPropertyGridItemBase*>(index.internalPointer()) : nullptr;
}

QModelIndex StructureModel::FindTopLevel(const QString& caption) const
{
    for (size_t i = 0; i < topLevel_.size(); ++i) {
        if (Text(topLevel_[i]->GetCaption()) == caption)
            return createIndex(int(i), 0, const_cast<CZqPropertyGridItemBase*>(topLevel_[i]));
    }
    return {};
}

const CZqPropertyGridItemBase* StructureModel::ChildAt(const CZqPropertyGridItemBase* parent, int row) const
{
    if (row < 0)
        return nullptr;
    if (!parent)
        return row == 0 ? &main_ : nullptr;
    if (parent == &main_)
        return size_t(row) < topLevel_.size() ? topLevel_[size_t(row)] : nullptr;
    return size_t(row) < parent->Children().size() ? parent->Children()[size_t(row)].get() : nullptr;
}

int StructureModel::ChildCount(const CZqPropertyGridItemBase* parent) const
{
    if (!parent)
        return 1;
    if (parent == &main_)
        return int(topLevel_.size());
    return int(parent->Children().size());
}

QModelIndex StructureModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column > OffsetColumn || (parent.isValid() && parent.column() != CaptionColumn))
        return {};
    const CZqPropertyGridItemBase* parentRow = RowAt(parent);
    const CZqPropertyGridItemBase* child = ChildAt(parentRow, row);
    if (!child)
        return {};
    if (parentRow && parentRow != &main_)
        places_.insert(child, {parentRow, parent.row()});
    return createIndex(row, column, const_cast<CZqPropertyGridItemBase*>(child));
}

QModelIndex StructureModel::parent(const QModelIndex& child) const
{
    const CZqPropertyGridItemBase* row = RowAt(child);
    if (!row || row == &main_)
        return {};
    const auto it = places_.constFind(row);
    if (it == places_.constEnd() || !it->parent)
        return {};
    if (it->parent == &main_)
        return MainIndex();
    // A top-level parent moves when later headers' rows sort in before it.
    const auto top = topRows_.constFind(it->parent);
    const int parentRow = top != topRows_.constEnd() ? *top : it->parentRow;
    return createIndex(parentRow, 0, const_cast<CZqPropertyGridItemBase*>(it->parent));
}

int StructureModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != CaptionColumn)
        return 0;
    return ChildCount(RowAt(parent));
}

int StructureModel::columnCount(const QModelIndex&) const
{
    return 4;
}

QVariant StructureModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case CaptionColumn: return tr("Name");
    case ValueColumn: return tr("Value");
    case TypeColumn: return tr("Type");
    case OffsetColumn: return tr("Offset");
    default: return {};
    }
}

QVariant StructureModel::data(const QModelIndex& index, int role) const
{
    const CZqPropertyGridItemBase* row = RowAt(index);
    if (!row)
        return {};
    const bool isMain = row == &main_;
    const bool isStruct = dynamic_cast<const CZqPropertyGridItemStruct*>(row) != nullptr;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == CaptionColumn)
            return Text(row->GetCaption());
        if (isMain)
            return {};
        if (index.column() == TypeColumn)
            return Text(row->GetTypeName());
        if (index.column() == OffsetColumn)
            return QStringLiteral("+%1h").arg(QString::number(uint32_t(row->GetOffset()), 16).toUpper());
        return Text(row->GetValue());
    case Qt::ToolTipRole:
        // The whole name, however narrow the column, then what the row is.
        return row->GetDescription().empty() ? Text(row->GetCaption())
                                             : Text(row->GetCaption()) + QLatin1Char('\n') + Text(row->GetDescription());
    case Qt::FontRole:
        if (isMain || (isStruct && static_cast<const CZqPropertyGridItemStruct*>(row)->IsTopLevel())) {
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (isStruct && index.column() == ValueColumn)
            return QColor(0, 70, 160);
        return {};
    case Qt::BackgroundRole:
        if (isMain)
            return QApplication::palette().color(QPalette::Button);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags StructureModel::flags(const QModelIndex& index) const
{
    return RowAt(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace orbvane
