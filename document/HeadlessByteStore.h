#pragma once
// A byte store without the editing component: the command-line tool's, the tests', and the
// program's for files too large for the text view. It is a piece table: the content is a
// sequence of runs that point into memory which never moves (a read-only mapping of the
// file, or the store's own append-only buffer of inserted bytes). Opening a mapped file
// copies and indexes nothing; an edit adds or cuts runs; undo steps keep runs, not bytes,
// so deleting a gigabyte and undoing it costs a few records.
// It keeps the editing component's rules: undo groups that nest, one undo step per outermost
// group or ungrouped change, an overwrite recorded as a deletion and an insertion in one
// step, a save point lost once the saved state is undone and overwritten, and listeners told
// about every change (undo and redo included).
#include "document/ByteStore.h"

#include <functional>
#include <memory>
#include <vector>

namespace orbvane {

class FileMapping;

class HeadlessByteStore : public IByteStore {
public:
    // Copy: LoadFrom reads files into memory (the command-line tool). Map: files are mapped
    // read-only and shown in place (the program's large files).
    enum class FileLoading { Copy, Map };

    explicit HeadlessByteStore(FileLoading loading = FileLoading::Copy);
    explicit HeadlessByteStore(const std::vector<uint8_t>& bytes);
    ~HeadlessByteStore() override;

    // Called before every change, so tests can check the conditions it is made under.
    std::function<void()> onChange;
    int UndoSteps() const { return int(undo_.size()); }
    // Runs of the current content; a measure of how fragmented edits have left it.
    size_t RunCount() const;
    // True when a mapped file shrank under the store and some of its bytes now read as zeros.
    bool LostFileBytes() const override;

    Offset GetLength() const override { return length_; }
    uint8_t GetByteAt(Offset position) const override;
    void GetBytes(Offset start, Offset end, uint8_t* out) const override;
    using IByteStore::GetBytes;
    // One contiguous run: the mapping itself while the content is one run, else the content
    // is gathered into a single new run once (which later edits then cut again).
    const uint8_t* LockedBufferPointer() override;
    bool IsContiguous() const override { return blocks_.size() <= 1 && (blocks_.empty() || blocks_[0].runs.size() <= 1); }
    DocumentLock& Lock() override { return lock_; }
    bool ForEachRun(Offset start, Offset end, const RunVisitor& visit) override;
    // The current runs with the memory they point into: no byte is copied.
    std::shared_ptr<const ByteSnapshot> TakeSnapshot() override;

    void OverwriteByte(Offset position, uint8_t value) override;
    void InsertBytes(Offset position, const uint8_t* data, Offset count) override;
    void DeleteRange(Offset start, Offset count) override;
    bool InsertFileBytes(Offset position, Offset fileOffset, Offset count) override;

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
    bool LoadsFilesInPlace() const override { return loading_ == FileLoading::Map; }
    bool LoadFile(int fd, Offset length, std::string* error) override;
    bool ShowSavedFile(int fd, Offset length, std::string* error) override;

    void AddListener(IByteStoreListener* listener) override;
    void RemoveListener(IByteStoreListener* listener) override;

private:
    struct Run {
        const uint8_t* data;
        Offset length;
    };
    // Runs in blocks of a bounded count, each with its byte total, so that finding an offset
    // and changing the sequence cost the number of blocks plus one block's runs.
    struct Block {
        std::vector<Run> runs;
        Offset bytes = 0;
    };
    struct Place {
        size_t block;
        size_t run;
    };
    struct Edit {
        bool insert;
        Offset position;
        Offset length;
        std::vector<Run> runs;
    };
    using Step = std::vector<Edit>;

    void Reset();
    // The run holding position (position < length_), and how far into it position lies.
    Place Find(Offset position, Offset* within) const;
    // Makes a run start at position and returns its place (the end place for length_).
    Place SplitAt(Offset position);
    void InsertRuns(Offset position, const std::vector<Run>& runs);
    std::vector<Run> RemoveRuns(Offset position, Offset count);
    void JoinAround(Place place);
    void SplitLargeBlock(size_t block);
    const uint8_t* Keep(const uint8_t* data, Offset count);
    void Change(Edit edit);
    void Apply(Edit& edit, bool reverse, ChangeOrigin origin);
    void TellSavePoint(bool atSavePoint);
    void TellLoaded();
    bool VisitRuns(Offset start, Offset end, const RunVisitor& visit, bool holes) const;

    FileLoading loading_;
    std::vector<Block> blocks_;
    Offset length_ = 0;
    // What the runs point into; it lives as long as an undo step may need it.
    std::vector<std::shared_ptr<FileMapping>> mappings_;
    // Shared with the snapshots that read them.
    std::vector<std::shared_ptr<uint8_t[]>> chunks_;
    uint8_t* tail_ = nullptr;  // free room at the end of the newest small-insert chunk
    size_t room_ = 0;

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
