#pragma once
// A byte store over a plain vector, for testing code written against IByteStore without the
// text control. It behaves like the text control where code relies on it: undo groups nest and
// each outermost group (or ungrouped change) is one undo step, an overwrite is a deletion and an
// insertion in one step (at the end it appends), changes out of range do nothing, and listeners
// hear every insertion and deletion (undo and redo included) and every save-point change.
#include "ByteStore.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

class InMemoryByteStore : public IByteStore {
public:
    explicit InMemoryByteStore(const std::string& bytes = {}) : bytes_(bytes.begin(), bytes.end()) {}
    explicit InMemoryByteStore(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
    int UndoSteps() const { return int(undo_.size()); }
    // Called before every change, to check the conditions it is made under.
    std::function<void()> onChange;

    int32_t GetLength() const override { return int32_t(bytes_.size()); }
    uint8_t GetByteAt(int32_t position) const override
    {
        return position >= 0 && position < GetLength() ? bytes_[size_t(position)] : 0;
    }
    void GetBytes(int32_t start, int32_t end, uint8_t* out) const override
    {
        start = std::clamp(start, 0, GetLength());
        end = std::clamp(end, start, GetLength());
        std::copy(bytes_.begin() + start, bytes_.begin() + end, out);
    }
    const uint8_t* LockedBufferPointer() override { return bytes_.data(); }
    DocumentLock& Lock() override { return lock_; }

    void OverwriteByte(int32_t position, uint8_t value) override
    {
        BeginUndoGroup();
        DeleteRange(position, 1);
        InsertBytes(position, &value, 1);
        EndUndoGroup();
    }
    void InsertBytes(int32_t position, const uint8_t* data, int32_t count) override
    {
        if (position < 0 || position > GetLength() || count <= 0) return;
        Change({true, position, std::vector<uint8_t>(data, data + count)});
    }
    void DeleteRange(int32_t start, int32_t count) override
    {
        if (start < 0 || count <= 0 || count > GetLength() - start) return;
        Change({false, start, std::vector<uint8_t>(bytes_.begin() + start, bytes_.begin() + start + count)});
    }

    void BeginUndoGroup() override
    {
        if (depth_++ == 0) open_.clear();
    }
    void EndUndoGroup() override
    {
        if (--depth_ > 0) return;
        if (!open_.empty()) undo_.push_back(std::move(open_));
        open_.clear();
    }
    bool CanUndo() const override { return !undo_.empty(); }
    void Undo() override
    {
        if (undo_.empty()) return;
        Step step = std::move(undo_.back());
        undo_.pop_back();
        for (auto it = step.rbegin(); it != step.rend(); ++it) Apply(*it, true);
        position_ = step.front().position;
        redo_.push_back(std::move(step));
        TellSavePoint(IsAtSavePoint());
    }
    bool CanRedo() const override { return !redo_.empty(); }
    void Redo() override
    {
        if (redo_.empty()) return;
        Step step = std::move(redo_.back());
        redo_.pop_back();
        for (const Edit& edit : step) Apply(edit, false);
        const Edit& last = step.back();
        position_ = last.position + (last.insert ? int32_t(last.bytes.size()) : 0);
        undo_.push_back(std::move(step));
        TellSavePoint(IsAtSavePoint());
    }
    int32_t CurrentPosition() const override { return position_; }
    void SetCurrentPosition(int32_t position) override { position_ = position; }

    void SetSavePoint() override
    {
        savedSteps_ = undo_.size();
        TellSavePoint(IsAtSavePoint());
    }
    bool IsAtSavePoint() const override { return open_.empty() && savedSteps_ == undo_.size(); }

    // As the text control: a first load records no history, a reload is one undo step.
    void LoadBytes(const uint8_t* data, int32_t length) override
    {
        if (bytes_.empty()) {
            if (length > 0 && onChange) onChange();
            bytes_.assign(data, data + std::max(length, 0));
            undo_.clear();
            redo_.clear();
            savedSteps_ = 0;
            const auto listeners = listeners_;
            if (length > 0)
                for (auto* l : listeners) l->BytesInserted(0, length);
            TellSavePoint(IsAtSavePoint());
            return;
        }
        BeginUndoGroup();
        DeleteRange(0, GetLength());
        InsertBytes(0, data, length);
        EndUndoGroup();
    }

    void AddListener(IByteStoreListener* listener) override
    {
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
            listeners_.push_back(listener);
    }
    void RemoveListener(IByteStoreListener* listener) override
    {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    }

private:
    struct Edit {
        bool insert;
        int32_t position;
        std::vector<uint8_t> bytes;
    };
    using Step = std::vector<Edit>;
    static constexpr size_t kNoSavePoint = std::numeric_limits<size_t>::max();

    void Change(Edit edit)
    {
        if (onChange) onChange();
        if (!redo_.empty()) {
            // The saved state was undone and is now lost for good.
            if (savedSteps_ > undo_.size()) savedSteps_ = kNoSavePoint;
            redo_.clear();
        }
        TellSavePoint(false);  // before the change is reported, as the text control does
        Apply(edit, false);
        if (depth_ > 0)
            open_.push_back(std::move(edit));
        else
            undo_.push_back({std::move(edit)});
    }
    void Apply(const Edit& edit, bool reverse)
    {
        const auto at = bytes_.begin() + edit.position;
        const int32_t count = int32_t(edit.bytes.size());
        // A copy: a listener may remove itself while being told.
        const auto listeners = listeners_;
        if (edit.insert != reverse) {
            bytes_.insert(at, edit.bytes.begin(), edit.bytes.end());
            for (auto* l : listeners) l->BytesInserted(edit.position, count);
        } else {
            bytes_.erase(at, at + count);
            for (auto* l : listeners) l->BytesDeleted(edit.position, count);
        }
    }
    void TellSavePoint(bool atSavePoint)
    {
        if (atSavePoint == toldAtSavePoint_) return;
        toldAtSavePoint_ = atSavePoint;
        const auto listeners = listeners_;
        for (auto* l : listeners) l->SavePointChanged(atSavePoint);
    }

    std::vector<uint8_t> bytes_;
    DocumentLock lock_;
    int depth_ = 0;
    Step open_;
    std::vector<Step> undo_, redo_;
    size_t savedSteps_ = 0;
    bool toldAtSavePoint_ = true;
    int32_t position_ = 0;
    std::vector<IByteStoreListener*> listeners_;
};
