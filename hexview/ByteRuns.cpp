#include "hexview/ByteRuns.h"

#include <vector>

namespace orbvane {

namespace {
constexpr int64_t Chunk = 4096;

bool Printable(uint8_t b) { return b >= 0x20 && b <= 0x7E; }
}

ByteRun FindByteRun(const IByteStore& store, int64_t offset)
{
    const int64_t length = store.GetLength();
    const uint8_t seed = store.GetByteAt(Offset(offset));
    auto belongs = [&](uint8_t b) { return Printable(seed) ? Printable(b) : b == seed; };

    // Scans in chunks so a long run costs a few reads instead of one per byte.
    std::vector<uint8_t> buffer(static_cast<size_t>(Chunk));
    int64_t start = offset;
    while (start > 0) {
        const int64_t from = std::max<int64_t>(0, start - Chunk);
        store.GetBytes(Offset(from), Offset(start), buffer.data());
        int64_t i = start - from;
        while (i > 0 && belongs(buffer[size_t(i - 1)]))
            --i;
        start = from + i;
        if (i > 0)
            break;
    }
    int64_t end = offset + 1;
    while (end < length) {
        const int64_t to = std::min(length, end + Chunk);
        store.GetBytes(Offset(end), Offset(to), buffer.data());
        int64_t i = 0;
        while (end + i < to && belongs(buffer[size_t(i)]))
            ++i;
        end += i;
        if (end < to)
            break;
    }
    return {start, end};
}

}  // namespace orbvane
