#pragma once
// A byte store over a plain vector for the tests: nested undo groups, undo and redo.
#include "ByteStore.h"

#include <algorithm>
#include <string>
#include <vector>

class InMemoryByteStore : public IByteStore {
public:
    explicit InMemoryByteStore(const std::string& bytes = {}) : bytes_(bytes.begin(), bytes.end()) {}

    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
    int editCount = 0;

    int32_t GetLength() const override { return int32_t(bytes_.size()); }
    uint8_t GetByteAt(int32_t p) const override { return p >= 0 && p < GetLength() ? bytes_[size_t(p)] : 0; }
    void GetBytes(int32_t start, int32_t end, uint8_t* out) const override
    {
        start = std::max(start, 0);
        end = std::min(end, GetLength());
        if (end > start) std::copy(bytes_.begin() + start, bytes_.begin() + end, out);
    }
    const uint8_t* LockedBufferPointer() override { return bytes_.data(); }
    DocumentLock& Lock() override { return lock_; }

    void OverwriteByte(int32_t p, uint8_t v) override
    {
        BeginUndoGroup();
        DeleteRange(p, 1);
        InsertBytes(p, &v, 1);
        EndUndoGroup();
    }
    void InsertBytes(int32_t p, const uint8_t* data, int32_t n) override
    {
        Apply({true, p, std::vector<uint8_t>(data, data + n)});
    }
    void DeleteRange(int32_t start, int32_t n) override
    {
        Apply({false, start, std::vector<uint8_t>(bytes_.begin() + start, bytes_.begin() + start + n)});
    }

    void BeginUndoGroup() override
    {
        if (depth_++ == 0) open_.clear();
    }
    void EndUndoGroup() override
    {
        if (--depth_ == 0 && !open_.empty()) {
            undo_.push_back(open_);
            redo_.clear();
        }
    }
    bool CanUndo() const override { return !undo_.empty(); }
    void Undo() override
    {
        Group g = undo_.back();
        undo_.pop_back();
        for (auto it = g.rbegin(); it != g.rend(); ++it) Do({!it->insert, it->position, it->bytes});
        redo_.push_back(g);
    }
    bool CanRedo() const override { return !redo_.empty(); }
    void Redo() override
    {
        Group g = redo_.back();
        redo_.pop_back();
        for (const Edit& e : g) Do(e);
        undo_.push_back(g);
    }
    int32_t CurrentPosition() const override { return 0; }
    void SetCurrentPosition(int32_t) override {}
    void SetSavePoint() override { savePoint_ = undo_.size(); }
    bool IsAtSavePoint() const override { return savePoint_ == undo_.size(); }
    void LoadBytes(const uint8_t* data, int32_t length) override { bytes_.assign(data, data + length); }
    void AddListener(IByteStoreListener*) override {}
    void RemoveListener(IByteStoreListener*) override {}

    size_t UndoSteps() const { return undo_.size(); }

private:
    struct Edit {
        bool insert;
        int32_t position;
        std::vector<uint8_t> bytes;
    };
    using Group = std::vector<Edit>;

    void Apply(Edit e)
    {
        ++editCount;
        Do(e);
        if (depth_ > 0) {
            open_.push_back(std::move(e));
        } else {
            undo_.push_back({std::move(e)});
            redo_.clear();
        }
    }
    void Do(const Edit& e)
    {
        if (e.insert)
            bytes_.insert(bytes_.begin() + e.position, e.bytes.begin(), e.bytes.end());
        else
            bytes_.erase(bytes_.begin() + e.position, bytes_.begin() + e.position + int32_t(e.bytes.size()));
    }

    std::vector<uint8_t> bytes_;
    DocumentLock lock_;
    int depth_ = 0;
    Group open_;
    std::vector<Group> undo_, redo_;
    size_t savePoint_ = 0;
};
