#include "decode/ResultMemory.h"

#include <sys/mman.h>

namespace orbvane {

namespace {

constexpr uintptr_t kHugePageSize = uintptr_t(2) << 20;

} // namespace

void ReserveResult(std::vector<uint8_t>& out, size_t bytes)
{
    if (out.capacity() >= bytes)
        return;
    out.clear();
    out.shrink_to_fit();  // no copy of the old contents into the new room
    out.reserve(bytes);
    if (bytes < kHugePageSize)
        return;
    // Only whole huge pages inside the room; advice only: without huge pages all still works.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(out.data()) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(out.data()) + out.capacity()) & ~(kHugePageSize - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace orbvane
