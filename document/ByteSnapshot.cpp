#include "document/ByteSnapshot.h"

#include <algorithm>
#include <cstring>

namespace orbvane {

namespace {
constexpr Offset kDefaultWindow = Offset(1) << 20;
}

bool ByteSnapshot::ForEachRun(Offset start, Offset end, const IByteStore::RunVisitor& visit) const
{
    return ForEachWindow(*this, start, end, kDefaultWindow,
                         [&visit](const uint8_t* data, Offset count) { return visit(IByteStore::ByteRun{data, count}); });
}

bool ForEachWindow(const ByteSnapshot& snapshot, Offset start, Offset end, Offset window,
                   const std::function<bool(const uint8_t* data, Offset count)>& sink)
{
    start = std::clamp<Offset>(start, 0, snapshot.Length());
    end = std::clamp<Offset>(end, start, snapshot.Length());
    if (end == start)
        return true;
    window = std::max<Offset>(window, 1);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(std::min(window, end - start))]);
    for (Offset at = start; at < end;) {
        const Offset want = std::min(window, end - at);
        const Offset got = snapshot.Read(at, want, buffer.get());
        if (got <= 0 || !sink(buffer.get(), got))
            return false;
        at += got;
    }
    return true;
}

size_t CopiedSnapshot::ReadAt(uint64_t offset, void* out, size_t count) const
{
    if (offset >= uint64_t(length_))
        return 0;
    count = size_t(std::min<uint64_t>(count, uint64_t(length_) - offset));
    auto* to = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < count) {
        const uint64_t at = offset + done;
        const size_t chunk = size_t(at / uint64_t(kChunk));
        const size_t within = size_t(at % uint64_t(kChunk));
        const size_t n = std::min(count - done, size_t(kChunk) - within);
        std::memcpy(to + done, chunks_[chunk].get() + within, n);
        done += n;
    }
    return done;
}

std::shared_ptr<const ByteSnapshot> IByteStore::TakeSnapshot()
{
    // A store that knows no better: a copy in windows, taken now.
    return CopiedSnapshot::Copy(GetLength(), [this](Offset at, Offset n, uint8_t* out) { GetBytes(at, at + n, out); });
}

}  // namespace orbvane
