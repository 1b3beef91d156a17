#pragma once
// The byte-store interface: every change to a document's bytes, from any feature, goes
// through these operations, so a document has one undo history and one save point.
// Two implementations: the editing component's document (textview/), which the text view
// shows without a copy, and the headless store of this library.
#include "document/DocumentLock.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orbvane {

// Offsets and lengths of a document's bytes, everywhere in the API.
using Offset = int64_t;

class ByteSnapshot;  // document/ByteSnapshot.h

// Who made a change: the user's own edit (typing, paste, decode, replace, scripts), or the
// undo history replaying one.
enum class ChangeOrigin { User, Undo, Redo };

// Told about every change of the bytes and of the save-point state.
class IByteStoreListener {
public:
    virtual ~IByteStoreListener() = default;
    virtual void BytesInserted(Offset position, Offset count, ChangeOrigin origin) {}
    virtual void BytesDeleted(Offset position, Offset count, ChangeOrigin origin) {}
    virtual void SavePointChanged(bool atSavePoint) {}
};

class IByteStore {
public:
    virtual ~IByteStore() = default;

    virtual Offset GetLength() const = 0;
    // 0 outside 0..length-1.
    virtual uint8_t GetByteAt(Offset position) const = 0;
    // Copies [start, end) into out, which holds end - start bytes; the range is clamped.
    virtual void GetBytes(Offset start, Offset end, uint8_t* out) const = 0;
    std::vector<uint8_t> GetBytes(Offset start, Offset end) const
    {
        if (start < 0) start = 0;
        if (end > GetLength()) end = GetLength();
        std::vector<uint8_t> out(size_t(end > start ? end - start : 0));
        if (!out.empty()) GetBytes(start, end, out.data());
        return out;
    }

    // The contiguous bytes; valid only while Lock() is held (see LockedBuffer). For stores
    // that already hold their bytes in one piece; every other reader takes a snapshot.
    virtual const uint8_t* LockedBufferPointer() = 0;
    // False when LockedBufferPointer would first have to gather the bytes into a new copy
    // (a piece table after edits): readers of large documents then read windows instead.
    virtual bool IsContiguous() const { return true; }
    virtual DocumentLock& Lock() = 0;

    // The bytes as they are now, for readers beside the user (any thread, in windows; see
    // document/ByteSnapshot.h). Called on the thread that edits the store.
    virtual std::shared_ptr<const ByteSnapshot> TakeSnapshot();

    // Changes outside the bytes (a position past the end, a negative count) do nothing.
    virtual void OverwriteByte(Offset position, uint8_t value) = 0;
    virtual void InsertBytes(Offset position, const uint8_t* data, Offset count) = 0;
    virtual void DeleteRange(Offset start, Offset count) = 0;
    // Inserts count bytes of the file the store shows in place (the one it loaded last), from
    // fileOffset, without reading or copying them: a recovery journal's references into the
    // file. False, and nothing changed, when the store shows no file or the range is not in it.
    virtual bool InsertFileBytes(Offset position, Offset fileOffset, Offset count)
    {
        (void)position;
        (void)fileOffset;
        (void)count;
        return false;
    }
    void ReplaceRange(Offset start, Offset count, const uint8_t* data, Offset n)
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
    virtual Offset CurrentPosition() const = 0;
    virtual void SetCurrentPosition(Offset position) = 0;

    virtual void SetSavePoint() = 0;
    virtual bool IsAtSavePoint() const = 0;

    // Replaces the whole content in one append. A first load (empty store) records no
    // undo history; a reload is one undoable step.
    virtual void LoadBytes(const uint8_t* data, Offset length) = 0;

    // Gives up to count bytes into out and says how many: 0 when there are no more, -1
    // when reading failed.
    using ByteSource = std::function<Offset(uint8_t* out, Offset count)>;
    // A first load of an empty store straight from a source (a file is read into the store
    // without a copy in between), at most length bytes. No undo history. Returns the bytes
    // loaded; -1 when the source failed or the store was not empty, leaving it empty.
    virtual Offset LoadFrom(Offset length, const ByteSource& source) = 0;

    // The longest content the store can hold.
    virtual Offset MaxLength() const { return std::numeric_limits<Offset>::max(); }
    // Stores that show a regular file's bytes where they are (a read-only mapping) instead
    // of copying them. LoadFile is a first load without history, or a reload as one undo
    // step; false with a reason when the file cannot be shown, the content unchanged.
    virtual bool LoadsFilesInPlace() const { return false; }
    // True once a file shown in place shrank under the store (another program cut it), so
    // that some of its bytes now read as zeros.
    virtual bool LostFileBytes() const { return false; }
    virtual bool LoadFile(int fd, Offset length, std::string* error)
    {
        (void)fd;
        (void)length;
        *error = "This store copies files";
        return false;
    }

    // After a save over the file this store shows in place: shows the saved file instead
    // (its bytes are the content's, just written), so the content refers to the file that is
    // on disk now and not to the replaced one. No undo step; the history keeps its runs.
    // False, the store unchanged, when this store does not show files in place or the file
    // does not have the content's length.
    virtual bool ShowSavedFile(int fd, Offset length, std::string* error)
    {
        (void)fd;
        (void)length;
        *error = "This store copies files";
        return false;
    }

    // A run of bytes. Null data stands for count zero bytes the store knows without reading
    // them (holes of a sparse file), so a writer can leave holes too. A file descriptor says
    // the same bytes lie in that file at fileOffset, so a writer can copy them inside the
    // system without reading them.
    struct ByteRun {
        const uint8_t* data = nullptr;
        Offset count = 0;
        int fd = -1;
        Offset fileOffset = 0;
    };
    using RunVisitor = std::function<bool(const ByteRun& run)>;
    // Hands the bytes [start, end) (clamped) to visit as consecutive runs in order, without a
    // copy where the store can; stops and returns false as soon as visit does.
    virtual bool ForEachRun(Offset start, Offset end, const RunVisitor& visit);

    virtual void AddListener(IByteStoreListener* listener) = 0;
    virtual void RemoveListener(IByteStoreListener* listener) = 0;
};

// Raw read access under the document's lock, for as long as this object lives.
class LockedBuffer {
public:
    explicit LockedBuffer(IByteStore& store)
        : guard_(store.Lock()), data_(store.LockedBufferPointer()), size_(store.GetLength()) {}
    const uint8_t* data() const { return data_; }
    Offset size() const { return size_; }

private:
    std::lock_guard<DocumentLock> guard_;
    const uint8_t* data_;
    Offset size_;
};

inline bool IByteStore::ForEachRun(Offset start, Offset end, const RunVisitor& visit)
{
    LockedBuffer buffer(*this);
    start = std::clamp<Offset>(start, 0, buffer.size());
    end = std::clamp<Offset>(end, start, buffer.size());
    return end == start || visit(ByteRun{buffer.data() + start, end - start});
}

}  // namespace orbvane
