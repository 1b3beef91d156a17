/*
 * Turns a byte range into tokens one at a time. Next optionally skips white space and picks a
 * reader from the first byte: comment, number, name, string, backslash word, white space or
 * operator. Each reader only looks ahead through Peek and returns a length. Next then records a
 * pointer and length into the text and calls Advance, which alone moves the position and keeps the
 * line and column counts. Peek turns the end into -1, so a result of zero or less ends reading.
 */
#include "headers/ConditionLexer.h"

namespace orbvane {

namespace Lexer {

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsUpperHex(int c) { return c >= 'A' && c <= 'F'; }
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Peek returns bytes as 128 to 255, so multi-byte UTF-8 sequences stay inside a name or backslash
// word instead of splitting into single-byte tokens.
bool IsHighByte(int c) { return c >= 0x80; }
// Vertical tab is deliberately not white space here.
bool IsWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// An uppercase hex letter starts a number, so "FF" lexes as a number; lowercase letters start
// names.
bool StartsNumber(int c) { return IsDigit(c) || IsUpperHex(c); }
// Sign and dot continue a number, so "1.5" and "1E+3" each stay one token.
bool InNumber(int c) { return IsDigit(c) || IsUpperHex(c) || c == '+' || c == '-' || c == '.'; }
bool InName(int c)
{
    // Applies after the first byte, so "a.b::c" or "x@y" lex as a single name.
    return IsLetter(c) || IsDigit(c) || IsHighByte(c) || c == '.' || c == ':' || c == '?' || c == '@' || c == '_';
}
bool InBackslashWord(int c) { return IsLetter(c) || IsDigit(c) || IsHighByte(c) || c == '\\'; }

}  // namespace

CommonLexer::CommonLexer(const char* begin, const char* end) : begin_(begin), position_(begin), end_(end) {}

// The byte at the given distance from the position, or -1 past the end.
int CommonLexer::Peek(std::size_t ahead) const
{
    // Comparing against the bytes left keeps reads inside the range; Advance never moves past
    // end_, so the subtraction cannot go negative.
    if (ahead >= static_cast<std::size_t>(end_ - position_))
        return -1;
    // Widening through unsigned char keeps byte values non-negative, so -1 means only "past the
    // end".
    return static_cast<unsigned char>(position_[ahead]);
}

void CommonLexer::Advance(std::size_t count)
{
    // Stops at end_ even when count overshoots, as it can when Next adds one for a doubled quote.
    for (std::size_t i = 0; i < count && position_ < end_; ++i, ++position_) {
        // Columns count bytes, not characters, and restart at 0 after each line feed.
        if (*position_ == '\n') {
            ++line_;
            column_ = 0;
        } else {
            ++column_;
        }
    }
}

std::size_t CommonLexer::NameRunFrom(std::size_t offset) const
{
    // InName(-1) is false, so the run stops cleanly at the end of the text.
    while (InName(Peek(offset)))
        ++offset;
    return offset;
}

std::size_t CommonLexer::NumberLength() const
{
    // Starts at 1 because Next has already accepted the first byte. For "0FFh" the loop takes 0, F
    // and F, and the trailing 'h' makes the length 4.
    std::size_t length = 1;
    while (InNumber(Peek(length)))
        ++length;
    if (Peek(length) == 'h')
        ++length;
    return length;
}

std::size_t CommonLexer::StringLength() const
{
    const int quote = Peek(0);
    std::size_t length = 1;
    // A zero byte or the end stops the scan, so an unterminated string runs to the end of the
    // text.
    for (int c = Peek(length); c > 0; c = Peek(length)) {
        ++length;
        // The length grows before the quote test, so the closing quote is part of the token:
        // "'ab'" gives 4.
        if (c == quote)
            break;
    }
    return length;
}

// Up to and including a carriage return directly followed by a line feed.
std::size_t CommonLexer::CommentLength() const
{
    std::size_t length = 1;
    for (int c = Peek(length); c > 0; c = Peek(length)) {
        // Only the CR LF pair ends the comment, and both bytes are counted; a lone line feed is
        // taken in like any other byte.
        if (c == '\r' && Peek(length + 1) == '\n')
            return length + 2;
        ++length;
    }
    return length;
}

std::size_t CommonLexer::OperatorToken(int& kind) const
{
    const int c = Peek(0);
    const int next = Peek(1);
    struct Simple {
        char character;
        int kind;
        int withEquals;  // kind of the form followed by '=', or -1
    };
    // withEquals pairs a character with its '=' form: "<=" gives TokenLessEqual with length 2,
    // while '<' followed by anything else gives TokenLess with length 1.
    static const Simple simple[] = {
        {'=', TokenAssign, TokenEqual},       {'!', TokenExclamation, TokenNotEqual},
        {'*', TokenStar, TokenStarAssign},    {'/', TokenSlash, TokenSlashAssign},
        {'+', TokenPlus, TokenPlusAssign},    {'-', TokenMinus, TokenMinusAssign},
        {'%', TokenPercent, TokenPercentAssign}, {'<', TokenLess, TokenLessEqual},
        {'>', TokenGreater, TokenGreaterEqual}, {'?', TokenQuestion, -1},
        {';', TokenSemicolon, -1},            {',', TokenComma, -1},
        {':', TokenColon, -1},                {'.', TokenDot, -1},
        {'{', TokenLeftBrace, -1},            {'}', TokenRightBrace, -1},
        {'[', TokenLeftBracket, -1},          {']', TokenRightBracket, -1},
        {'(', TokenLeftParen, -1},            {')', TokenRightParen, -1},
        {'^', TokenCaret, -1},                {'$', TokenDollar, -1},
    };
    // These two are handled before the table because they also have doubled forms: "&&" is
    // TokenLogicalAnd and "&=" is TokenBitAndAssign.
    if (c == '&' || c == '|') {
        if (next == c) {
            kind = c == '&' ? TokenLogicalAnd : TokenLogicalOr;
            return 2;
        }
        if (next == '=') {
            kind = c == '&' ? TokenBitAndAssign : TokenBitOrAssign;
            return 2;
        }
        kind = c == '&' ? TokenBitAnd : TokenBitOr;
        return 1;
    }
    if (c == '#') {
        std::size_t length = 1;
        // A '#' followed by digits or uppercase hex letters becomes a number that includes the
        // '#': "#1F" is TokenNumber with length 3, while a bare '#' is TokenHash.
        while (StartsNumber(Peek(length)))
            ++length;
        kind = length > 1 ? TokenNumber : TokenHash;
        return length;
    }
    for (const Simple& entry : simple) {
        if (c != static_cast<unsigned char>(entry.character))
            continue;
        if (entry.withEquals >= 0 && next == '=') {
            kind = entry.withEquals;
            return 2;
        }
        kind = entry.kind;
        return 1;
    }
    // '~' and every character nobody claims: one character of its own, so
    // that the lexer always moves on.
    kind = TokenOther;
    return 1;
}

// The backslash, its run, and the one character that ends the run.
std::size_t CommonLexer::BackslashWordLength() const
{
    std::size_t length = 1;
    // For "\ab." the run takes a and b, and the '.' is added as the ending byte, giving 4. At the
    // end or at a zero byte no ending byte is added.
    while (InBackslashWord(Peek(length)))
        ++length;
    if (Peek(length) > 0)
        ++length;
    return length;
}

std::size_t CommonLexer::WhiteSpaceLength() const
{
    std::size_t length = 1;
    while (IsWhiteSpace(Peek(length)))
        ++length;
    return length;
}

bool CommonLexer::Next(CommonToken& token)
{
    if (skipWhiteSpace_) {
        while (IsWhiteSpace(Peek(0)))
            Advance(1);
    }
    const int c = Peek(0);
    // Both the end (-1) and a zero byte stop reading without advancing, so later calls keep
    // returning false.
    if (c <= 0)
        return false;

    int kind = TokenOther;
    std::size_t length = 1;
    bool skipDoubledQuote = false;
    // Applies only when position_ is still begin_. If leading white space was skipped first,
    // position_ has moved and this branch is not taken. NameRunFrom(1) takes the first byte
    // whatever it is.
    if (nameFirst_ && position_ == begin_) {
        kind = TokenName;
        length = NameRunFrom(1);
    } else if (c == ';') {
        kind = TokenComment;
        length = CommentLength();
    } else if (StartsNumber(c) || ((c == '+' || c == '-') && StartsNumber(Peek(1)))) {
        kind = TokenNumber;
        length = NumberLength();
    } else if (IsLetter(c) || IsHighByte(c) || c == '_' || (c == '.' && (IsLetter(Peek(1)) || IsHighByte(Peek(1))))
               || (c == '?' && Peek(1) == '?')) {
        kind = TokenName;
        length = NameRunFrom(1);
    } else if (c == '"' || c == '\'') {
        kind = TokenString;
        length = StringLength();
        // For the text 'ab'' the string token is 'ab' with length 4, and the doubled quote after
        // it is consumed too, so Advance moves 5.
        skipDoubledQuote = length > 1 && Peek(length - 1) == c && Peek(length) == c;
    } else if (c == '\\') {
        kind = TokenBackslashWord;
        length = BackslashWordLength();
    } else if (IsWhiteSpace(c)) {
        kind = TokenWhiteSpace;
        length = WhiteSpaceLength();
    } else {
        length = OperatorToken(kind);
    }

    // The token refers into the text; nothing is copied.
    token.text = position_;
    token.length = length;
    token.kind = kind;
    Advance(length + (skipDoubledQuote ? 1 : 0));
    return true;
}

}  // namespace Lexer

}  // namespace orbvane
