#pragma once
// Storage of one parse tree: nodes and their child lists live in one growing buffer that is
// released as a whole, so a large header costs a few big allocations instead of one per node.
#include "HugePageMemory.h"

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

namespace CodeAnalyzer {

class Rule;

// The children of a node, in order.
class RuleChildren {
public:
    RuleChildren() = default;
    RuleChildren(Rule* const* nodes, uint32_t count) : m_nodes(nodes), m_count(count) {}

    Rule* const* data() const { return m_nodes; }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    Rule* const* begin() const { return m_nodes; }
    Rule* const* end() const { return m_nodes + m_count; }
    Rule* operator[](size_t i) const { return m_nodes[i]; }
    Rule* front() const { return m_nodes[0]; }
    Rule* back() const { return m_nodes[m_count - 1]; }

private:
    Rule* const* m_nodes = nullptr;
    uint32_t m_count = 0;  // no node has more children than the 32-bit token offsets allow
};

class RuleArena {
public:
    // Nodes are never destroyed one by one: they hold nothing that needs it.
    template <typename R, typename... Args>
    R* Make(Args&&... args)
    {
        return new (m_memory.allocate(sizeof(R), alignof(R))) R(std::forward<Args>(args)...);
    }

    // Children are collected on one shared stack while their parent parses; Mark is where the
    // parent's own children begin, Collect moves them into the buffer and off the stack.
    size_t Mark() const { return m_pending.size(); }
    void Add(Rule* node) { m_pending.push_back(node); }
    RuleChildren Collect(size_t mark);

private:
    std::pmr::monotonic_buffer_resource m_memory{HugePageMemory()};
    std::vector<Rule*> m_pending;
};

} // namespace CodeAnalyzer
