#pragma once
// A document's bytes as they were at one moment. Taking one copies no byte where the store
// can avoid it (the piece table hands out its runs, which never change once written); it may
// be read from any thread, in windows, while the user goes on editing, and what it reads never
// changes. It lives as long as its last reader holds it, the memory it reads with it.
#include "document/ByteStore.h"
#include "formats/ByteSource.h"

#include <memory>

namespace orbvane {

class FileMapping;

class ByteSnapshot : public IByteSource {
public:
    Offset Length() const { return Offset(Size()); }
    // Copies [offset, offset + count), clamped to the bytes, into out; returns how many.
    Offset Read(Offset offset, Offset count, uint8_t* out) const
    {
        if (offset < 0 || count <= 0 || offset >= Length())
            return 0;
        return Offset(ReadAt(uint64_t(offset), out, size_t(std::min(count, Length() - offset))));
    }
    // Hands [start, end) (clamped) to visit as consecutive runs, holes and file places told
    // as IByteStore::ForEachRun tells them; the default reads windows. Stops and returns
    // false as soon as visit does.
    virtual bool ForEachRun(Offset start, Offset end, const IByteStore::RunVisitor& visit) const;

    // A piece as the store holds it: a stretch of the file it shows in place (file is that
    // mapping, data points into it), or bytes the store keeps itself (file is null), which
    // never change and stay at their address for as long as the snapshot lives. A recovery
    // journal keeps these pieces instead of the bytes.
    struct StoredPiece {
        const uint8_t* data = nullptr;
        Offset count = 0;
        const FileMapping* file = nullptr;
    };
    using PieceVisitor = std::function<bool(const StoredPiece& piece)>;
    // Hands every piece of the whole snapshot to visit in order. False without a call when
    // the store does not hold its bytes that way (its memory changes in place, or it is a
    // copy); false too as soon as visit does.
    virtual bool ForEachStoredPiece(const PieceVisitor& visit) const
    {
        (void)visit;
        return false;
    }
};

using SnapshotPtr = std::shared_ptr<const ByteSnapshot>;

// A snapshot that holds its own copy of the bytes in windows: for stores whose memory
// changes in place (a gap buffer), once they must change while a reader still holds it.
class CopiedSnapshot final : public ByteSnapshot {
public:
    // Copies [0, length) from read(offset, count, out) window by window.
    template <typename ReadFn>
    static std::shared_ptr<CopiedSnapshot> Copy(Offset length, ReadFn read)
    {
        auto copy = std::shared_ptr<CopiedSnapshot>(new CopiedSnapshot(length));
        for (Offset at = 0; at < length; at += kChunk) {
            const Offset n = std::min(kChunk, length - at);
            copy->chunks_.emplace_back(new uint8_t[size_t(n)]);
            read(at, n, copy->chunks_.back().get());
        }
        return copy;
    }
    uint64_t Size() const override { return uint64_t(length_); }
    size_t ReadAt(uint64_t offset, void* out, size_t count) const override;

private:
    static constexpr Offset kChunk = Offset(1) << 20;
    explicit CopiedSnapshot(Offset length) : length_(length) {}
    Offset length_;
    std::vector<std::unique_ptr<uint8_t[]>> chunks_;
};

// Reads a snapshot window by window into a caller's sink: the shape every whole-range
// reader (copy, scripts, saving) takes. Returns false as soon as sink does.
bool ForEachWindow(const ByteSnapshot& snapshot, Offset start, Offset end, Offset window,
                   const std::function<bool(const uint8_t* data, Offset count)>& sink);

}  // namespace orbvane
