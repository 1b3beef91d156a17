#pragma once
// The parser's cursor over the lexer's tokens, with the storage of the tree it builds.
#include "headers/RuleArena.h"
#include "headers/Scanner.h"
#include "headers/Token.h"

namespace orbvane {

namespace CodeAnalyzer {

class TokenScanner : public Scanner<const Token*> {
public:
    TokenScanner(const Token* const* tokens, size_t count) : Scanner<const Token*>(tokens, count) {}

    // Rule nesting currently open; bounded so that a hostile header cannot exhaust the stack.
    int depth = 0;
    RuleArena nodes;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
