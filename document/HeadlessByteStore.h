#pragma once
// A byte store without the editing component, for the command-line tool and for tests of
// everything below the widgets. It keeps the component's rules: a gap buffer, undo groups
// that nest, one undo step per outermost group or ungrouped change, an overwrite recorded as
// a deletion and an insertion in one step, a save point lost once the saved state is undone
// and overwritten, and listeners told about every change (undo and redo included).
#include "document/ByteStore.h"

#include <functional>
#include <vector>

namespace orbvane {

class HeadlessByteStore : public IByteStore {
public:
    HeadlessByteStore() = default;
    explicit HeadlessByteStore(const std::vector<uint8_t>& bytes);

    // Called before every change, so tests can check the conditions it is made under.
    std::function<void()> onChange;
    int UndoSteps() const { return int(undo_.size()); }

    Offset GetLength() const override { return Offset(buffer_.size() - GapLength()); }
    uint8_t GetByteAt(Offset position) const override;
    void GetBytes(Offset start, Offset end, uint8_t* out) const override;
    using IByteStore::GetBytes;
    const uint8_t* LockedBufferPointer() override;
    DocumentLock& Lock() override { return lock_; }

    void OverwriteByte(Offset position, uint8_t value) override;
    void InsertBytes(Offset position, const uint8_t* data, Offset count) override;
    void DeleteRange(Offset start, Offset count) override;

    void BeginUndoGroup() override;
    void EndUndoGroup() override;
    bool CanUndo() const override { return !undo_.empty(); }
    void Undo() override;
    bool CanRedo() const override { return !redo_.empty(); }
    void Redo() override;
    Offset CurrentPosition() const override { return position_; }
    void SetCurrentPosition(Offset position) override { position_ = position; }

    void SetSavePoint() override;
    bool IsAtSavePoint() const override;

    void LoadBytes(const uint8_t* data, Offset length) override;
    Offset LoadFrom(Offset length, const ByteSource& source) override;

    void AddListener(IByteStoreListener* listener) override;
    void RemoveListener(IByteStoreListener* listener) override;

private:
    struct Edit {
        bool insert;
        Offset position;
        std::vector<uint8_t> bytes;
    };
    using Step = std::vector<Edit>;

    size_t GapLength() const { return gapEnd_ - gapStart_; }
    void MoveGapTo(size_t position);
    void EnsureGap(size_t needed);
    void RawInsert(Offset position, const uint8_t* data, size_t count);
    void RawDelete(Offset position, size_t count);
    void Change(Edit edit);
    void Apply(const Edit& edit, bool reverse, ChangeOrigin origin);
    void TellSavePoint(bool atSavePoint);

    // Bytes [0, gapStart_) and [gapEnd_, size) of buffer_ are the content.
    std::vector<uint8_t> buffer_;
    size_t gapStart_ = 0, gapEnd_ = 0;

    DocumentLock lock_;
    int depth_ = 0;
    Step open_;
    std::vector<Step> undo_, redo_;
    // Undo steps that match the saved state; none once that state can no longer be reached.
    static constexpr size_t kNoSavePoint = size_t(-1);
    size_t savedSteps_ = 0;
    bool toldAtSavePoint_ = true;
    Offset position_ = 0;
    std::vector<IByteStoreListener*> listeners_;
};

}  // namespace orbvane
