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

// The tokens of a condition with white space skipped, "defined" dropped, '='
// read as '==' and comparisons with true and false rewritten into
// comparisons with 0. The tokens point into text.
std::vector<Lexer::CommonToken> PrepareConditionTokens(const std::string& text);

// The expression tree of prepared tokens, or nullptr when they do not start
// with a complete expression. Tokens after that expression are ignored.
std::unique_ptr<CEXRootExpression> ParseCondition(const std::vector<Lexer::CommonToken>& tokens);

bool CompileCondition(const CEXRootExpression& root, ConditionProgram& program);
