#pragma once
// The byte-store interface: every change to a document's bytes, from any feature, goes
// through these operations, so a document has one undo history and one save point.
// The implementation is the text control's editing-component document.
#include "DocumentLock.h"

#include <cstdint>
#include <mutex>
#include <vector>

// Told about every change of the bytes and of the save-point state.
class IByteStoreListener {
public:
    virtual ~IByteStoreListener() = default;
    virtual void BytesInserted(int32_t position, int32_t count) {}
    virtual void BytesDeleted(int32_t position, int32_t count) {}
    virtual void SavePointChanged(bool atSavePoint) {}
};

class IByteStore {
public:
    virtual ~IByteStore() = default;

    virtual int32_t GetLength() const = 0;
    // 0 outside 0..length-1.
    virtual uint8_t GetByteAt(int32_t position) const = 0;
    // Copies [start, end) into out, which holds end - start bytes; the range is clamped.
    virtual void GetBytes(int32_t start, int32_t end, uint8_t* out) const = 0;
    std::vector<uint8_t> GetBytes(int32_t start, int32_t end) const
    {
        if (start < 0) start = 0;
        if (end > GetLength()) end = GetLength();
        std::vector<uint8_t> out(end > start ? end - start : 0);
        if (!out.empty()) GetBytes(start, end, out.data());
        return out;
    }

    // The contiguous bytes; valid only while Lock() is held (see LockedBuffer).
    virtual const uint8_t* LockedBufferPointer() = 0;
    virtual DocumentLock& Lock() = 0;

    virtual void OverwriteByte(int32_t position, uint8_t value) = 0;
    virtual void InsertBytes(int32_t position, const uint8_t* data, int32_t count) = 0;
    virtual void DeleteRange(int32_t start, int32_t count) = 0;
    void ReplaceRange(int32_t start, int32_t count, const uint8_t* data, int32_t n)
    {
        BeginUndoGroup();
        if (count > 0) DeleteRange(start, count);
        if (n > 0) InsertBytes(start, data, n);
        EndUndoGroup();
    }

    // Groups nest: everything between the outermost pair is one undo step.
    virtual void BeginUndoGroup() = 0;
    virtual void EndUndoGroup() = 0;
    virtual bool CanUndo() const = 0;
    virtual void Undo() = 0;
    virtual bool CanRedo() const = 0;
    virtual void Redo() = 0;
    // The place of the last undone or redone change.
    virtual int32_t CurrentPosition() const = 0;
    virtual void SetCurrentPosition(int32_t position) = 0;

    virtual void SetSavePoint() = 0;
    virtual bool IsAtSavePoint() const = 0;

    // Replaces the whole content in one append. A first load (empty store) records no
    // undo history; a reload is one undoable step.
    virtual void LoadBytes(const uint8_t* data, int32_t length) = 0;

    virtual void AddListener(IByteStoreListener* listener) = 0;
    virtual void RemoveListener(IByteStoreListener* listener) = 0;
};

// Raw read access under the document's lock, for as long as this object lives.
class LockedBuffer {
public:
    explicit LockedBuffer(IByteStore& store)
        : guard_(store.Lock()), data_(store.LockedBufferPointer()), size_(store.GetLength()) {}
    const uint8_t* data() const { return data_; }
    int32_t size() const { return size_; }

private:
    std::lock_guard<DocumentLock> guard_;
    const uint8_t* data_;
    int32_t size_;
};
