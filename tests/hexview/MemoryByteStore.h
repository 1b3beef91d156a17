/*
 * Keeps a document as a vector of bytes and records each edit as an Edit that holds the bytes
 * before and after it, so undo and redo can replay inverses. OverwriteByte records the edit and
 * writes in place, while InsertBytes and DeleteRange pass through Apply, which records, changes
 * the vector and tells listeners. Record adds edits to the open group while
 * BeginUndoGroup/EndUndoGroup calls are nested; otherwise each edit becomes its own undo step.
 * Undo and Redo move whole groups between the two stacks without recording them again, and then
 * set the current position.
 */
#pragma once
// A byte store held in memory, with undo groups, for driving the hex control in tests.
#include "ByteStore.h"

#include <algorithm>
#include <cstring>
#include <vector>

class MemoryByteStore : public IByteStore {
public:
    explicit MemoryByteStore(std::vector<uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}

    int32_t GetLength() const override { return int32_t(bytes_.size()); }
    // A position out of range reads as 0 rather than failing.
    uint8_t GetByteAt(int32_t p) const override { return p >= 0 && p < GetLength() ? bytes_[size_t(p)] : 0; }
    // The range is clamped to the document, and out must have room for end - start bytes; an empty
    // or inverted range copies nothing.
    void GetBytes(int32_t start, int32_t end, uint8_t* out) const override
    {
        start = std::max(start, 0);
        end = std::min(end, GetLength());
        if (end > start) std::memcpy(out, bytes_.data() + start, size_t(end - start));
    }
    // The pointer is the vector's own storage, so any insert or delete may move it.
    const uint8_t* LockedBufferPointer() override { return bytes_.data(); }
    DocumentLock& Lock() override { return lock_; }

    void OverwriteByte(int32_t p, uint8_t value) override
    {
        // A position equal to the length appends and is recorded as an insert; a position beyond
        // it does nothing.
        if (p < 0 || p > GetLength()) return;
        if (p == GetLength()) { InsertBytes(p, &value, 1); return; }
        // The old byte goes into Before so Undo can write it back.
        Record({Op::Overwrite, p, {bytes_[size_t(p)]}, {value}});
        bytes_[size_t(p)] = value;
    }
    void InsertBytes(int32_t p, const uint8_t* data, int32_t n) override
    {
        if (p < 0 || p > GetLength() || n <= 0) return;
        std::vector<uint8_t> in(data, data + n);
        Apply(Edit{Op::Insert, p, {}, in}, true);
    }
    void DeleteRange(int32_t start, int32_t n) override
    {
        if (start < 0 || n <= 0 || start + n > GetLength()) return;
        // The deleted bytes are saved in Before so that the inverse insert can restore them.
        Apply(Edit{Op::Delete, start, {bytes_.begin() + start, bytes_.begin() + start + n}, {}}, true);
    }

    // Only the outermost Begin starts a new group; nested pairs add to the same one.
    void BeginUndoGroup() override { ++depth_; if (depth_ == 1) open_.clear(); }
    void EndUndoGroup() override
    {
        // An empty group leaves both stacks untouched; a non-empty one becomes a single undo step
        // and discards any redo.
        if (--depth_ == 0 && !open_.empty()) { undo_.push_back(open_); redo_.clear(); open_.clear(); }
    }
    bool CanUndo() const override { return !undo_.empty(); }
    bool CanRedo() const override { return !redo_.empty(); }
    void Undo() override
    {
        if (undo_.empty()) return;
        auto group = undo_.back();
        undo_.pop_back();
        // Inverses run from the last edit to the first and are not recorded; the position goes to
        // where the group's first edit began.
        for (auto it = group.rbegin(); it != group.rend(); ++it) Apply(Inverse(*it), false);
        redo_.push_back(group);
        position_ = group.front().Pos;
    }
    void Redo() override
    {
        if (redo_.empty()) return;
        auto group = redo_.back();
        redo_.pop_back();
        for (const auto& e : group) Apply(e, false);
        undo_.push_back(group);
        // The position lands after the last edit's inserted bytes: an insert of 3 at 5 leaves it
        // at 8, and a delete at 5 leaves it at 5.
        position_ = group.back().Pos + int32_t(group.back().After.size());
    }
    int32_t CurrentPosition() const override { return position_; }
    void SetCurrentPosition(int32_t p) override { position_ = p; }
    // The save point compares only the number of undo steps, not what they contain.
    void SetSavePoint() override { savedDepth_ = undo_.size(); }
    bool IsAtSavePoint() const override { return undo_.size() == savedDepth_; }
    // Replaces the contents without recording an edit or telling listeners.
    void LoadBytes(const uint8_t* data, int32_t n) override { bytes_.assign(data, data + n); }
    void AddListener(IByteStoreListener* l) override { listeners_.push_back(l); }
    void RemoveListener(IByteStoreListener* l) override
    {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
    }

    // Public so tests can read and set the bytes directly.
    std::vector<uint8_t> bytes_;

private:
    enum class Op { Overwrite, Insert, Delete };
    struct Edit {
        Op Kind;
        int32_t Pos;
        std::vector<uint8_t> Before, After;
    };
    static Edit Inverse(const Edit& e)
    {
        // Insert and delete turn into each other and keep the same bytes; an overwrite swaps
        // Before and After.
        if (e.Kind == Op::Insert) return {Op::Delete, e.Pos, e.After, {}};
        if (e.Kind == Op::Delete) return {Op::Insert, e.Pos, {}, e.Before};
        return {Op::Overwrite, e.Pos, e.After, e.Before};
    }
    void Record(const Edit& e)
    {
        if (depth_ > 0) open_.push_back(e);
        else { undo_.push_back({e}); redo_.clear(); }
    }
    void Apply(const Edit& e, bool record)
    {
        if (record) Record(e);
        if (e.Kind == Op::Insert) {
            bytes_.insert(bytes_.begin() + e.Pos, e.After.begin(), e.After.end());
            // Listeners hear of a change only after the vector has already changed.
            for (auto* l : listeners_) l->BytesInserted(e.Pos, int32_t(e.After.size()));
        } else if (e.Kind == Op::Delete) {
            bytes_.erase(bytes_.begin() + e.Pos, bytes_.begin() + e.Pos + int32_t(e.Before.size()));
            for (auto* l : listeners_) l->BytesDeleted(e.Pos, int32_t(e.Before.size()));
        } else {
            // An overwrite changes the single byte After[0] and notifies no listener.
            bytes_[size_t(e.Pos)] = e.After[0];
        }
    }

    DocumentLock lock_;
    std::vector<std::vector<Edit>> undo_, redo_;
    std::vector<Edit> open_;
    int depth_ = 0;
    // The number of undo steps at the moment the save point was set.
    size_t savedDepth_ = 0;
    int32_t position_ = 0;
    std::vector<IByteStoreListener*> listeners_;
};
