/*
 * Lists the decoded instructions of a byte range as a four-column table model and adds rows
 * lazily. Show resets the range and decodes the first batch; the view's canFetchMore and fetchMore
 * calls then each decode up to kRowsPerFetch more from the next window of bytes. rows_ and
 * offsets_ grow together, one file offset per instruction, and next_ marks where the next batch
 * starts. Reads of the store and checks of its length happen under the store's lock.
 */
#include "panes/DisassemblyModel.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <mutex>

namespace orbvane {

namespace {

QString Hex(uint64_t value) { return QStringLiteral("0x") + QString::number(qulonglong(value), 16); }

}  // namespace

DisassemblyModel::DisassemblyModel(QObject* parent) : QAbstractTableModel(parent) {}

void DisassemblyModel::Show(IByteStore* store, std::shared_ptr<const CodeAddresses> addresses,
                            Disassembler* disassembler, Offset start, Offset end)
{
    beginResetModel();
    // Without a disassembler the store is dropped as well, so canFetchMore is false and the table
    // stays empty, which Clear relies on; start is kept at 0 or above, and end at least start.
    store_ = disassembler ? store : nullptr;
    addresses_ = std::move(addresses);
    disassembler_ = disassembler;
    start_ = next_ = std::max<Offset>(start, 0);
    end_ = std::max(end, start_);
    rows_.clear();
    offsets_.clear();
    endResetModel();
    // Decodes the first batch at once, so a view shows rows without having to scroll.
    if (canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
}

void DisassemblyModel::Clear() { Show(nullptr, nullptr, nullptr, 0, 0); }

const Instruction* DisassemblyModel::Row(int row) const
{
    return row >= 0 && size_t(row) < rows_.size() ? &rows_[size_t(row)] : nullptr;
}

Offset DisassemblyModel::RowOffset(int row) const
{
    return row >= 0 && size_t(row) < offsets_.size() ? offsets_[size_t(row)] : -1;
}

uint64_t DisassemblyModel::AddressOf(Offset offset) const
{
    // The file offset serves as the address unless the address map writes a virtual one.
    uint64_t address = uint64_t(offset);
    if (addresses_)
        addresses_->VirtualAddress(uint64_t(offset), address);
    return address;
}

std::optional<Offset> DisassemblyModel::TargetOffset(int row) const
{
    const Instruction* instruction = Row(row);
    if (!instruction || !instruction->hasTarget || !store_)
        return std::nullopt;
    uint64_t offset = instruction->target;
    // In a PE the target is a virtual address and must map back to a file offset; otherwise there
    // is no target offset.
    if (addresses_ && addresses_->IsPe()) {
        if (!addresses_->FileOffset(instruction->target, offset))
            return std::nullopt;
    } else {
        // Addresses are file offsets, but a run that started inside an unmapped stretch of a
        // PE counted from its own start: go by the distance from this row.
        offset = uint64_t(RowOffset(row)) + (instruction->target - instruction->address);
    }
    std::lock_guard<DocumentLock> guard(store_->Lock());
    if (offset >= uint64_t(store_->GetLength()))
        return std::nullopt;
    return Offset(offset);
}

int DisassemblyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int DisassemblyModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant DisassemblyModel::data(const QModelIndex& index, int role) const
{
    const Instruction* row = Row(index.row());
    if (!row)
        return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColumnAddress: return Hex(row->address);
        case ColumnBytes: return QString::fromStdString(HexBytes(row->bytes));
        case ColumnInstruction:
            return QString::fromStdString(row->operands.empty() ? row->mnemonic : row->mnemonic + " " + row->operands);
        case ColumnTarget: return row->hasTarget ? Hex(row->target) : QString();
        default: return {};
        }
    }
    if (index.column() == ColumnTarget && row->hasTarget) {
        // A link: it moves the caret to where the branch goes.
        if (role == Qt::ForegroundRole)
            return QBrush(QGuiApplication::palette().color(QPalette::Link));
        if (role == Qt::FontRole) {
            QFont font;
            font.setUnderline(true);
            return font;
        }
        if (role == Qt::ToolTipRole)
            return tr("Go to %1").arg(Hex(row->target));
    }
    // Rows marked as data are greyed; a branch-target link keeps its own colour.
    if (role == Qt::ForegroundRole && row->data)
        return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    return {};
}

QVariant DisassemblyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnAddress: return tr("Address");
    case ColumnBytes: return tr("Bytes");
    case ColumnInstruction: return tr("Instruction");
    case ColumnTarget: return tr("Branch to");
    default: return {};
    }
}

bool DisassemblyModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && store_ && disassembler_ && next_ < end_;
}

void DisassemblyModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    std::vector<uint8_t> window;
    {
        std::lock_guard<DocumentLock> guard(store_->Lock());
        end_ = std::min(end_, store_->GetLength());  // the document may have shrunk since
        if (next_ >= end_)
            return;
        // The window reaches kLongestInstruction bytes past kWindowBytes, so the last instruction
        // that starts inside it is read whole.
        window = store_->GetBytes(next_, std::min(end_, next_ + kWindowBytes + Offset(kLongestInstruction)));
    }
    // final is true when the window reaches end_, telling the decoder that no more bytes follow.
    const bool final = next_ + Offset(window.size()) >= end_;
    std::vector<Instruction> decoded;
    size_t used = disassembler_->Decode(window.data(), window.size(), AddressOf(next_), kRowsPerFetch, final, decoded);
    if (used == 0 && !window.empty()) {
        // Cannot happen with a window longer than any instruction; never loop on it.
        used = window.size();
    }
    if (!decoded.empty()) {
        beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + decoded.size() - 1));
        for (Instruction& row : decoded) {
            // A decoded row's offset is relative to the window, so adding next_ gives its file
            // offset.
            offsets_.push_back(next_ + Offset(row.offset));
            rows_.push_back(std::move(row));
        }
        endInsertRows();
    }
    // next_ moves by the bytes the decoder used, not by the window length, so the next fetch
    // starts at the first instruction not yet decoded.
    next_ += Offset(used);
}

}  // namespace orbvane
