/*
 * Prepares the tokens of a directive condition, parses them into an expression tree, compiles the
 * tree into a program and runs it against a name lookup. EvaluateCondition does all four steps at
 * once over a temporary token list. ConditionTokens keeps a text and its tokens together, so the
 * parse can be done separately and the tree kept afterwards.
 */
#include "headers/ConditionEvaluator.h"

#include <cctype>
#include <cstring>

namespace orbvane {

using namespace Lexer;

namespace {

// word must be lowercase; callers check the token's length first, so no character past the token
// is read.
bool StartsWithIgnoringCase(const CommonToken& token, const char* word, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (std::tolower(static_cast<unsigned char>(token.text[i])) != word[i])
            return false;
    }
    return true;
}

// "true" and "TRUE"; also any five-letter name that starts with them.
bool IsTrueName(const CommonToken& token)
{
    return (token.length == 4 || token.length == 5) && StartsWithIgnoringCase(token, "true", 4);
}

bool IsFalseName(const CommonToken& token) { return token.length == 5 && StartsWithIgnoringCase(token, "false", 5); }

// Rewritten tokens point at texts of their own, so that text and kind agree.
void SetOperator(CommonToken& token, int kind)
{
    token.text = kind == TokenEqual ? "==" : "!=";
    token.length = 2;
    token.kind = kind;
}

// The prepared tokens of text, which must outlive them.
void LexConditionTokens(const std::string& text, std::vector<CommonToken>& tokens)
{
    // Static, so the number tokens rewritten to point at it stay valid after this function
    // returns.
    static const char kZero[] = "0";
    CommonLexer lexer(text.data(), text.data() + text.size());
    lexer.SetSkipWhiteSpace(true);
    CommonToken token;
    while (lexer.Next(token)) {
        // Any name beginning with these seven letters is skipped, so 'defined ( X )' leaves '( X
        // )' and the lookup decides X.
        if (token.kind == TokenName && token.length >= 7 && std::memcmp(token.text, "defined", 7) == 0)
            continue;
        if (!tokens.empty()) {
            CommonToken& last = tokens.back();
            const bool afterComparison = last.kind == TokenEqual || last.kind == TokenNotEqual;
            // A true or false that does not follow '==' or '!=' is kept as a name.
            if (token.kind == TokenName && afterComparison && (IsTrueName(token) || IsFalseName(token))) {
                // 'X == true' becomes 'X != 0', 'X == false' becomes 'X == 0'.
                if (IsTrueName(token))
                    SetOperator(last, last.kind == TokenEqual ? TokenNotEqual : TokenEqual);
                token.text = kZero;
                token.length = 1;
                token.kind = TokenNumber;
            } else if (token.kind == TokenAssign) {
                SetOperator(token, TokenEqual);
            }
        }
        tokens.push_back(token);
    }
}

std::unique_ptr<CEXRootExpression> ParseTokenList(const std::vector<CommonToken>& tokens)
{
    // The cursor refers to tokens, which the caller keeps alive across the parse.
    ConditionTokenCursor cursor(tokens);
    auto root = std::make_unique<CEXRootExpression>();
    if (!root->Parse(cursor))
        return nullptr;
    return root;
}

}  // namespace

// The string is moved to the heap before lexing, because the tokens point into its buffer.
ConditionTokens::ConditionTokens(std::string text) : text_(std::make_unique<const std::string>(std::move(text)))
{
    LexConditionTokens(*text_, tokens_);
}

ConditionTokens PrepareConditionTokens(std::string text) { return ConditionTokens(std::move(text)); }

std::unique_ptr<CEXRootExpression> ParseCondition(const ConditionTokens& tokens) { return ParseTokenList(tokens.List()); }

bool CompileCondition(const CEXRootExpression& root, ConditionProgram& program) { return root.Compile(program); }

bool EvaluateCondition(const std::string& text, const ConditionLookup& lookup, uint32_t& value)
{
    // Zeroed first, so a return after a parse or compile failure reports 0.
    value = 0;
    // text outlives the tokens here, so they need not copy it.
    std::vector<CommonToken> tokens;
    LexConditionTokens(text, tokens);
    const std::unique_ptr<CEXRootExpression> root = ParseTokenList(tokens);
    ConditionProgram program;
    if (!root || !CompileCondition(*root, program))
        return false;
    return RunConditionProgram(program, lookup, value);
}

}  // namespace orbvane
