#include "document/HeadlessByteStore.h"

#include "document/ByteSnapshot.h"
#include "document/FileMapping.h"

#include <algorithm>
#include <cstring>

namespace orbvane {

namespace {
// Blocks split past twice this many runs; a million runs then cost a scan of about a
// thousand block totals and a few hundred runs per lookup.
constexpr size_t kBlockRuns = 512;
// Small inserts (typing) share chunks of this size; larger ones get a chunk of their own.
constexpr size_t kChunkBytes = size_t(1) << 20;

bool VisitMapped(const std::vector<std::shared_ptr<FileMapping>>& mappings, const uint8_t* runData, Offset runLength,
                 const IByteStore::RunVisitor& visit)
{
    const FileMapping* mapping = nullptr;
    for (const auto& m : mappings)
        if (m->Contains(runData))
            mapping = m.get();
    if (!mapping)
        return visit(IByteStore::ByteRun{runData, runLength});
    // Holes are told, not read: reading one through the mapping would fill memory with zeros.
    const Offset base = runData - mapping->Data();
    Offset at = base;
    const Offset end = base + runLength;
    while (at < end) {
        const Offset data = std::min(mapping->NextData(at), end);
        if (data > at && !visit(IByteStore::ByteRun{nullptr, data - at}))
            return false;
        if (data >= end)
            break;
        const Offset dataEnd = std::clamp(mapping->DataEnd(data), data + 1, end);
        if (!visit(IByteStore::ByteRun{mapping->Data() + data, dataEnd - data, mapping->Descriptor(), data}))
            return false;
        at = dataEnd;
    }
    return true;
}


// The runs of one moment. The memory they point into is the store's mappings and append-only
// chunks, which no edit writes again once a run points into them: reading needs no lock.
class RunSnapshot final : public ByteSnapshot {
public:
    struct Piece {
        const uint8_t* data;
        Offset length;
    };
    RunSnapshot(std::vector<Piece> pieces, Offset length, std::vector<std::shared_ptr<FileMapping>> mappings,
                std::vector<std::shared_ptr<uint8_t[]>> chunks)
        : pieces_(std::move(pieces)), length_(length), mappings_(std::move(mappings)), chunks_(std::move(chunks))
    {
        starts_.reserve(pieces_.size());
        Offset at = 0;
        for (const Piece& p : pieces_) {
            starts_.push_back(at);
            at += p.length;
        }
    }

    uint64_t Size() const override { return uint64_t(length_); }

    size_t ReadAt(uint64_t offset, void* out, size_t count) const override
    {
        auto* to = static_cast<uint8_t*>(out);
        size_t done = 0;
        Visit(Offset(std::min<uint64_t>(offset, uint64_t(length_))),
              Offset(std::min<uint64_t>(offset + count, uint64_t(length_))), [&](const uint8_t* data, Offset n) {
                  std::memcpy(to + done, data, size_t(n));
                  done += size_t(n);
                  return true;
              });
        return done;
    }

    bool ForEachRun(Offset start, Offset end, const IByteStore::RunVisitor& visit) const override
    {
        start = std::clamp<Offset>(start, 0, length_);
        end = std::clamp<Offset>(end, start, length_);
        return Visit(start, end, [&](const uint8_t* data, Offset n) {
            return mappings_.empty() ? visit(IByteStore::ByteRun{data, n}) : VisitMapped(mappings_, data, n, visit);
        });
    }

    bool ForEachStoredPiece(const PieceVisitor& visit) const override
    {
        for (const Piece& p : pieces_) {
            const FileMapping* file = nullptr;
            for (const auto& m : mappings_)
                if (m->Contains(p.data))
                    file = m.get();
            if (!visit(StoredPiece{p.data, p.length, file}))
                return false;
        }
        return true;
    }

private:
    template <typename Fn>
    bool Visit(Offset start, Offset end, Fn fn) const
    {
        if (end <= start)
            return true;
        size_t i = size_t(std::upper_bound(starts_.begin(), starts_.end(), start) - starts_.begin()) - 1;
        for (Offset at = start; at < end; ++i) {
            const Offset within = at - starts_[i];
            const Offset n = std::min(pieces_[i].length - within, end - at);
            if (!fn(pieces_[i].data + within, n))
                return false;
            at += n;
        }
        return true;
    }

    std::vector<Piece> pieces_;
    std::vector<Offset> starts_;
    Offset length_;
    std::vector<std::shared_ptr<FileMapping>> mappings_;
    std::vector<std::shared_ptr<uint8_t[]>> chunks_;
};

}  // namespace

std::shared_ptr<const ByteSnapshot> HeadlessByteStore::TakeSnapshot()
{
    std::vector<RunSnapshot::Piece> pieces;
    pieces.reserve(RunCount());
    for (const Block& b : blocks_)
        for (const Run& r : b.runs) pieces.push_back({r.data, r.length});
    return std::make_shared<RunSnapshot>(std::move(pieces), length_, mappings_, chunks_);
}

HeadlessByteStore::HeadlessByteStore(FileLoading loading) : loading_(loading) {}

HeadlessByteStore::HeadlessByteStore(const std::vector<uint8_t>& bytes) : loading_(FileLoading::Copy)
{
    if (!bytes.empty()) {
        blocks_.push_back({{Run{Keep(bytes.data(), Offset(bytes.size())), Offset(bytes.size())}}, Offset(bytes.size())});
        length_ = Offset(bytes.size());
    }
}

HeadlessByteStore::~HeadlessByteStore() = default;

size_t HeadlessByteStore::RunCount() const
{
    size_t n = 0;
    for (const Block& b : blocks_) n += b.runs.size();
    return n;
}

bool HeadlessByteStore::LostFileBytes() const
{
    return std::any_of(mappings_.begin(), mappings_.end(), [](const auto& m) { return m->LostPages(); });
}

void HeadlessByteStore::Reset()
{
    blocks_.clear();
    length_ = 0;
    undo_.clear();
    redo_.clear();
    open_.clear();
    savedSteps_ = 0;
    mappings_.clear();
    chunks_.clear();
    tail_ = nullptr;
    room_ = 0;
}

const uint8_t* HeadlessByteStore::Keep(const uint8_t* data, Offset count)
{
    const size_t n = size_t(count);
    if (n > room_) {
        if (n >= kChunkBytes / 4) {
            // A large insert: its own chunk, and the small-insert chunk keeps its room.
            chunks_.emplace_back(new uint8_t[n]);
            std::memcpy(chunks_.back().get(), data, n);
            return chunks_.back().get();
        }
        chunks_.emplace_back(new uint8_t[kChunkBytes]);
        tail_ = chunks_.back().get();
        room_ = kChunkBytes;
    }
    uint8_t* kept = tail_;
    std::memcpy(kept, data, n);
    tail_ += n;
    room_ -= n;
    return kept;
}

HeadlessByteStore::Place HeadlessByteStore::Find(Offset position, Offset* within) const
{
    size_t b = 0;
    while (b + 1 < blocks_.size() && position >= blocks_[b].bytes) {
        position -= blocks_[b].bytes;
        ++b;
    }
    const std::vector<Run>& runs = blocks_[b].runs;
    size_t r = 0;
    while (r + 1 < runs.size() && position >= runs[r].length) {
        position -= runs[r].length;
        ++r;
    }
    *within = position;
    return {b, r};
}

HeadlessByteStore::Place HeadlessByteStore::SplitAt(Offset position)
{
    if (position >= length_)
        return {blocks_.size(), 0};
    Offset within = 0;
    const Place at = Find(position, &within);
    if (within == 0)
        return at;
    std::vector<Run>& runs = blocks_[at.block].runs;
    const Run whole = runs[at.run];
    runs[at.run].length = within;
    runs.insert(runs.begin() + std::ptrdiff_t(at.run) + 1, Run{whole.data + within, whole.length - within});
    return {at.block, at.run + 1};
}

void HeadlessByteStore::SplitLargeBlock(size_t block)
{
    if (blocks_[block].runs.size() <= 2 * kBlockRuns)
        return;
    Block second;
    std::vector<Run>& runs = blocks_[block].runs;
    const auto middle = runs.begin() + std::ptrdiff_t(runs.size() / 2);
    second.runs.assign(middle, runs.end());
    runs.erase(middle, runs.end());
    for (const Run& r : second.runs) second.bytes += r.length;
    blocks_[block].bytes -= second.bytes;
    blocks_.insert(blocks_.begin() + std::ptrdiff_t(block) + 1, std::move(second));
}

void HeadlessByteStore::JoinAround(Place place)
{
    // Runs that continue each other in memory become one again: typing appends to the
    // previous run, and undoing a cut restores the run it was cut from.
    if (place.block >= blocks_.size() || place.run >= blocks_[place.block].runs.size())
        return;
    if (place.run == 0 && place.block == 0)
        return;
    Block& block = blocks_[place.block];
    Block& previousBlock = place.run > 0 ? block : blocks_[place.block - 1];
    Run& before = place.run > 0 ? block.runs[place.run - 1] : previousBlock.runs.back();
    const Run after = block.runs[place.run];
    if (before.data + before.length != after.data)
        return;
    before.length += after.length;
    previousBlock.bytes += after.length;
    block.bytes -= after.length;
    block.runs.erase(block.runs.begin() + std::ptrdiff_t(place.run));
    if (block.runs.empty())
        blocks_.erase(blocks_.begin() + std::ptrdiff_t(place.block));
}

void HeadlessByteStore::InsertRuns(Offset position, const std::vector<Run>& inserted)
{
    Offset count = 0;
    for (const Run& r : inserted) count += r.length;
    if (count == 0)
        return;
    Place at = SplitAt(position);
    if (at.block == blocks_.size()) {
        // At the end: into the last block.
        if (blocks_.empty())
            blocks_.emplace_back();
        at = {blocks_.size() - 1, blocks_.back().runs.size()};
    }
    Block& block = blocks_[at.block];
    block.runs.insert(block.runs.begin() + std::ptrdiff_t(at.run), inserted.begin(), inserted.end());
    block.bytes += count;
    length_ += count;
    SplitLargeBlock(at.block);
    // Both ends of the inserted runs, the later one first so the earlier place stays valid.
    const Offset end = position + count;
    if (end < length_) {
        Offset within = 0;
        const Place after = Find(end, &within);
        if (within == 0)
            JoinAround(after);
    }
    if (position > 0) {
        Offset within = 0;
        const Place first = Find(position, &within);
        if (within == 0)
            JoinAround(first);
    }
}

std::vector<HeadlessByteStore::Run> HeadlessByteStore::RemoveRuns(Offset position, Offset count)
{
    std::vector<Run> removed;
    // The end first: splitting there never moves the runs before it.
    const Place last = SplitAt(position + count);
    const size_t runsBefore = last.block < blocks_.size() ? blocks_[last.block].runs.size() : 0;
    const Place first = SplitAt(position);
    const size_t endBlock = last.block;
    size_t endRun = last.run;
    if (endBlock < blocks_.size() && blocks_[endBlock].runs.size() > runsBefore)
        ++endRun;  // the split at the start added a run before the end place
    // Collect [first, end) across blocks, then erase it.
    for (size_t b = first.block; b < blocks_.size() && b <= endBlock; ++b) {
        std::vector<Run>& runs = blocks_[b].runs;
        const size_t from = b == first.block ? first.run : 0;
        const size_t to = b == endBlock ? std::min(endRun, runs.size()) : runs.size();
        for (size_t r = from; r < to; ++r) {
            removed.push_back(runs[r]);
            blocks_[b].bytes -= runs[r].length;
        }
        runs.erase(runs.begin() + std::ptrdiff_t(from), runs.begin() + std::ptrdiff_t(to));
    }
    length_ -= count;
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.runs.empty(); }),
                  blocks_.end());
    if (length_ > 0 && position > 0 && position < length_) {
        Offset within = 0;
        const Place at = Find(position, &within);
        if (within == 0)
            JoinAround(at);
    }
    return removed;
}

uint8_t HeadlessByteStore::GetByteAt(Offset position) const
{
    if (position < 0 || position >= length_)
        return 0;
    Offset within = 0;
    const Place at = Find(position, &within);
    return blocks_[at.block].runs[at.run].data[within];
}

void HeadlessByteStore::GetBytes(Offset start, Offset end, uint8_t* out) const
{
    VisitRuns(
        start, end,
        [&out](const ByteRun& run) {
            std::memcpy(out, run.data, size_t(run.count));
            out += run.count;
            return true;
        },
        false);
}

bool HeadlessByteStore::ForEachRun(Offset start, Offset end, const RunVisitor& visit)
{
    return VisitRuns(start, end, visit, true);
}

bool HeadlessByteStore::VisitRuns(Offset start, Offset end, const RunVisitor& visit, bool holes) const
{
    start = std::clamp<Offset>(start, 0, length_);
    end = std::clamp<Offset>(end, start, length_);
    if (end == start)
        return true;
    Offset within = 0;
    Place at = Find(start, &within);
    Offset left = end - start;
    for (size_t b = at.block; b < blocks_.size() && left > 0; ++b) {
        const std::vector<Run>& runs = blocks_[b].runs;
        for (size_t r = b == at.block ? at.run : 0; r < runs.size() && left > 0; ++r) {
            const Offset n = std::min(runs[r].length - within, left);
            const Run part{runs[r].data + within, n};
            if (!(holes && !mappings_.empty() ? VisitMapped(mappings_, part.data, part.length, visit) : visit(ByteRun{part.data, part.length})))
                return false;
            left -= n;
            within = 0;
        }
    }
    return true;
}

const uint8_t* HeadlessByteStore::LockedBufferPointer()
{
    if (length_ == 0)
        return nullptr;
    if (blocks_.size() == 1 && blocks_[0].runs.size() == 1)
        return blocks_[0].runs[0].data;
    // Gathered once: the runs of the undo history still point where they did.
    std::unique_ptr<uint8_t[]> whole(new uint8_t[size_t(length_)]);
    GetBytes(0, length_, whole.get());
    const Run run{whole.get(), length_};
    chunks_.push_back(std::move(whole));
    blocks_.assign(1, Block{{run}, length_});
    return run.data;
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
    Change({true, position, count, {Run{Keep(data, count), count}}});
}

bool HeadlessByteStore::InsertFileBytes(Offset position, Offset fileOffset, Offset count)
{
    if (mappings_.empty() || position < 0 || position > GetLength() || count <= 0 || fileOffset < 0 ||
        fileOffset > mappings_.back()->Length() - count)
        return false;
    Change({true, position, count, {Run{mappings_.back()->Data() + fileOffset, count}}});
    return true;
}

void HeadlessByteStore::DeleteRange(Offset start, Offset count)
{
    if (start < 0 || count <= 0 || count > GetLength() - start)
        return;
    Change({false, start, count, {}});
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
    for (Edit& edit : step)
        Apply(edit, false, ChangeOrigin::Redo);
    const Edit& last = step.back();
    position_ = last.position + (last.insert ? last.length : 0);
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
        // A first load is not an edit: no history.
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
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(std::max<Offset>(length, 1))]);
    Offset got = 0;
    while (got < length) {
        const Offset n = source(bytes.get() + got, length - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;  // the file shrank while it was read
        got += n;
    }
    Reset();
    if (got > 0) {
        blocks_.push_back({{Run{bytes.get(), got}}, got});
        length_ = got;
        chunks_.push_back(std::move(bytes));
    }
    TellLoaded();
    return got;
}

bool HeadlessByteStore::LoadFile(int fd, Offset length, std::string* error)
{
    if (loading_ != FileLoading::Map) {
        *error = "This store copies files";
        return false;
    }
    std::shared_ptr<FileMapping> mapping;
    if (length > 0 && !(mapping = FileMapping::Map(fd, length, error)))
        return false;
    if (GetLength() > 0) {
        // A reload is one undo step, and the old content's runs stay for it.
        BeginUndoGroup();
        DeleteRange(0, GetLength());
        if (mapping) {
            mappings_.push_back(mapping);
            Change({true, 0, length, {Run{mapping->Data(), length}}});
        }
        EndUndoGroup();
        return true;
    }
    if (length > 0 && onChange)
        onChange();
    Reset();
    if (mapping) {
        mappings_.push_back(mapping);
        blocks_.push_back({{Run{mapping->Data(), length}}, length});
        length_ = length;
    }
    TellLoaded();
    return true;
}

bool HeadlessByteStore::ShowSavedFile(int fd, Offset length, std::string* error)
{
    if (loading_ != FileLoading::Map || length != length_ || length == 0) {
        *error = "The saved file is not the content";
        return false;
    }
    std::shared_ptr<FileMapping> mapping = FileMapping::Map(fd, length, error);
    if (!mapping)
        return false;
    // The same bytes, so no listener is told and every undo step still fits: they keep their
    // runs, and the replaced file's mapping stays for them.
    mappings_.push_back(mapping);
    blocks_.assign(1, Block{{Run{mapping->Data(), length}}, length});
    return true;
}

void HeadlessByteStore::TellLoaded()
{
    const auto listeners = listeners_;
    if (length_ > 0)
        for (auto* l : listeners) l->BytesInserted(0, length_, ChangeOrigin::User);
    TellSavePoint(IsAtSavePoint());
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

void HeadlessByteStore::Apply(Edit& edit, bool reverse, ChangeOrigin origin)
{
    // A copy: a listener may remove itself while being told.
    const auto listeners = listeners_;
    if (edit.insert != reverse) {
        InsertRuns(edit.position, edit.runs);
        for (auto* l : listeners) l->BytesInserted(edit.position, edit.length, origin);
    } else {
        // A deletion learns its runs when it is made; undoing an insertion takes back the
        // runs it put in, which it still holds.
        std::vector<Run> removed = RemoveRuns(edit.position, edit.length);
        if (!edit.insert)
            edit.runs = std::move(removed);
        for (auto* l : listeners) l->BytesDeleted(edit.position, edit.length, origin);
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
