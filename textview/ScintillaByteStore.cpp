#include "textview/ScintillaByteStore.h"

#include "document/ByteSnapshot.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>

// The component's loader interface. The library ships no header for it, so it is declared here
// exactly as the component declares it: same name, same (global) scope, the same three virtual
// functions in the same order. The name matters as much as the layout: the pointer the component
// hands out is its document seen through this base, and the call is well defined only when our
// type is that base (the type identity is the mangled name). Released, never deleted.
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;
};

namespace orbvane {

namespace {

// Room past the end for later insertions: without it the first one anywhere would make the
// component grow its buffer by a copy, twice the document's memory for a moment.
Offset InsertionRoom(Offset length)
{
    return std::clamp<Offset>(length / 64, Offset(1) << 16, Offset(1) << 24);
}

constexpr int kChangeEvents = QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT |
                              QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE |
                              QsciScintillaBase::SC_PERFORMED_USER | QsciScintillaBase::SC_PERFORMED_UNDO |
                              QsciScintillaBase::SC_PERFORMED_REDO;

ChangeOrigin OriginOf(int type)
{
    if (type & QsciScintillaBase::SC_PERFORMED_UNDO)
        return ChangeOrigin::Undo;
    if (type & QsciScintillaBase::SC_PERFORMED_REDO)
        return ChangeOrigin::Redo;
    return ChangeOrigin::User;
}

}  // namespace

ScintillaByteStore::ScintillaByteStore(bool styled) : engine_(std::make_unique<QsciScintillaBase>()), styled_(styled)
{
    if (!styled) {
        // Document options are fixed when a document is made: replace the engine's own.
        const long document = Send(QsciScintillaBase::SCI_CREATEDOCUMENT, 0, QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
        Send(QsciScintillaBase::SCI_SETDOCPOINTER, 0, document);
        Send(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0, document);
    }
    // Bytes are opaque: 8-bit, no encoding conversion, line ends never rewritten.
    Send(QsciScintillaBase::SCI_SETCODEPAGE, 0);
    Send(QsciScintillaBase::SCI_SETPASTECONVERTENDINGS, 0);
    Send(QsciScintillaBase::SCI_SETMODEVENTMASK, kChangeEvents);
    QObject::connect(engine_.get(), &QsciScintillaBase::SCN_MODIFIED, engine_.get(),
                     [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                         OnModified(position, type, length);
                     });
    QObject::connect(engine_.get(), &QsciScintillaBase::SCN_SAVEPOINTREACHED, engine_.get(),
                     [this] { TellSavePoint(true); });
    QObject::connect(engine_.get(), &QsciScintillaBase::SCN_SAVEPOINTLEFT, engine_.get(),
                     [this] { TellSavePoint(false); });
}

ScintillaByteStore::~ScintillaByteStore()
{
    DetachSnapshots();
    if (loader_)
        loader_->Release();
    engine_->disconnect();
}

long ScintillaByteStore::Send(unsigned int message, unsigned long wParam, long lParam) const
{
    return engine_->SendScintilla(message, wParam, lParam);
}

void* ScintillaByteStore::DocumentPointer() const
{
    return reinterpret_cast<void*>(Send(QsciScintillaBase::SCI_GETDOCPOINTER));
}

Offset ScintillaByteStore::GetLength() const
{
    return Offset(Send(QsciScintillaBase::SCI_GETLENGTH));
}

uint8_t ScintillaByteStore::GetByteAt(Offset position) const
{
    if (position < 0 || position >= GetLength())
        return 0;
    return uint8_t(Send(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(position)) & 0xFF);
}

void ScintillaByteStore::GetBytes(Offset start, Offset end, uint8_t* out) const
{
    start = std::max<Offset>(start, 0);
    end = std::min(end, GetLength());
    if (end <= start)
        return;
    // Each side of the gap on its own: the gap never moves for a read, so a snapshot reading
    // the buffer on another thread never sees it move.
    const Offset gap = std::clamp<Offset>(Offset(Send(QsciScintillaBase::SCI_GETGAPPOSITION)), start, end);
    for (const auto& [from, to] : {std::pair<Offset, Offset>{start, gap}, std::pair<Offset, Offset>{gap, end}}) {
        if (to <= from)
            continue;
        const auto* p = reinterpret_cast<const uint8_t*>(
            Send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), long(to - from)));
        if (p)
            std::memcpy(out + (from - start), p, size_t(to - from));
    }
}

// What a snapshot of this store shares with it: while store is set, the snapshot reads the
// component's buffer (under mutex, which the store takes before the buffer changes or moves);
// after that, its own copy.
struct ScintillaByteStore::LiveSnapshot {
    std::mutex mutex;
    const ScintillaByteStore* store = nullptr;
    std::shared_ptr<CopiedSnapshot> copy;
};

namespace {

class ComponentSnapshot final : public ByteSnapshot {
public:
    ComponentSnapshot(std::shared_ptr<ScintillaByteStore::LiveSnapshot> live, Offset length)
        : live_(std::move(live)), length_(length) {}
    uint64_t Size() const override { return uint64_t(length_); }
    size_t ReadAt(uint64_t offset, void* out, size_t count) const override
    {
        if (offset >= uint64_t(length_))
            return 0;
        count = size_t(std::min<uint64_t>(count, uint64_t(length_) - offset));
        std::lock_guard<std::mutex> guard(live_->mutex);
        if (live_->store)
            live_->store->GetBytes(Offset(offset), Offset(offset + count), static_cast<uint8_t*>(out));
        else
            live_->copy->ReadAt(offset, out, count);
        return count;
    }

private:
    std::shared_ptr<ScintillaByteStore::LiveSnapshot> live_;
    Offset length_;
};

}  // namespace

std::shared_ptr<const ByteSnapshot> ScintillaByteStore::TakeSnapshot()
{
    auto live = std::make_shared<LiveSnapshot>();
    live->store = this;
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](const auto& w) { return w.expired(); }), live_.end());
    live_.push_back(live);
    return std::make_shared<ComponentSnapshot>(std::move(live), GetLength());
}

void ScintillaByteStore::DetachSnapshots()
{
    if (live_.empty())
        return;
    // One copy serves every snapshot taken since the last change: they all read these bytes.
    std::shared_ptr<CopiedSnapshot> copy;
    for (const auto& weak : live_) {
        const std::shared_ptr<LiveSnapshot> live = weak.lock();
        if (!live)
            continue;
        std::lock_guard<std::mutex> guard(live->mutex);
        if (!copy)
            copy = CopiedSnapshot::Copy(GetLength(), [this](Offset at, Offset n, uint8_t* out) { GetBytes(at, at + n, out); });
        live->copy = copy;
        live->store = nullptr;
    }
    live_.clear();
}

bool ScintillaByteStore::BeginBackgroundLoad(Offset length)
{
    if (loader_ || GetLength() > 0 || length < 0 || length > MaxLength())
        return false;
    // Making the loader allocates (and so first touches) the whole buffer: that is why this
    // runs on the loading thread too. It only builds a document; no window is involved.
    const long options = styled_ ? 0 : long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
    loader_ = reinterpret_cast<::ILoader*>(Send(QsciScintillaBase::SCI_CREATELOADER,
                                             static_cast<unsigned long>(std::min(length + InsertionRoom(length), MaxLength())),
                                             options));
    return loader_ != nullptr;
}

bool ScintillaByteStore::AddLoaded(const uint8_t* data, Offset count)
{
    // The component answers 0 (its "OK" status) when the bytes were taken.
    return loader_ && loader_->AddData(reinterpret_cast<const char*>(data), std::ptrdiff_t(count)) == 0;
}

Offset ScintillaByteStore::EndBackgroundLoad(bool keep)
{
    if (!loader_)
        return -1;
    DetachSnapshots();
    ::ILoader* loader = std::exchange(loader_, nullptr);
    if (!keep) {
        loader->Release();
        return -1;
    }
    void* document = loader->ConvertToDocument();
    if (!document)
        return -1;
    Send(QsciScintillaBase::SCI_SETDOCPOINTER, 0, reinterpret_cast<long>(document));
    Send(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0, reinterpret_cast<long>(document));
    Send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    Send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    Send(QsciScintillaBase::SCI_SETSAVEPOINT);
    const Offset length = GetLength();
    const auto listeners = listeners_;
    if (length > 0)
        for (auto* l : listeners) l->BytesInserted(0, length, ChangeOrigin::User);
    Send(QsciScintillaBase::SCI_GOTOPOS, 0);
    return length;
}

Offset ScintillaByteStore::MaxLength() const
{
    // The component's line index holds positions in signed 32 bits.
    return 0x7FFFFFFF;
}

bool ScintillaByteStore::ForEachRun(Offset start, Offset end, const RunVisitor& visit)
{
    start = std::max<Offset>(start, 0);
    end = std::min(end, GetLength());
    if (end <= start)
        return true;
    // The text lies on both sides of the component's gap: two runs, and the gap stays where
    // it is (gathering would move up to the whole document).
    const Offset gap = std::clamp<Offset>(Offset(Send(QsciScintillaBase::SCI_GETGAPPOSITION)), start, end);
    for (const auto& [from, to] : {std::pair<Offset, Offset>{start, gap}, std::pair<Offset, Offset>{gap, end}}) {
        if (to <= from)
            continue;
        const auto* p = reinterpret_cast<const uint8_t*>(
            Send(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), long(to - from)));
        if (!p || !visit(ByteRun{p, to - from}))
            return false;
    }
    return true;
}

const uint8_t* ScintillaByteStore::LockedBufferPointer()
{
    // Gathering moves the gap: no snapshot may be reading the buffer meanwhile. The bytes stay
    // the same, so the snapshots go on reading it afterwards.
    std::vector<std::shared_ptr<LiveSnapshot>> held;
    std::vector<std::unique_lock<std::mutex>> guards;
    for (const auto& weak : live_)
        if (auto live = weak.lock()) {
            guards.emplace_back(live->mutex);
            held.push_back(std::move(live));
        }
    return reinterpret_cast<const uint8_t*>(Send(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
}

void ScintillaByteStore::OverwriteByte(Offset position, uint8_t value)
{
    if (position < 0 || position >= GetLength())
        return;
    const char c = char(value);
    Send(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(position), long(position + 1));
    engine_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, 1UL, &c);
}

void ScintillaByteStore::InsertBytes(Offset position, const uint8_t* data, Offset count)
{
    if (count <= 0 || !data || position < 0 || position > GetLength())
        return;
    Send(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(position), long(position));
    engine_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(count),
                           reinterpret_cast<const char*>(data));
}

void ScintillaByteStore::DeleteRange(Offset start, Offset count)
{
    if (start < 0 || count <= 0 || count > GetLength() - start)
        return;
    Send(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(start), long(count));
}

void ScintillaByteStore::BeginUndoGroup() { Send(QsciScintillaBase::SCI_BEGINUNDOACTION); }
void ScintillaByteStore::EndUndoGroup() { Send(QsciScintillaBase::SCI_ENDUNDOACTION); }
bool ScintillaByteStore::CanUndo() const { return Send(QsciScintillaBase::SCI_CANUNDO) != 0; }
void ScintillaByteStore::Undo() { Send(QsciScintillaBase::SCI_UNDO); }
bool ScintillaByteStore::CanRedo() const { return Send(QsciScintillaBase::SCI_CANREDO) != 0; }
void ScintillaByteStore::Redo() { Send(QsciScintillaBase::SCI_REDO); }

Offset ScintillaByteStore::CurrentPosition() const
{
    return Offset(Send(QsciScintillaBase::SCI_GETCURRENTPOS));
}

void ScintillaByteStore::SetCurrentPosition(Offset position)
{
    Send(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(std::max<Offset>(position, 0)));
}

void ScintillaByteStore::SetSavePoint() { Send(QsciScintillaBase::SCI_SETSAVEPOINT); }
bool ScintillaByteStore::IsAtSavePoint() const { return Send(QsciScintillaBase::SCI_GETMODIFY) == 0; }

void ScintillaByteStore::LoadBytes(const uint8_t* data, Offset length)
{
    length = data ? std::max<Offset>(length, 0) : 0;
    DetachSnapshots();  // the change below is made without notifications
    const Offset oldLength = GetLength();
    const bool reload = oldLength > 0;
    if (reload) {
        BeginUndoGroup();
    } else {
        // A first load is not an edit: record nothing, so no copy of the bytes is kept.
        Send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
    }
    // Change notifications carry a copy of the inserted bytes; listeners are told about
    // the load once it is done instead.
    Send(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
    Send(QsciScintillaBase::SCI_CLEARALL);
    if (length > 0) {
        Send(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(length) + 1);
        engine_->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(length),
                               reinterpret_cast<const char*>(data));
    }
    Send(QsciScintillaBase::SCI_SETMODEVENTMASK, kChangeEvents);
    if (reload) {
        EndUndoGroup();
    } else {
        Send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
        Send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    const auto listeners = listeners_;
    for (auto* l : listeners) {
        if (oldLength > 0) l->BytesDeleted(0, oldLength, ChangeOrigin::User);
        if (length > 0) l->BytesInserted(0, length, ChangeOrigin::User);
    }
    Send(QsciScintillaBase::SCI_GOTOPOS, 0);
}

Offset ScintillaByteStore::LoadFrom(Offset length, const ByteSource& source)
{
    if (GetLength() > 0 || length < 0)
        return -1;
    DetachSnapshots();
    // As a first LoadBytes, but appended a chunk at a time from a small reused buffer, so
    // each byte of the file is touched once on its way into the component.
    constexpr Offset kChunk = Offset(1) << 22;
    std::vector<uint8_t> chunk(size_t(std::min(std::max<Offset>(length, 1), kChunk)));
    Send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
    Send(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
    Send(QsciScintillaBase::SCI_CLEARALL);
    Send(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(std::min(length + InsertionRoom(length), MaxLength())));
    Offset got = 0;
    bool failed = false;
    while (got < length) {
        const Offset n = source(chunk.data(), std::min(kChunk, length - got));
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;  // the file shrank while it was read
        engine_->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(n),
                               reinterpret_cast<const char*>(chunk.data()));
        got += n;
    }
    if (failed) {
        Send(QsciScintillaBase::SCI_CLEARALL);
        got = 0;
    }
    Send(QsciScintillaBase::SCI_SETMODEVENTMASK, kChangeEvents);
    Send(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    Send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    Send(QsciScintillaBase::SCI_SETSAVEPOINT);
    const auto listeners = listeners_;
    if (got > 0)
        for (auto* l : listeners) l->BytesInserted(0, got, ChangeOrigin::User);
    Send(QsciScintillaBase::SCI_GOTOPOS, 0);
    return failed ? -1 : got;
}

void ScintillaByteStore::AddListener(IByteStoreListener* listener)
{
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void ScintillaByteStore::RemoveListener(IByteStoreListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void ScintillaByteStore::OnModified(int position, int type, int length)
{
    if (type & (QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE)) {
        DetachSnapshots();
        return;
    }
    // Copy the list: a listener may remove itself while being told.
    const auto listeners = listeners_;
    if (type & QsciScintillaBase::SC_MOD_INSERTTEXT) {
        for (auto* l : listeners) l->BytesInserted(position, length, OriginOf(type));
    } else if (type & QsciScintillaBase::SC_MOD_DELETETEXT) {
        for (auto* l : listeners) l->BytesDeleted(position, length, OriginOf(type));
    }
}

void ScintillaByteStore::TellSavePoint(bool atSavePoint)
{
    const auto listeners = listeners_;
    for (auto* l : listeners) l->SavePointChanged(atSavePoint);
}

std::unique_ptr<IByteStore> CreateScintillaByteStore(bool styled)
{
    return std::make_unique<ScintillaByteStore>(styled);
}

}  // namespace orbvane
