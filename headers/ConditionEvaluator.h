#pragma once

#include "ConditionExpression.h"
#include "ConditionLexer.h"
#include "ConditionProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Evaluates the condition of a header directive ('#if', '#elif', '#ifdef',
// '#ifndef'). Returns false when the text does not parse or compile, or when
// the lookup fails; value is then 0. Callers read a non-zero value as true.
bool EvaluateCondition(const std::string& text, const ConditionLookup& lookup, uint32_t& value);

// The tokens of a condition together with the text they point into. The text
// is held on the heap, so moving the object keeps every token valid; it cannot
// be copied, since a copy's tokens would still point into the original.
class ConditionTokens {
public:
    explicit ConditionTokens(std::string text);

    const std::string& Text() const { return *m_text; }
    const std::vector<Lexer::CommonToken>& List() const { return m_tokens; }
    std::vector<Lexer::CommonToken>::const_iterator begin() const { return m_tokens.begin(); }
    std::vector<Lexer::CommonToken>::const_iterator end() const { return m_tokens.end(); }
    std::size_t size() const { return m_tokens.size(); }
    const Lexer::CommonToken& operator[](std::size_t i) const { return m_tokens[i]; }

private:
    std::unique_ptr<const std::string> m_text;
    std::vector<Lexer::CommonToken> m_tokens;
};

// The tokens of a condition with white space skipped, "defined" dropped, '='
// read as '==' and comparisons with true and false rewritten into
// comparisons with 0. The text is copied into the result.
ConditionTokens PrepareConditionTokens(std::string text);

// The expression tree of prepared tokens, or nullptr when they do not start
// with a complete expression. Tokens after that expression are ignored. The
// tree points into the tokens' text: keep the tokens for as long as the tree,
// which is why a temporary cannot be passed.
std::unique_ptr<CEXRootExpression> ParseCondition(const ConditionTokens& tokens);
std::unique_ptr<CEXRootExpression> ParseCondition(ConditionTokens&& tokens) = delete;

bool CompileCondition(const CEXRootExpression& root, ConditionProgram& program);
