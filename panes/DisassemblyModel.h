#pragma once
// The rows of the Disassembly pane: instructions of a range of a document, decoded a window at
// a time as the view scrolls to them (fetchMore), so that a selection of any length costs
// only what is shown. Addresses are virtual addresses in a PE image, else file offsets.
#include "analysis/CodeAddresses.h"
#include "analysis/Disassembler.h"
#include "document/ByteStore.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>
#include <vector>

namespace orbvane {

class DisassemblyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnAddress, ColumnBytes, ColumnInstruction, ColumnTarget, ColumnCount };
    // Instructions decoded per fetch, and the bytes read for them.
    static constexpr int kRowsPerFetch = 256;
    static constexpr Offset kWindowBytes = 4096;

    explicit DisassemblyModel(QObject* parent = nullptr);

    // Lists [start, end) of store (read under its lock, on the thread that owns it), from
    // scratch. Null store or disassembler: no rows.
    void Show(IByteStore* store, std::shared_ptr<const CodeAddresses> addresses, Disassembler* disassembler,
              Offset start, Offset end);
    void Clear();

    const Instruction* Row(int row) const;
    // The file offset of a row's first byte.
    Offset RowOffset(int row) const;
    // Where a direct branch of row leads in the document; none when it leads outside.
    std::optional<Offset> TargetOffset(int row) const;
    Offset Start() const { return start_; }
    Offset End() const { return end_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    uint64_t AddressOf(Offset offset) const;

    IByteStore* store_ = nullptr;
    std::shared_ptr<const CodeAddresses> addresses_;
    Disassembler* disassembler_ = nullptr;
    Offset start_ = 0;
    Offset end_ = 0;
    Offset next_ = 0;  // the first byte not yet decoded
    std::vector<Instruction> rows_;
    std::vector<Offset> offsets_;
};

}  // namespace orbvane
