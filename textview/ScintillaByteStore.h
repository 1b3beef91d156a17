#pragma once
// The editing component's document as a byte store. The store drives a component instance
// that is never shown; text controls display the very same document, so switching a view
// between hex and text never copies a byte, and typing in the text control lands in the
// same undo history as every other change.
#include "document/ByteStore.h"

#include <memory>
#include <vector>

class QsciScintillaBase;
class ILoader;  // the component's own loader interface (see the .cpp)

namespace orbvane {

class ScintillaByteStore : public IByteStore {
public:
    // Without styles the component keeps no style byte per text byte: binary and large
    // documents need none, and they would double the memory a load touches. Syntax colouring
    // needs them; bookmarks and search marks do not (they are indicators).
    explicit ScintillaByteStore(bool styled = true);
    ~ScintillaByteStore() override;

    // The component's document, for text controls to display (SCI_SETDOCPOINTER).
    void* DocumentPointer() const;
    bool Styled() const { return styled_; }

    Offset GetLength() const override;
    uint8_t GetByteAt(Offset position) const override;
    void GetBytes(Offset start, Offset end, uint8_t* out) const override;
    using IByteStore::GetBytes;
    const uint8_t* LockedBufferPointer() override;
    DocumentLock& Lock() override { return lock_; }
    // Reads the component's buffer until the first change after it was taken; that change
    // first copies the bytes the snapshot still needs (in windows), so a reader that is done
    // before the user edits costs nothing.
    std::shared_ptr<const ByteSnapshot> TakeSnapshot() override;
    void OverwriteByte(Offset position, uint8_t value) override;
    void InsertBytes(Offset position, const uint8_t* data, Offset count) override;
    void DeleteRange(Offset start, Offset count) override;
    void BeginUndoGroup() override;
    void EndUndoGroup() override;
    bool CanUndo() const override;
    void Undo() override;
    bool CanRedo() const override;
    void Redo() override;
    Offset CurrentPosition() const override;
    void SetCurrentPosition(Offset position) override;
    void SetSavePoint() override;
    bool IsAtSavePoint() const override;
    void LoadBytes(const uint8_t* data, Offset length) override;
    Offset LoadFrom(Offset length, const ByteSource& source) override;
    // A first load filled off the user-interface thread, through the component's loader
    // (a document of its own that nothing shows yet). BeginBackgroundLoad and AddLoaded run
    // on the loading thread while nobody else uses the store; EndBackgroundLoad runs on the
    // user-interface thread and installs the bytes (keep) or drops them, returning the
    // length installed or -1.
    bool BeginBackgroundLoad(Offset length);
    bool AddLoaded(const uint8_t* data, Offset count);
    Offset EndBackgroundLoad(bool keep);

    Offset MaxLength() const override;
    bool ForEachRun(Offset start, Offset end, const RunVisitor& visit) override;
    void AddListener(IByteStoreListener* listener) override;
    void RemoveListener(IByteStoreListener* listener) override;

    struct LiveSnapshot;

private:
    // Every snapshot still reading the component's buffer gets its own copy, before the
    // buffer changes or moves.
    void DetachSnapshots();
    void OnModified(int position, int type, int length);
    void TellSavePoint(bool atSavePoint);
    long Send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    std::unique_ptr<QsciScintillaBase> engine_;
    bool styled_ = true;
    ::ILoader* loader_ = nullptr;
    DocumentLock lock_;
    std::vector<IByteStoreListener*> listeners_;
    std::vector<std::weak_ptr<LiveSnapshot>> live_;  // user-interface thread only
};

// Every document of the program gets one of these.
std::unique_ptr<IByteStore> CreateScintillaByteStore(bool styled = true);

}  // namespace orbvane
