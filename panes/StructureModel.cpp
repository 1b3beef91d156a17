/*
 * Presents parsed structure rows as a four-column tree below one synthetic "Main" row. AddRows
 * takes ownership of top-level struct rows and their optional other names and keeps them sorted by
 * caption without regard to case; ApplyFilter rebuilds the visible list topLevel_ and its reverse
 * map topRows_ from the lowercased needle that SetFilter sets. Each index carries its row object's
 * pointer: index() records each deeper child's parent and the parent's row in places_ as the view
 * asks for it, and parent() reads that back, preferring the position in topRows_ because sorting
 * and filtering move top-level rows. Refresh re-reads visible rows' values from a byte buffer.
 */
#include "panes/StructureModel.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>

#include <algorithm>
#include <cctype>

namespace orbvane {

namespace {

// Compares byte by byte after tolower; used with stable_sort, so rows with equal captions keep the
// order they were added in.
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
    // main_ is owned by the model itself and always sits at row 0 of the root.
    main_.SetCaption("Main");
}

void StructureModel::AddRows(std::vector<std::unique_ptr<CZqPropertyGridItemStruct>> rows,
                             std::vector<std::string> otherNames)
{
    if (rows.empty())
        return;
    // Sorting moves rows between places: the view is told the layout changed, and the
    // persistent indexes (the selection, the expanded rows) follow their rows.
    emit layoutAboutToBeChanged();
    // The persistent indexes and the rows they point at are captured before sorting so each can be
    // matched to its new place afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<const CZqPropertyGridItemBase*> rowsBefore;
    for (const QModelIndex& index : before)
        rowsBefore.push_back(RowAt(index));
    for (size_t i = 0; i < rows.size(); ++i) {
        auto& row = rows[i];
        // otherNames may be shorter than rows; rows past its end or with an empty name get no
        // entry.
        if (i < otherNames.size() && !otherNames[i].empty()) {
            // The lowercased copy serves the filter; the original is kept for OtherNames.
            std::string lower = otherNames[i];
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            otherNames_.insert(row.get(), std::move(otherNames[i]));
            otherNamesLower_.insert(row.get(), std::move(lower));
        }
        all_.push_back(row.get());
        // Top-level rows hang under main_, whose own row is 0.
        places_[row.get()] = {&main_, 0};
        rows_.push_back(std::move(row));
    }
    // All rows, old and new, are re-sorted on every call.
    std::stable_sort(all_.begin(), all_.end(), CaptionLess);
    ApplyFilter();
    QModelIndexList after;
    for (size_t i = 0; i < rowsBefore.size(); ++i) {
        const CZqPropertyGridItemBase* row = rowsBefore[i];
        const int column = before[int(i)].column();
        if (row == &main_) {
            after.append(index(0, column));
            continue;
        }
        // A top-level row still visible takes its new position from topRows_.
        const auto top = topRows_.constFind(row);
        if (top != topRows_.constEnd()) {
            after.append(createIndex(*top, column, const_cast<CZqPropertyGridItemBase*>(row)));
            continue;
        }
        // A top-level row missing from topRows_ has been filtered out, so its persistent index
        // becomes invalid.
        if (places_.value(row).parent == &main_) {
            after.append(QModelIndex());  // hidden by the filter
            continue;
        }
        // Deeper rows keep their row number under an unchanged parent.
        after.append(before[int(i)]);
    }
    // Persistent indexes must be moved before layoutChanged so the view restores selection and
    // expansion onto the right rows.
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void StructureModel::ApplyFilter()
{
    topLevel_.clear();
    topRows_.clear();
    const auto lower = [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); };
    for (const CZqPropertyGridItemBase* row : all_) {
        const std::string& caption = row->GetCaption();
        // An empty needle lets every row through. Otherwise each caption character is lowercased
        // and compared with the already lowercased needle: "dos" matches "IMAGE_DOS_HEADER". Rows
        // whose caption fails are tried against their lowercased other names.
        if (!needle_.empty() &&
            std::search(caption.begin(), caption.end(), needle_.begin(), needle_.end(),
                        [&](char a, char b) { return lower(a) == b; }) == caption.end()) {
            const auto other = otherNamesLower_.constFind(row);
            if (other == otherNamesLower_.constEnd() || other->find(needle_) == std::string::npos)
                continue;
        }
        // topRows_ maps each visible row to its position in topLevel_, which parent() and AddRows
        // use.
        topRows_.insert(row, int(topLevel_.size()));
        topLevel_.push_back(row);
    }
}

void StructureModel::SetFilter(const QString& text)
{
    // Unchanged text skips the reset, so the view keeps its expansion and selection.
    if (text == filter_)
        return;
    // A whole new list of rows: the view drops its state and asks again, lazily.
    beginResetModel();
    filter_ = text;
    const QByteArray bytes = text.toLatin1();
    needle_.clear();
    for (char c : bytes)
        needle_ += char(std::tolower(static_cast<unsigned char>(c)));
    ApplyFilter();
    endResetModel();
}

void StructureModel::Clear()
{
    // rows_ owns the row objects; the other containers only point into them, and all are cleared
    // inside one reset.
    beginResetModel();
    all_.clear();
    topLevel_.clear();
    places_.clear();
    topRows_.clear();
    otherNames_.clear();
    otherNamesLower_.clear();
    rows_.clear();
    endResetModel();
}

std::string StructureModel::OtherNames(const CZqPropertyGridItemBase* row) const
{
    // Returns an empty string for a row with no other names.
    return otherNames_.value(row);
}

void StructureModel::Refresh(const uint8_t* bytes, size_t length, const ValueDisplayOptions& options)
{
    // Only visible rows are updated, each with its own cursor starting at bytes, so every
    // top-level row reads from the buffer's start.
    for (const CZqPropertyGridItemBase* shown : topLevel_) {
        auto* row = const_cast<CZqPropertyGridItemBase*>(shown);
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
        // Compares against the caption as Latin-1 text and returns the first visible match;
        // filtered-out rows are never found.
        if (Text(topLevel_[i]->GetCaption()) == caption)
            return createIndex(int(i), 0, const_cast<CZqPropertyGridItemBase*>(topLevel_[i]));
    }
    return {};
}

const CZqPropertyGridItemBase* StructureModel::ChildAt(const CZqPropertyGridItemBase* parent, int row) const
{
    if (row < 0)
        return nullptr;
    // The invisible root has exactly one child, Main.
    if (!parent)
        return row == 0 ? &main_ : nullptr;
    if (parent == &main_)
        return size_t(row) < topLevel_.size() ? topLevel_[size_t(row)] : nullptr;
    return size_t(row) < parent->Children().size() ? parent->Children()[size_t(row)].get() : nullptr;
}

int StructureModel::ChildCount(const CZqPropertyGridItemBase* parent) const
{
    // The root counts one row, Main.
    if (!parent)
        return 1;
    if (parent == &main_)
        return int(topLevel_.size());
    return int(parent->Children().size());
}

QModelIndex StructureModel::index(int row, int column, const QModelIndex& parent) const
{
    // Children exist only under the caption column.
    if (column < 0 || column > OffsetColumn || (parent.isValid() && parent.column() != CaptionColumn))
        return {};
    const CZqPropertyGridItemBase* parentRow = RowAt(parent);
    const CZqPropertyGridItemBase* child = ChildAt(parentRow, row);
    if (!child)
        return {};
    // Deeper children record their parent and the parent's row when first asked for; top-level
    // rows already got theirs in AddRows.
    if (parentRow && parentRow != &main_)
        places_.insert(child, {parentRow, parent.row()});
    return createIndex(row, column, const_cast<CZqPropertyGridItemBase*>(child));
}

QModelIndex StructureModel::parent(const QModelIndex& child) const
{
    const CZqPropertyGridItemBase* row = RowAt(child);
    // Main and the root have no parent index.
    if (!row || row == &main_)
        return {};
    const auto it = places_.constFind(row);
    // A row never reached through index() has no place and so gets no parent.
    if (it == places_.constEnd() || !it->parent)
        return {};
    if (it->parent == &main_)
        return MainIndex();
    // A top-level parent moves when later headers' rows sort in before it.
    const auto top = topRows_.constFind(it->parent);
    // Deeper parents fall back to the row recorded when their child's index was made.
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
    // The dynamic_cast decides which rows count as structs for bold captions and coloured values.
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
        // Main and top-level structs are bold; nested rows use the default font.
        if (isMain || (isStruct && static_cast<const CZqPropertyGridItemStruct*>(row)->IsTopLevel())) {
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        // Struct rows show their value in blue in the value column only.
        if (isStruct && index.column() == ValueColumn)
            return QColor(0, 70, 160);
        return {};
    case Qt::BackgroundRole:
        // Main is shaded with the palette's button colour so it reads as a heading.
        if (isMain)
            return QApplication::palette().color(QPalette::Button);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags StructureModel::flags(const QModelIndex& index) const
{
    // Rows can be selected but not edited or dragged.
    return RowAt(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace orbvane
