#include "headers/TypeModel.h"

namespace orbvane {

namespace CodeAnalyzer {

int32_t BuiltinTypeSize(int32_t type)
{
    static const int32_t sizes[] = {0, 1, 1, 1, 1, 2, 2, 2, 4, 4, 8, 8, 4, 4};
    return type >= 0 && type <= Float64Type ? sizes[type] : 0;
}

int32_t UnsignedCounterpart(int32_t type)
{
    switch (type) {
    case Signed8Type:
    case CharacterType: return Unsigned8Type;
    case Signed16Type: return Unsigned16Type;
    case Signed32Type: return Unsigned32Type;
    case Signed64Type: return Unsigned64Type;
    default: return NoBuiltinType;
    }
}

Struct::~Struct()
{
    // Structures may contain structures many levels deep (a header can chain definitions);
    // releasing them through one queue keeps the stack flat.
    // The queue needs memory, and this runs while a failed allocation unwinds too: when none
    // is left, a member is released here, on the stack, rather than ending the program.
    static thread_local std::vector<std::shared_ptr<StructObject>>* pending = nullptr;
    if (pending) {
        for (auto& member : members) {
            try {
                pending->push_back(std::move(member));
            } catch (...) {
                member.reset();
            }
        }
        return;
    }
    std::vector<std::shared_ptr<StructObject>> queue;
    try {
        queue.assign(std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
    } catch (...) {
        members.clear();
        return;
    }
    pending = &queue;
    while (!queue.empty()) {
        auto last = std::move(queue.back());
        queue.pop_back();
        last.reset();
    }
    pending = nullptr;
}

} // namespace CodeAnalyzer

}  // namespace orbvane
