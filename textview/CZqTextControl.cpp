#include "CZqTextControl.h"

#include "Settings.h"

#include <QColor>
#include <QFont>
#include <algorithm>
#include <cstring>

namespace {

QColor ToQColor(ColorRef c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

CZqTextControl::CZqTextControl(QWidget* parent) : QsciScintilla(parent)
{
    ApplyCreationSettings();
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &CZqTextControl::OnModified);
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this, [this] {
        for (auto* l : listeners_) l->SavePointChanged(true);
    });
    connect(this, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, [this] {
        for (auto* l : listeners_) l->SavePointChanged(false);
    });
}

CZqTextControl::~CZqTextControl() = default;

void CZqTextControl::ApplyCreationSettings()
{
    // Bytes are opaque: 8-bit, no encoding conversion, line ends never rewritten.
    setUtf8(false);
    SendScintilla(SCI_SETCODEPAGE, 0);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 0);
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);

    const Settings& s = GetSettings();
    QFont font(s.DefaultFontFace, s.DefaultFontSize);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setColor(ToQColor(GetColor(26)));
    setPaper(ToQColor(GetColor(0)));
    setSelectionForegroundColor(ToQColor(GetColor(32)));
    setSelectionBackgroundColor(ToQColor(GetColor(33)));
    setMarginsForegroundColor(ToQColor(GetColor(23)));
    if (s.ShowLineNumbers) {
        setMarginLineNumbers(0, true);
        setMarginWidth(0, QStringLiteral("0000000"));
    } else {
        setMarginWidth(0, 0);
    }
    setMarginWidth(1, 0);
    SendScintilla(SCI_SETINDENTATIONGUIDES, s.IndentationGuidesStyle);
}

int32_t CZqTextControl::GetLength() const
{
    return int32_t(SendScintilla(SCI_GETLENGTH));
}

uint8_t CZqTextControl::GetByteAt(int32_t position) const
{
    if (position < 0 || position >= GetLength())
        return 0;
    return uint8_t(SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(position)) & 0xFF);
}

void CZqTextControl::GetBytes(int32_t start, int32_t end, uint8_t* out) const
{
    start = std::max(start, 0);
    end = std::min(end, GetLength());
    if (end <= start)
        return;
    // The range pointer avoids moving the gap when the range lies on one side of it.
    const auto* p = reinterpret_cast<const uint8_t*>(
        SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), long(end - start)));
    if (p)
        memcpy(out, p, size_t(end - start));
}

const uint8_t* CZqTextControl::LockedBufferPointer()
{
    return static_cast<const uint8_t*>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
}

void CZqTextControl::OverwriteByte(int32_t position, uint8_t value)
{
    const char c = char(value);
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(position), long(position + 1));
    SendScintilla(SCI_REPLACETARGET, 1UL, &c);
}

void CZqTextControl::InsertBytes(int32_t position, const uint8_t* data, int32_t count)
{
    if (count <= 0)
        return;
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(position), long(position));
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(count), reinterpret_cast<const char*>(data));
}

void CZqTextControl::DeleteRange(int32_t start, int32_t count)
{
    if (count <= 0)
        return;
    SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start), long(count));
}

void CZqTextControl::BeginUndoGroup() { SendScintilla(SCI_BEGINUNDOACTION); }
void CZqTextControl::EndUndoGroup() { SendScintilla(SCI_ENDUNDOACTION); }
bool CZqTextControl::CanUndo() const { return SendScintilla(SCI_CANUNDO) != 0; }
void CZqTextControl::Undo() { SendScintilla(SCI_UNDO); }
bool CZqTextControl::CanRedo() const { return SendScintilla(SCI_CANREDO) != 0; }
void CZqTextControl::Redo() { SendScintilla(SCI_REDO); }

int32_t CZqTextControl::CurrentPosition() const
{
    return int32_t(SendScintilla(SCI_GETCURRENTPOS));
}

void CZqTextControl::SetCurrentPosition(int32_t position)
{
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
}

void CZqTextControl::SetSavePoint() { SendScintilla(SCI_SETSAVEPOINT); }
bool CZqTextControl::IsAtSavePoint() const { return SendScintilla(SCI_GETMODIFY) == 0; }

void CZqTextControl::LoadBytes(const uint8_t* data, int32_t length)
{
    loading_ = true;
    const int32_t oldLength = GetLength();
    const bool reload = oldLength > 0;
    if (reload) {
        BeginUndoGroup();
    } else {
        // A first load is not an edit: record nothing, so no copy of the bytes is kept.
        SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    }
    // Change notifications carry a copy of the inserted bytes; listeners are told about
    // the load once it is done instead.
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    SendScintilla(SCI_CLEARALL);
    if (length > 0) {
        SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(length) + 1);
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(length), reinterpret_cast<const char*>(data));
    }
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
    if (reload) {
        EndUndoGroup();
    } else {
        SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
        SendScintilla(SCI_EMPTYUNDOBUFFER);
    }
    loading_ = false;
    const auto listeners = listeners_;
    for (auto* l : listeners) {
        if (oldLength > 0) l->BytesDeleted(0, oldLength);
        if (length > 0) l->BytesInserted(0, length);
    }
    SendScintilla(SCI_GOTOLINE, 0UL);
}

void CZqTextControl::AddListener(IByteStoreListener* listener)
{
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void CZqTextControl::RemoveListener(IByteStoreListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CZqTextControl::OnModified(int position, int type, const char*, int length, int, int, int, int,
                                int, int)
{
    // Copy the list: a listener may remove itself while being told.
    const auto listeners = listeners_;
    if (type & SC_MOD_INSERTTEXT) {
        for (auto* l : listeners) l->BytesInserted(position, length);
    } else if (type & SC_MOD_DELETETEXT) {
        for (auto* l : listeners) l->BytesDeleted(position, length);
    }
}

int32_t CZqTextControl::Read(uint8_t* buffer, int32_t count)
{
    // A read may end at the last byte of the document.
    if (!buffer || count <= 0 || int64_t(streamPosition_) + count > GetLength())
        return 0;
    std::lock_guard<DocumentLock> guard(lock_);
    GetBytes(streamPosition_, streamPosition_ + count, buffer);
    streamPosition_ += count;
    return count;
}

int32_t CZqTextControl::Seek(int32_t offset, int origin)
{
    const int32_t length = GetLength();
    int64_t target = streamPosition_;
    if (origin == 0)
        target = offset;
    else if (origin == 1)
        target = int64_t(streamPosition_) + offset;
    else if (origin == 2)
        target = int64_t(length) - offset;
    streamPosition_ = int32_t(std::clamp<int64_t>(target, 0, length));
    return length;
}

void CZqTextControl::Write(const uint8_t* data, int32_t count)
{
    if (!data || count <= 0)
        return;
    std::lock_guard<DocumentLock> guard(lock_);
    InsertBytes(streamPosition_, data, count);
    streamPosition_ += count;
}

void CZqTextControl::SetOvertype(bool on)
{
    SendScintilla(SCI_SETOVERTYPE, on ? 1UL : 0UL);
}
