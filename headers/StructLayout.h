#pragma once
// Lays structures and unions out as the compiler of the target does (the Microsoft rules
// for 32-bit and 64-bit Windows): natural alignment, "#pragma pack", packed attributes,
// bit-fields in storage units of their declared type, unions, arrays of any dimension.
#include "headers/RecordLayout.h"
#include "headers/TypeModel.h"
#include "headers/TypeRegistry.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orbvane {

namespace CodeAnalyzer {

class LayoutEngine {
public:
    LayoutEngine(LayoutTarget target, const TypeRegistry* registry) : target_(target), registry_(registry) {}

    // The layout of a structure or union; computed once per engine, or the compiler's when
    // the compiler front end read the structure.
    const RecordLayout& Layout(const Struct& record);
    // Size and alignment of a type; false with a reason for a type that has no size.
    bool SizeAlign(const CType& type, int64_t& size, int64_t& align, std::string& error);
    // The record a Record type stands for, looking its tag up when only that was known.
    std::shared_ptr<Struct> RecordOf(const CType& type) const;
    LayoutTarget Target() const { return target_; }
    int64_t PointerSize() const { return target_ == LayoutTarget::Win32 ? 4 : 8; }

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
