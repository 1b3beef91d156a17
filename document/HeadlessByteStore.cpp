#include "document/HeadlessByteStore.h"

#include <algorithm>
#include <cstring>

namespace orbvane {

HeadlessByteStore::HeadlessByteStore(const std::vector<uint8_t>& bytes) : buffer_(bytes)
{
    gapStart_ = gapEnd_ = buffer_.size();
}

uint8_t HeadlessByteStore::GetByteAt(Offset position) const
{
    if (position < 0 || position >= GetLength())
        return 0;
    const size_t p = size_t(position);
    return p < gapStart_ ? buffer_[p] : buffer_[p + GapLength()];
}

void HeadlessByteStore::GetBytes(Offset start, Offset end, uint8_t* out) const
{
    start = std::clamp<Offset>(start, 0, GetLength());
    end = std::clamp<Offset>(end, start, GetLength());
    size_t from = size_t(start);
    const size_t to = size_t(end);
    if (to <= from)
        return;
    if (from < gapStart_) {
        const size_t n = std::min(to, gapStart_) - from;
        std::memcpy(out, buffer_.data() + from, n);
        out += n;
        from += n;
    }
    if (from < to)
        std::memcpy(out, buffer_.data() + from + GapLength(), to - from);
}

const uint8_t* HeadlessByteStore::LockedBufferPointer()
{
    // Readers want one contiguous run: the gap goes to the end.
    MoveGapTo(size_t(GetLength()));
    return buffer_.data();
}

void HeadlessByteStore::MoveGapTo(size_t position)
{
    if (position == gapStart_)
        return;
    uint8_t* data = buffer_.data();
    if (position < gapStart_) {
        const size_t n = gapStart_ - position;
        std::memmove(data + gapEnd_ - n, data + position, n);
        gapStart_ -= n;
        gapEnd_ -= n;
    } else {
        const size_t n = position - gapStart_;
        std::memmove(data + gapStart_, data + gapEnd_, n);
        gapStart_ += n;
        gapEnd_ += n;
    }
}

void HeadlessByteStore::EnsureGap(size_t needed)
{
    if (GapLength() >= needed)
        return;
    // Grow by at least half the content, so a run of small insertions costs amortised time.
    const size_t content = buffer_.size() - GapLength();
    const size_t gap = std::max(needed, std::max<size_t>(content / 2, 4096));
    const size_t tail = buffer_.size() - gapEnd_;
    std::vector<uint8_t> grown(content + gap);
    // An empty buffer has no data pointer at all: copy only what exists.
    if (gapStart_ > 0)
        std::memcpy(grown.data(), buffer_.data(), gapStart_);
    if (tail > 0)
        std::memcpy(grown.data() + gapStart_ + gap, buffer_.data() + gapEnd_, tail);
    buffer_.swap(grown);
    gapEnd_ = gapStart_ + gap;
}

void HeadlessByteStore::RawInsert(Offset position, const uint8_t* data, size_t count)
{
    MoveGapTo(size_t(position));
    EnsureGap(count);
    std::memcpy(buffer_.data() + gapStart_, data, count);
    gapStart_ += count;
}

void HeadlessByteStore::RawDelete(Offset position, size_t count)
{
    MoveGapTo(size_t(position));
    gapEnd_ += count;
}

void HeadlessByteStore::OverwriteByte(Offset position, uint8_t value)
{
    if (position < 0 || position >= GetLength())
        return;
    BeginUndoGroup();
    DeleteRange(position, 1);
    InsertBytes(position, &value, 1);
    EndUndoGroup();
}

void HeadlessByteStore::InsertBytes(Offset position, const uint8_t* data, Offset count)
{
    if (position < 0 || position > GetLength() || count <= 0 || !data)
        return;
    Change({true, position, std::vector<uint8_t>(data, data + count)});
}

void HeadlessByteStore::DeleteRange(Offset start, Offset count)
{
    if (start < 0 || count <= 0 || count > GetLength() - start)
        return;
    Edit edit{false, start, std::vector<uint8_t>(size_t(count))};
    GetBytes(start, start + count, edit.bytes.data());
    Change(std::move(edit));
}

void HeadlessByteStore::BeginUndoGroup()
{
    if (depth_++ == 0)
        open_.clear();
}

void HeadlessByteStore::EndUndoGroup()
{
    if (depth_ == 0 || --depth_ > 0)
        return;
    if (!open_.empty())
        undo_.push_back(std::move(open_));
    open_.clear();
}

void HeadlessByteStore::Undo()
{
    if (undo_.empty())
        return;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    for (auto it = step.rbegin(); it != step.rend(); ++it)
        Apply(*it, true, ChangeOrigin::Undo);
    position_ = step.front().position;
    redo_.push_back(std::move(step));
    TellSavePoint(IsAtSavePoint());
}

void HeadlessByteStore::Redo()
{
    if (redo_.empty())
        return;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    for (const Edit& edit : step)
        Apply(edit, false, ChangeOrigin::Redo);
    const Edit& last = step.back();
    position_ = last.position + (last.insert ? Offset(last.bytes.size()) : 0);
    undo_.push_back(std::move(step));
    TellSavePoint(IsAtSavePoint());
}

void HeadlessByteStore::SetSavePoint()
{
    savedSteps_ = undo_.size();
    TellSavePoint(IsAtSavePoint());
}

bool HeadlessByteStore::IsAtSavePoint() const
{
    return open_.empty() && savedSteps_ == undo_.size();
}

void HeadlessByteStore::LoadBytes(const uint8_t* data, Offset length)
{
    length = data ? std::max<Offset>(length, 0) : 0;
    if (GetLength() == 0) {
        // A first load is not an edit: no history, so no copy of the bytes is kept.
        Offset at = 0;
        LoadFrom(length, [&](uint8_t* out, Offset count) {
            std::memcpy(out, data + at, size_t(count));
            at += count;
            return count;
        });
        return;
    }
    BeginUndoGroup();
    DeleteRange(0, GetLength());
    InsertBytes(0, data, length);
    EndUndoGroup();
}

Offset HeadlessByteStore::LoadFrom(Offset length, const ByteSource& source)
{
    if (GetLength() > 0 || length < 0)
        return -1;
    if (length > 0 && onChange)
        onChange();
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    Offset got = 0;
    while (got < length) {
        const Offset n = source(bytes.data() + got, length - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;  // the file shrank while it was read
        got += n;
    }
    bytes.resize(size_t(got));
    buffer_.swap(bytes);
    gapStart_ = gapEnd_ = buffer_.size();
    undo_.clear();
    redo_.clear();
    savedSteps_ = 0;
    const auto listeners = listeners_;
    if (got > 0)
        for (auto* l : listeners) l->BytesInserted(0, got, ChangeOrigin::User);
    TellSavePoint(IsAtSavePoint());
    return got;
}

void HeadlessByteStore::AddListener(IByteStoreListener* listener)
{
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void HeadlessByteStore::RemoveListener(IByteStoreListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void HeadlessByteStore::Change(Edit edit)
{
    if (onChange)
        onChange();
    if (!redo_.empty()) {
        // The saved state was undone and is now lost for good.
        if (savedSteps_ != kNoSavePoint && savedSteps_ > undo_.size())
            savedSteps_ = kNoSavePoint;
        redo_.clear();
    }
    TellSavePoint(false);  // before the change is reported, as the editing component does
    Apply(edit, false, ChangeOrigin::User);
    if (depth_ > 0)
        open_.push_back(std::move(edit));
    else
        undo_.push_back({std::move(edit)});
}

void HeadlessByteStore::Apply(const Edit& edit, bool reverse, ChangeOrigin origin)
{
    const Offset count = Offset(edit.bytes.size());
    // A copy: a listener may remove itself while being told.
    const auto listeners = listeners_;
    if (edit.insert != reverse) {
        RawInsert(edit.position, edit.bytes.data(), edit.bytes.size());
        for (auto* l : listeners) l->BytesInserted(edit.position, count, origin);
    } else {
        RawDelete(edit.position, edit.bytes.size());
        for (auto* l : listeners) l->BytesDeleted(edit.position, count, origin);
    }
}

void HeadlessByteStore::TellSavePoint(bool atSavePoint)
{
    if (atSavePoint == toldAtSavePoint_)
        return;
    toldAtSavePoint_ = atSavePoint;
    const auto listeners = listeners_;
    for (auto* l : listeners) l->SavePointChanged(atSavePoint);
}

}  // namespace orbvane
