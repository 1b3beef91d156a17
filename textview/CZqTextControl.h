#pragma once
// The text control. Its editing-component document is the document's byte store: the
// hex control, decode, find, scripts and downloads all change bytes through it, so a
// document has one buffer and one undo history.
#include "ByteStore.h"
#include "DataStream.h"

#include <Qsci/qsciscintilla.h>
#include <vector>

class CZqTextControl : public QsciScintilla, public IByteStore, public IDataStream {
    Q_OBJECT
public:
    explicit CZqTextControl(QWidget* parent = nullptr);
    ~CZqTextControl() override;

    // IByteStore
    int32_t GetLength() const override;
    uint8_t GetByteAt(int32_t position) const override;
    void GetBytes(int32_t start, int32_t end, uint8_t* out) const override;
    using IByteStore::GetBytes;
    const uint8_t* LockedBufferPointer() override;
    DocumentLock& Lock() override { return lock_; }
    void OverwriteByte(int32_t position, uint8_t value) override;
    void InsertBytes(int32_t position, const uint8_t* data, int32_t count) override;
    void DeleteRange(int32_t start, int32_t count) override;
    void BeginUndoGroup() override;
    void EndUndoGroup() override;
    bool CanUndo() const override;
    void Undo() override;
    bool CanRedo() const override;
    void Redo() override;
    int32_t CurrentPosition() const override;
    void SetCurrentPosition(int32_t position) override;
    void SetSavePoint() override;
    bool IsAtSavePoint() const override;
    void LoadBytes(const uint8_t* data, int32_t length) override;
    void AddListener(IByteStoreListener* listener) override;
    void RemoveListener(IByteStoreListener* listener) override;

    // IDataStream
    int32_t Read(uint8_t* buffer, int32_t count) override;
    int32_t Seek(int32_t offset, int origin) override;
    void Write(const uint8_t* data, int32_t count) override;

    // True while a file's bytes are being loaded.
    bool IsLoading() const { return loading_; }
    void SetOvertype(bool on);

private:
    void OnModified(int position, int type, const char* text, int length, int linesAdded, int line,
                    int foldNow, int foldPrev, int token, int annotationLines);
    void ApplyCreationSettings();

    DocumentLock lock_;
    std::vector<IByteStoreListener*> listeners_;
    int32_t streamPosition_ = 0;
    bool loading_ = false;
};
