#pragma once
// The extractor's cursor over parse-tree nodes, able to step into a node and back out.
#include "headers/Rule.h"
#include "headers/Scanner.h"

#include <vector>

namespace orbvane {

namespace CodeAnalyzer {

class RuleScanner : public Scanner<Rule*> {
public:
    explicit RuleScanner(const RuleChildren& nodes) : Scanner<Rule*>(nodes.data(), nodes.size()) {}

    // Makes the children of the current node the elements; Ascend returns to the node.
    void Descend();
    void Ascend();
    void Skip() { ++cursor_; }

    void ExpectRule(RuleType kind) const;
    void ExpectToken(TokenType type) const;
    bool IsToken(TokenType type) const;
    bool IsRule(RuleType kind) const { return !AtEnd() && Current()->Kind() == kind; }

private:
    struct State {
        Rule* const* elements;
        size_t count;
        size_t cursor;
    };
    std::vector<State> saved_;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
