#pragma once

#include <cstddef>
#include <string>

namespace orbvane {

namespace Lexer {

enum TokenKind {
    TokenOther = 0,  // a single character no other reader claims
    TokenComment = 1,
    TokenName = 2,
    TokenNumber = 3,
    TokenString = 4,
    TokenAssign = 5,
    TokenEqual = 6,
    TokenNotEqual = 7,
    TokenStar = 8,
    TokenStarAssign = 9,
    TokenSlash = 10,
    TokenSlashAssign = 11,
    TokenPlus = 12,
    TokenPlusAssign = 13,
    TokenMinus = 14,
    TokenMinusAssign = 15,
    TokenPercent = 16,
    TokenPercentAssign = 17,
    TokenLess = 18,
    TokenLessEqual = 19,
    TokenGreater = 20,
    TokenGreaterEqual = 21,
    TokenLogicalOr = 22,
    TokenLogicalAnd = 23,
    TokenBitOr = 24,
    TokenBitOrAssign = 25,
    TokenBitAnd = 26,
    TokenBitAndAssign = 27,
    TokenQuestion = 28,
    TokenSemicolon = 30,
    TokenComma = 31,
    TokenColon = 32,
    TokenExclamation = 33,
    TokenDot = 34,
    TokenLeftBrace = 35,
    TokenRightBrace = 36,
    TokenLeftBracket = 37,
    TokenRightBracket = 38,
    TokenLeftParen = 39,
    TokenRightParen = 40,
    TokenCaret = 41,
    TokenDollar = 42,
    TokenHash = 43,
    TokenBackslashWord = 44,
    TokenWhiteSpace = 45,
};

// A token refers into the lexed text, which must outlive it.
struct CommonToken {
    const char* text = nullptr;
    std::size_t length = 0;
    int kind = TokenOther;

    std::string Text() const { return std::string(text, length); }
};

// A general-purpose lexer for short expression texts. A zero byte ends the
// text as its end does.
class CommonLexer {
public:
    CommonLexer(const char* begin, const char* end);

    // Skip white space before every token instead of returning it as a token.
    void SetSkipWhiteSpace(bool skip) { skipWhiteSpace_ = skip; }
    // Read the token at the very start of the text as a name, whatever it is.
    void SetNameFirst(bool nameFirst) { nameFirst_ = nameFirst; }

    // Reads the next token; false at the end of the text.
    bool Next(CommonToken& token);

    int Line() const { return line_; }      // from 1
    int Column() const { return column_; }  // from 0

private:
    int Peek(std::size_t ahead) const;
    void Advance(std::size_t count);
    std::size_t NameRunFrom(std::size_t offset) const;
    std::size_t NumberLength() const;
    std::size_t StringLength() const;
    std::size_t CommentLength() const;
    std::size_t OperatorToken(int& kind) const;
    std::size_t BackslashWordLength() const;
    std::size_t WhiteSpaceLength() const;

    const char* begin_;
    const char* position_;
    const char* end_;
    int line_ = 1;
    int column_ = 0;
    bool skipWhiteSpace_ = false;
    bool nameFirst_ = false;
};

}  // namespace Lexer

}  // namespace orbvane
