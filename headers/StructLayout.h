#pragma once
// Lays structures and unions out as the compiler of the target does (the Microsoft rules
// for 32-bit and 64-bit Windows): natural alignment, "#pragma pack", packed attributes,
// bit-fields in storage units of their declared type, unions, arrays of any dimension.
#include "headers/TypeModel.h"
#include "headers/TypeRegistry.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

class LayoutEngine {
public:
    LayoutEngine(LayoutTarget target, const TypeRegistry* registry) : target_(target), registry_(registry) {}

    // The layout of a structure or union; computed once per engine.
    const RecordLayout& Layout(const Struct& record);
    // Size and alignment of a type; false with a reason for a type that has no size.
    bool SizeAlign(const CType& type, int64_t& size, int64_t& align, std::string& error);
    // The record a Record type stands for, looking its tag up when only that was known.
    std::shared_ptr<Struct> RecordOf(const CType& type) const;
    LayoutTarget Target() const { return target_; }
    int64_t PointerSize() const { return target_ == LayoutTarget::Win64 ? 8 : 4; }

private:
    RecordLayout Compute(const Struct& record);

    LayoutTarget target_;
    const TypeRegistry* registry_;
    std::unordered_map<const Struct*, RecordLayout> done_;
    std::unordered_set<const Struct*> inProgress_;
    int depth_ = 0;
};

// The byte size of a scalar on every target (long double and double alike).
int64_t ScalarSize(int32_t builtin);

} // namespace CodeAnalyzer

}  // namespace orbvane
