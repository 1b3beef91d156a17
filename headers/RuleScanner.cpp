/*
 * Walks the parse tree with a nested cursor. Descend saves the current array, count and position,
 * then switches to the current node's children. Ascend restores the saved state, which leaves the
 * cursor on the node it descended from. The Expect checks throw extractor exceptions on a wrong
 * node kind or token.
 */
#include "headers/RuleScanner.h"

namespace orbvane {

namespace CodeAnalyzer {

void RuleScanner::Descend()
{
    // Current throws an out-of-bounds exception at the end, so Descend needs a node under the
    // cursor.
    const Rule* node = Current();
    saved_.push_back({elements_, count_, cursor_});
    elements_ = node->Children().data();
    count_ = node->Children().size();
    cursor_ = 0;
}

void RuleScanner::Ascend()
{
    const State& state = saved_.back();
    elements_ = state.elements;
    count_ = state.count;
    cursor_ = state.cursor;
    saved_.pop_back();
}

void RuleScanner::ExpectRule(RuleType kind) const
{
    if (Current()->Kind() != kind)
        throw CZqExtractorException("Expect := Unexpected RuleType");
}

void RuleScanner::ExpectToken(TokenType type) const
{
    const Token* token = Current()->GetToken();
    // Non-terminals return a null token, so they fail this check too.
    if (!token || token->type != type)
        throw CZqExtractorException("Expect := Unexpected TokenType");
}

bool RuleScanner::IsToken(TokenType type) const
{
    // Unlike ExpectToken, this checks the end first and returns false instead of throwing.
    if (AtEnd())
        return false;
    const Token* token = Current()->GetToken();
    return token && token->type == type;
}

} // namespace CodeAnalyzer

}  // namespace orbvane
