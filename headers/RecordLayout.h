#pragma once
// Where the members of one structure or union lie: computed by the layout engine for the
// pipeline's structures, or given by the compiler for the compiler front end's.
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

namespace CodeAnalyzer {

struct MemberLayout {
    int64_t offset = 0;   // bytes from the start of the structure
    int64_t size = 0;     // bytes; for a bit-field, its storage unit
    int32_t bitOffset = -1;  // bit-fields: the first bit within the unit, from its low end
    int32_t bitWidth = 0;
};

struct RecordLayout {
    int64_t size = 0;
    int64_t align = 1;
    // One entry per member that could be laid out, in order; when error is set the members
    // after the last entry have no layout (and size is where the layout stopped).
    std::vector<MemberLayout> members;
    std::string error;
};

// Structures larger than this are refused: the rows count offsets in 32 bits.
constexpr int64_t kMaxStructureSize = 0x7FFFFFFF;

} // namespace CodeAnalyzer

}  // namespace orbvane
