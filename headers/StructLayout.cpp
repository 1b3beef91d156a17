/*
 * Computes size, alignment and member offsets for structures and unions. SizeAlign sizes any type
 * and calls Layout for records. Layout caches each result in done_, prefers a compiler-supplied
 * layout, and uses inProgress_ and depth_ to refuse self-containment and deep nesting. Compute
 * walks the members once, keeping a running offset for structures or the largest member for
 * unions, plus the open bit-field unit. The first member it cannot place stops the walk and sets
 * error.
 */
#include "headers/StructLayout.h"

#include <algorithm>

namespace orbvane {

namespace CodeAnalyzer {

namespace {

// Structures inside structures deeper than this are refused rather than followed.
constexpr int kMaxDepth = 200;

// AlignUp(5, 4) is (5 + 3) / 4 * 4 = 8. An align of 0 or 1 leaves the value unchanged.
int64_t AlignUp(int64_t value, int64_t align)
{
    return align <= 1 ? value : (value + align - 1) / align * align;
}

} // namespace

// An unknown builtin gives 0, which SizeAlign turns into an "Unknown Type" error.
int64_t ScalarSize(int32_t builtin)
{
    switch (builtin) {
    case BooleanType:
    case Signed8Type:
    case Unsigned8Type:
    case CharacterType: return 1;
    case Signed16Type:
    case Unsigned16Type:
    case WideCharacterType: return 2;
    case Signed32Type:
    case Unsigned32Type:
    case Float32Type: return 4;
    case Signed64Type:
    case Unsigned64Type:
    case Float64Type: return 8;
    default: return 0;
    }
}

// The record pointer wins. Otherwise the tag is looked up in the registry; with neither, there is
// no record.
std::shared_ptr<Struct> LayoutEngine::RecordOf(const CType& type) const
{
    if (type.record)
        return type.record;
    if (!type.tag.empty() && registry_)
        return registry_->FindStruct(type.tag);
    return nullptr;
}

bool LayoutEngine::SizeAlign(const CType& type, int64_t& size, int64_t& align, std::string& error)
{
    switch (type.kind) {
    case CType::Scalar:
        size = align = ScalarSize(type.builtin);
        if (size == 0) {
            error = "Unknown Type := " + type.name;
            return false;
        }
        return true;
    case CType::Pointer:
        size = align = PointerSize();
        return true;
    // An array keeps its element's alignment and takes count times its size: for int32 x[3][4] the
    // inner array gives 16 and the outer 48, aligned to 4. The division test refuses a product
    // above kMaxStructureSize before it can overflow.
    case CType::Array: {
        if (!type.element || !SizeAlign(*type.element, size, align, error))
            return false;
        const int64_t count = std::max<int64_t>(type.count, 0);
        if (size != 0 && count > kMaxStructureSize / size) {
            error = "Structure too large := " + type.name;
            return false;
        }
        size *= count;
        return true;
    }
    case CType::Record: {
        auto record = RecordOf(type);
        if (!record) {
            error = "Unknown Type := " + (type.tag.empty() ? type.name : type.tag);
            return false;
        }
        const RecordLayout& layout = Layout(*record);
        if (!layout.error.empty()) {
            error = layout.error;
            return false;
        }
        size = layout.size;
        align = layout.align;
        return true;
    }
    case CType::Function:
        error = "a function has no size: " + type.name;
        return false;
    case CType::Void:
        error = "Unknown Type := void";
        return false;
    case CType::Unknown:
        break;
    }
    error = "Unknown Type := " + type.name;
    return false;
}

const RecordLayout& LayoutEngine::Layout(const Struct& record)
{
    // A layout supplied by the compiler is returned as it is and never cached.
    if (record.compilerLayout)
        return *record.compilerLayout;
    auto found = done_.find(&record);
    if (found != done_.end())
        return found->second;
    RecordLayout layout;
    // A record met again while its own layout is being computed contains itself. The error layout
    // goes into a thread-local slot rather than done_, so the returned reference stays valid and a
    // later call computes again.
    if (inProgress_.count(&record)) {
        layout.error = "Structure contains itself := " + record.name;
        static thread_local RecordLayout cycle;
        cycle = layout;
        return cycle;
    }
    if (depth_ >= kMaxDepth) {
        layout.error = "Structure nested too deeply := " + record.name;
        static thread_local RecordLayout deep;
        deep = layout;
        return deep;
    }
    // inProgress_ and depth_ are restored after Compute, so sibling members that use the same
    // record are not taken for cycles.
    inProgress_.insert(&record);
    ++depth_;
    layout = Compute(record);
    --depth_;
    inProgress_.erase(&record);
    return done_[&record] = std::move(layout);
}

RecordLayout LayoutEngine::Compute(const Struct& record)
{
    RecordLayout layout;
    const bool isUnion = record.GetKind() == StructObject::UnionKind;
    // A pack of 1 packs everything. A pack of 0 sets no limit, so each field keeps its natural
    // alignment. An int64 under pack 4 gets fieldAlign 4.
    const int64_t pack = record.attributePacked ? 1 : record.packAlign;
    int64_t offset = 0;     // end of what is placed so far (structures)
    int64_t largest = 0;    // unions
    int64_t maxAlign = 1;
    // The open bit-field storage unit: its size (0: none), offset and bits used.
    int64_t unitSize = 0, unitOffset = 0;
    int32_t unitBits = 0;
    for (const auto& object : record.members) {
        if (object->GetKind() != StructObject::MemberKind)
            continue;
        const Member& member = static_cast<const Member&>(*object);
        int64_t size = 0, align = 1;
        if (!member.ctype) {
            layout.error = "Unknown Type := " + (member.type ? member.type->name : member.name);
            break;
        }
        if (!SizeAlign(*member.ctype, size, align, layout.error))
            break;
        const int64_t fieldAlign = pack ? std::min(align, pack) : align;
        MemberLayout placed;
        if (member.bitWidth >= 0) {
            if (member.ctype->kind != CType::Scalar || member.ctype->builtin == Float32Type ||
                member.ctype->builtin == Float64Type) {
                layout.error = "a bit-field needs an integer type := " + member.name;
                break;
            }
            if (member.bitWidth > size * 8) {
                layout.error = "the bit-field is wider than its type := " + member.name;
                break;
            }
            if (isUnion) {
                // These compilers give a union's bit-fields their unit's size but not its alignment.
                placed.offset = 0;
                placed.size = size;
                placed.bitOffset = 0;
                placed.bitWidth = member.bitWidth;
                largest = std::max(largest, size);
            } else if (member.bitWidth == 0) {
                // A zero width closes the open unit; after any other member it does nothing.
                placed.offset = unitSize ? AlignUp(offset, fieldAlign) : offset;
                placed.size = 0;
                placed.bitOffset = 0;
                if (unitSize) {
                    offset = placed.offset;
                    maxAlign = std::max(maxAlign, fieldAlign);
                }
                unitSize = 0;
            } else if (unitSize == size && unitBits + member.bitWidth <= size * 8) {
                placed.offset = unitOffset;
                placed.size = size;
                placed.bitOffset = unitBits;
                placed.bitWidth = member.bitWidth;
                unitBits += member.bitWidth;
            } else {
                offset = AlignUp(offset, fieldAlign);
                unitOffset = offset;
                unitSize = size;
                unitBits = member.bitWidth;
                placed.offset = offset;
                placed.size = size;
                placed.bitOffset = 0;
                placed.bitWidth = member.bitWidth;
                offset += size;
                maxAlign = std::max(maxAlign, fieldAlign);
            }
        } else {
            // An ordinary member closes any open bit-field unit.
            unitSize = 0;
            maxAlign = std::max(maxAlign, fieldAlign);
            if (isUnion) {
                placed.offset = 0;
                largest = std::max(largest, size);
            } else {
                offset = AlignUp(offset, fieldAlign);
                placed.offset = offset;
                offset += size;
            }
            placed.size = size;
        }
        // Checked after each member, so the running offset never grows past kMaxStructureSize
        // unnoticed.
        if (offset > kMaxStructureSize || largest > kMaxStructureSize) {
            layout.error = "Structure too large := " + record.name;
            break;
        }
        layout.members.push_back(placed);
    }
    layout.align = maxAlign;
    // Tail padding: an int32 followed by an int8 ends at offset 5, which rounds up to maxAlign 4
    // for a size of 8.
    layout.size = AlignUp(isUnion ? largest : offset, maxAlign);
    if (layout.size > kMaxStructureSize && layout.error.empty())
        layout.error = "Structure too large := " + record.name;
    return layout;
}

} // namespace CodeAnalyzer

}  // namespace orbvane
