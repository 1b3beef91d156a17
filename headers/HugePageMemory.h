#pragma once
// Memory for the large, short-lived buffers of a header parse (tokens, tree nodes). Touching
// fresh memory costs a page fault per 4 KB, which dominates on large headers; buffers of
// 2 MB and more are aligned and advised for transparent huge pages, one fault per 2 MB.
#include <memory_resource>

namespace orbvane {

namespace CodeAnalyzer {

std::pmr::memory_resource* HugePageMemory();

} // namespace CodeAnalyzer

}  // namespace orbvane
