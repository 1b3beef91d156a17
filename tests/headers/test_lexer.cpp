// The header lexer: token kinds, line counting and every diagnostic text.
#include "headers/CodeLexer.h"
#include "headers/TokenTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbvane;

using namespace CodeAnalyzer;

namespace {

// Copies each token out of the lexer, which is destroyed on return, and lets any lexing exception
// pass to the caller.
std::vector<Token> Lex(const std::string& text)
{
    CodeLexer lexer;
    lexer.SetInput(text.data(), text.size());
    lexer.Tokenize();
    std::vector<Token> tokens;
    for (const auto& t : lexer.Tokens())
        tokens.push_back(*t);
    return tokens;
}

// Returns the CZqException message, or "" when lexing succeeds; other exception types are not
// caught.
std::string LexError(const std::string& text)
{
    try {
        Lex(text);
    } catch (const CZqException& e) {
        return e.GetMessage();
    }
    return "";
}

struct KindCase {
    const char* input;
    std::vector<std::pair<TokenType, std::string>> tokens;
};

TEST(HeaderLexer, TokenKinds)
{
    using T = TokenType;
    // "->" splits into Sub and Greater, and "1.5e-3" splits at the exponent sign. Comments and
    // lines starting with '#' produce no tokens. Upper-case CONST is a keyword, while int stays an
    // Identifier.
    const KindCase cases[] = {
        {"a<<=b", {{T::Identifier, "a"}, {T::ShiftLeft, "<<"}, {T::Assign, "="}, {T::Identifier, "b"}}},
        {"x->y", {{T::Identifier, "x"}, {T::Sub, "-"}, {T::Greater, ">"}, {T::Identifier, "y"}}},
        {"CONST int Const", {{T::Const, "CONST"}, {T::Identifier, "int"}, {T::Identifier, "Const"}}},
        {"/*x*/int", {{T::Identifier, "int"}}},
        {"1.5e-3", {{T::Number, "1.5e"}, {T::Sub, "-"}, {T::Number, "3"}}},
        {"0x1F 10UL .5f 0XffU", {{T::Number, "0x1F"}, {T::Number, "10UL"}, {T::Number, ".5f"}, {T::Number, "0XffU"}}},
        {"a::b ... ||| &&", {{T::Identifier, "a"}, {T::Colon, ":"}, {T::Colon, ":"}, {T::Identifier, "b"},
                             {T::Ellipsis, "..."}, {T::OrOr, "||"}, {T::Or, "|"}, {T::AndAnd, "&&"}}},
        {"'a' \"s\\\"t\" \\n \\\\ \\&amp", {{T::CharConstant, "'a'"}, {T::CString, "\"s\\\"t\""},
                                           {T::CString, "\\n"}, {T::Escaped, "\\\\"}, {T::CString, "\\&amp"}}},
        {"struct union typedef scheme __cdecl", {{T::Struct, "struct"}, {T::Union, "union"},
                                                 {T::Typedef, "typedef"}, {T::Scheme, "scheme"}, {T::Cdecl, "__cdecl"}}},
        {"#pragma pack(1)\nint // tail\r\nx", {{T::Identifier, "int"}, {T::Identifier, "x"}}},
        {"\"two\nlines\"", {{T::CString, "\"two\nlines\""}}},
    };
    for (const auto& c : cases) {
        auto tokens = Lex(c.input);
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.input;
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].type, c.tokens[i].first) << c.input << " #" << i;
            EXPECT_EQ(tokens[i].text, c.tokens[i].second) << c.input << " #" << i;
        }
    }
}

TEST(HeaderLexer, OffsetsAndLines)
{
    auto tokens = Lex("a\nbc");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].line, 2);
    // "bc" starts after 'a' and '\n' at offset 2; endOffset 4 lies one past its last character.
    EXPECT_EQ(tokens[1].startOffset, 2);
    EXPECT_EQ(tokens[1].endOffset, 4);
    EXPECT_EQ(tokens[1].length, 2);
}

TEST(HeaderLexer, Diagnostics)
{
    // An empty expected text means no exception. '$' is printed as 36, and 0xE9 is printed as a
    // signed char: 233 - 256 = -23.
    const std::pair<const char*, const char*> cases[] = {
        {"int x; // no line break", ""},  // a last line needs no line break
        {"#define X", ""},
        {"\"abc", "Found EOF before terminating the string"},
        {"\"", "Scanner is out of bounds!"},
        {"/* open", "TextScanner reached end"},
        {"int $x;", "NextToken failed\n\nScanner:\n  Cursor: 4\n  Line: 1\n  Column: 5\n  Character: $ (36)"},
        {"a\n\xE9", "NextToken failed\n\nScanner:\n  Cursor: 2\n  Line: 2\n  Column: 1\n  Character: \xE9 (-23)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LexError(c.first), c.second) << c.first;
}

TEST(HeaderLexer, TokenDump)
{
    auto tokens = Lex("\n  foo");
    std::string dump;
    CodeLexer::FormatTokenDump(tokens.at(0), dump);
    EXPECT_EQ(dump, "Token:\n  Type: Identifier (58)\n  Text: foo\n  Column: 3\n  Length: 3\n  Line: 2");
    // ShiftLeft has no name in TokenTypeName, although the lexer produces it.
    EXPECT_EQ(TokenTypeName(TokenType::ShiftLeft), "");
    // The table sizes are pinned, so any added or removed entry fails here.
    EXPECT_EQ(OperatorTable().size(), 43u);
    EXPECT_EQ(KeywordTable().size(), 51u);
}

} // namespace
