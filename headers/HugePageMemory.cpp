/*
 * A process-wide memory resource that passes requests under 2 MB to the default new/delete
 * resource. Larger requests get 2 MB-aligned blocks, rounded up to whole 2 MB multiples and
 * advised for transparent huge pages. Deallocation picks its path from the byte count again, so
 * callers must pass back the size they allocated.
 */
#include "headers/HugePageMemory.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace orbvane {

namespace CodeAnalyzer {

namespace {

constexpr size_t HugePageSize = size_t(2) << 20;

class HugePageResource : public std::pmr::memory_resource {
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        if (bytes < HugePageSize)
            return std::pmr::new_delete_resource()->allocate(bytes, alignment);
        // aligned_alloc needs a size that is a multiple of the alignment; for example, 3 MB rounds
        // up to 4 MB.
        size_t rounded = (bytes + HugePageSize - 1) / HugePageSize * HugePageSize;
        void* block = std::aligned_alloc(HugePageSize, rounded);
        if (!block)
            throw std::bad_alloc();
        madvise(block, rounded, MADV_HUGEPAGE);  // advice only: without huge pages it still works
        return block;
    }

    void do_deallocate(void* block, size_t bytes, size_t alignment) override
    {
        // The same threshold as do_allocate, tested on the requested bytes, so blocks from
        // aligned_alloc go to free.
        if (bytes < HugePageSize)
            std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
        else
            std::free(block);
    }

    // Only this one instance compares equal to itself.
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

} // namespace

std::pmr::memory_resource* HugePageMemory()
{
    // As a function-local static, it is built once and lives until the program ends.
    static HugePageResource resource;
    return &resource;
}

} // namespace CodeAnalyzer

}  // namespace orbvane
