/*
 * Moves a node's children from the shared pending stack into arena memory, where they stay until
 * the whole arena is released.
 */
#include "headers/RuleArena.h"

#include <algorithm>

namespace orbvane {

namespace CodeAnalyzer {

RuleChildren RuleArena::Collect(size_t mark)
{
    size_t count = pending_.size() - mark;
    if (count == 0)
        return {};
    // Pointers go into the monotonic buffer; resize(mark) then removes them from the stack.
    auto* nodes = static_cast<Rule**>(memory_.allocate(count * sizeof(Rule*), alignof(Rule*)));
    std::copy(pending_.begin() + std::ptrdiff_t(mark), pending_.end(), nodes);
    pending_.resize(mark);
    return {nodes, uint32_t(count)};
}

} // namespace CodeAnalyzer

}  // namespace orbvane
