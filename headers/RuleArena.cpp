#include "RuleArena.h"

#include <algorithm>

namespace CodeAnalyzer {

RuleChildren RuleArena::Collect(size_t mark)
{
    size_t count = m_pending.size() - mark;
    if (count == 0)
        return {};
    auto* nodes = static_cast<Rule**>(m_memory.allocate(count * sizeof(Rule*), alignof(Rule*)));
    std::copy(m_pending.begin() + std::ptrdiff_t(mark), m_pending.end(), nodes);
    m_pending.resize(mark);
    return {nodes, uint32_t(count)};
}

} // namespace CodeAnalyzer
