#pragma once
// The parser's cursor over the lexer's tokens.
#include "Scanner.h"
#include "Token.h"

namespace CodeAnalyzer {

class TokenScanner : public Scanner<Token*> {
public:
    TokenScanner(Token* const* tokens, size_t count) : Scanner<Token*>(tokens, count) {}

    // Rule nesting currently open; bounded so that a hostile header cannot exhaust the stack.
    int depth = 0;
};

} // namespace CodeAnalyzer
