#pragma once

#include "headers/ConditionExpression.h"
#include "headers/ConditionLexer.h"
#include "headers/ConditionProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbvane {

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

    const std::string& Text() const { return *text_; }
    const std::vector<Lexer::CommonToken>& List() const { return tokens_; }
    std::vector<Lexer::CommonToken>::const_iterator begin() const { return tokens_.begin(); }
    std::vector<Lexer::CommonToken>::const_iterator end() const { return tokens_.end(); }
    std::size_t size() const { return tokens_.size(); }
    const Lexer::CommonToken& operator[](std::size_t i) const { return tokens_[i]; }

private:
    std::unique_ptr<const std::string> text_;
    std::vector<Lexer::CommonToken> tokens_;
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

}  // namespace orbvane
