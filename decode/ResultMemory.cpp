#include "decode/ResultMemory.h"

#include <sys/mman.h>

namespace orbvane {

namespace {

constexpr uintptr_t kHugePageSize = uintptr_t(2) << 20;

void AdviseHugePages(std::vector<uint8_t>& room)
{
    if (room.capacity() < kHugePageSize)
        return;
    // Only whole huge pages inside the room; advice only: without huge pages all still works.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(room.data()) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(room.data()) + room.capacity()) & ~(kHugePageSize - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

void ReserveResult(std::vector<uint8_t>& out, size_t bytes)
{
    if (out.capacity() >= bytes)
        return;
    out.clear();
    out.shrink_to_fit();  // no copy of the old contents into the new room
    out.reserve(bytes);
    AdviseHugePages(out);
}

void GrowResult(std::vector<uint8_t>& out, size_t bytes)
{
    if (out.capacity() >= bytes)
        return;
    // The advice must come before the contents are copied in, or the copy faults page by page.
    std::vector<uint8_t> room;
    room.reserve(bytes);
    AdviseHugePages(room);
    room.insert(room.end(), out.begin(), out.end());
    out.swap(room);
}

}  // namespace orbvane
