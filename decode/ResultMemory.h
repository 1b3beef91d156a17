#pragma once
// Room for a large result, set aside before it is written. Touching fresh memory costs a page
// fault per 4 KB, which outweighs the work of the fast operations on large selections; room
// of 2 MB and more is advised for transparent huge pages, one fault per 2 MB.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orbvane {

// Makes out's capacity at least bytes (its contents are dropped when it has to grow).
void ReserveResult(std::vector<uint8_t>& out, size_t bytes);

// Makes out's capacity at least bytes, keeping its contents: for results whose size is only
// known once they are written.
void GrowResult(std::vector<uint8_t>& out, size_t bytes);

}  // namespace orbvane
