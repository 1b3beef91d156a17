/*
 * Implements IByteStore over a std::vector, recording every insert or delete as an Edit that holds
 * its position and bytes. Each change goes through Change, which runs onChange, applies the edit,
 * clears redo, and either adds it to the open group or makes it a step by itself. Undo replays a
 * step's edits in reverse order with their direction flipped, and Redo replays them forward. The
 * save point is only a count of undo steps, and the listener calls do nothing.
 */
#pragma once
// A byte store over a plain vector, for testing code written against IByteStore without the
// text control. Undo groups nest; each outermost group (or ungrouped change) is one undo step.
#include "ByteStore.h"

#include <algorithm>
#include <functional>
#include <string>

class InMemoryByteStore : public IByteStore {
public:
    explicit InMemoryByteStore(const std::string& text = "") : bytes_(text.begin(), text.end()) {}

    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
    int UndoSteps() const { return int(undo_.size()); }
    // Called before every change, to check the conditions it is made under.
    std::function<void()> onChange;

    int32_t GetLength() const override { return int32_t(bytes_.size()); }
    uint8_t GetByteAt(int32_t position) const override
    {
        // A position outside the bytes reads as 0 instead of failing.
        return position >= 0 && position < GetLength() ? bytes_[size_t(position)] : 0;
    }
    void GetBytes(int32_t start, int32_t end, uint8_t* out) const override
    {
        // Both ends are clamped into range, and end to no less than start, so a reversed or
        // out-of-range span copies nothing; out must have room for end minus start bytes.
        start = std::clamp(start, 0, GetLength());
        end = std::clamp(end, start, GetLength());
        std::copy(bytes_.begin() + start, bytes_.begin() + end, out);
    }
    const uint8_t* LockedBufferPointer() override { return bytes_.data(); }
    DocumentLock& Lock() override { return lock_; }

    void OverwriteByte(int32_t position, uint8_t value) override
    {
        // The delete and the insert share one group, so a single Undo restores the old byte;
        // position must lie inside the bytes.
        BeginUndoGroup();
        DeleteRange(position, 1);
        InsertBytes(position, &value, 1);
        EndUndoGroup();
    }
    void InsertBytes(int32_t position, const uint8_t* data, int32_t count) override
    {
        Change({true, position, std::vector<uint8_t>(data, data + count)});
    }
    void DeleteRange(int32_t start, int32_t count) override
    {
        // The removed bytes are copied into the edit so Undo can put them back; start and count
        // are not clamped and must lie within the bytes.
        Change({false, start, std::vector<uint8_t>(bytes_.begin() + start, bytes_.begin() + start + count)});
    }

    void BeginUndoGroup() override
    {
        // Only the outermost Begin starts a fresh group, so every Begin must be paired with an
        // End.
        if (depth_++ == 0) open_.clear();
    }
    void EndUndoGroup() override
    {
        // A group that made no changes adds no undo step.
        if (--depth_ == 0 && !open_.empty()) undo_.push_back(std::move(open_));
    }
    bool CanUndo() const override { return !undo_.empty(); }
    // Requires CanUndo(); the step moves to the redo stack whole.
    void Undo() override
    {
        Step step = std::move(undo_.back());
        undo_.pop_back();
        for (auto it = step.rbegin(); it != step.rend(); ++it) Apply(*it, true);
        redo_.push_back(std::move(step));
    }
    bool CanRedo() const override { return !redo_.empty(); }
    // Requires CanRedo().
    void Redo() override
    {
        Step step = std::move(redo_.back());
        redo_.pop_back();
        for (const auto& edit : step) Apply(edit, false);
        undo_.push_back(std::move(step));
    }
    int32_t CurrentPosition() const override { return position_; }
    void SetCurrentPosition(int32_t position) override { position_ = position; }
    void SetSavePoint() override { savedSteps_ = undo_.size(); }
    // Only the number of undo steps is compared, so undoing one step and making a different change
    // still reads as saved.
    bool IsAtSavePoint() const override { return savedSteps_ == undo_.size(); }
    // The history is left as it is, and no onChange call is made.
    void LoadBytes(const uint8_t* data, int32_t length) override { bytes_.assign(data, data + length); }
    void AddListener(IByteStoreListener*) override {}
    void RemoveListener(IByteStoreListener*) override {}

private:
    struct Edit {
        bool insert;
        int32_t position;
        std::vector<uint8_t> bytes;
    };
    using Step = std::vector<Edit>;

    void Change(Edit edit)
    {
        if (onChange) onChange();
        Apply(edit, false);
        // Any new change drops everything that could be redone.
        redo_.clear();
        if (depth_ > 0)
            open_.push_back(std::move(edit));
        else
            undo_.push_back({std::move(edit)});
    }
    void Apply(const Edit& edit, bool reverse)
    {
        const auto at = bytes_.begin() + edit.position;
        // Inserting forward and undoing a delete both put bytes back, so the two flags are
        // compared instead of tested separately; in every case the current position moves to the
        // edit.
        if (edit.insert != reverse)
            bytes_.insert(at, edit.bytes.begin(), edit.bytes.end());
        else
            bytes_.erase(at, at + int32_t(edit.bytes.size()));
        position_ = edit.position;
    }

    std::vector<uint8_t> bytes_;
    DocumentLock lock_;
    int depth_ = 0;
    Step open_;
    std::vector<Step> undo_, redo_;
    size_t savedSteps_ = 0;
    int32_t position_ = 0;
};
