#pragma once
// Storage of one parse tree: nodes and their child lists live in one growing buffer that is
// released as a whole, so a large header costs a few big allocations instead of one per node.
#include "headers/HugePageMemory.h"

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

namespace orbvane {

namespace CodeAnalyzer {

class Rule;

// The children of a node, in order.
class RuleChildren {
public:
    RuleChildren() = default;
    RuleChildren(Rule* const* nodes, uint32_t count) : nodes_(nodes), count_(count) {}

    Rule* const* data() const { return nodes_; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Rule* const* begin() const { return nodes_; }
    Rule* const* end() const { return nodes_ + count_; }
    Rule* operator[](size_t i) const { return nodes_[i]; }
    Rule* front() const { return nodes_[0]; }
    Rule* back() const { return nodes_[count_ - 1]; }

private:
    Rule* const* nodes_ = nullptr;
    uint32_t count_ = 0;  // no node has more children than the 32-bit token offsets allow
};

class RuleArena {
public:
    // Nodes are never destroyed one by one: they hold nothing that needs it.
    template <typename R, typename... Args>
    R* Make(Args&&... args)
    {
        return new (memory_.allocate(sizeof(R), alignof(R))) R(std::forward<Args>(args)...);
    }

    // Children are collected on one shared stack while their parent parses; Mark is where the
    // parent's own children begin, Collect moves them into the buffer and off the stack.
    size_t Mark() const { return pending_.size(); }
    void Add(Rule* node) { pending_.push_back(node); }
    RuleChildren Collect(size_t mark);

private:
    std::pmr::monotonic_buffer_resource memory_{HugePageMemory()};
    std::vector<Rule*> pending_;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
