#include "RuleScanner.h"

namespace CodeAnalyzer {

void RuleScanner::Descend()
{
    const Rule* node = Current();
    m_saved.push_back({m_elements, m_count, m_cursor});
    m_elements = node->Children().data();
    m_count = node->Children().size();
    m_cursor = 0;
}

void RuleScanner::Ascend()
{
    const State& state = m_saved.back();
    m_elements = state.elements;
    m_count = state.count;
    m_cursor = state.cursor;
    m_saved.pop_back();
}

void RuleScanner::ExpectRule(RuleType kind) const
{
    if (Current()->Kind() != kind)
        throw CZqExtractorException("Expect := Unexpected RuleType");
}

void RuleScanner::ExpectToken(TokenType type) const
{
    const Token* token = Current()->GetToken();
    if (!token || token->type != type)
        throw CZqExtractorException("Expect := Unexpected TokenType");
}

bool RuleScanner::IsToken(TokenType type) const
{
    if (AtEnd())
        return false;
    const Token* token = Current()->GetToken();
    return token && token->type == type;
}

} // namespace CodeAnalyzer
