// Condition lexer, token preparation, parser, compiler and stack machine.
#include "headers/ConditionDecimal.h"
#include "headers/ConditionEvaluator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace orbvane;

using namespace Lexer;

namespace {

using TokenList = std::vector<std::pair<std::string, int>>;

// Lex runs the lexer over the whole text and keeps each token's text and kind, so a case can
// compare against one flat list. White space is skipped by default, so it only appears in the list
// when a caller passes false.
TokenList Lex(const std::string& text, bool skipWhiteSpace = true, bool nameFirst = false)
{
    // The lexer is given begin and end pointers rather than a C string, yet the "a\0b" case below
    // shows it still stops at a NUL byte.
    CommonLexer lexer(text.data(), text.data() + text.size());
    lexer.SetSkipWhiteSpace(skipWhiteSpace);
    lexer.SetNameFirst(nameFirst);
    TokenList tokens;
    CommonToken token;
    // Next fills token and returns false once the input is used up. Every token before that point
    // is recorded in order.
    while (lexer.Next(token))
        tokens.emplace_back(token.Text(), token.kind);
    return tokens;
}

// Prepared flattens the output of PrepareConditionTokens in the same way as Lex, so its cases show
// what the preparation step drops and rewrites.
TokenList Prepared(const std::string& text)
{
    TokenList tokens;
    for (const CommonToken& token : PrepareConditionTokens(text))
        tokens.emplace_back(token.Text(), token.kind);
    return tokens;
}

// Names as the header preprocessor answers them: 0 when undefined, failing
// only for an empty name. "bad" fails too, to show where lookups happen.
ConditionLookup TableLookup(std::map<std::string, uint32_t> values)
{
    // The map is captured by value, so the returned lookup stays usable after the caller's map is
    // gone.
    return [values](const std::string& name, uint32_t& value) {
        if (name.empty() || name == "bad")
            return false;
        const auto entry = values.find(name);
        // An unknown name still succeeds with 0. This is why "defined(NOPE)" evaluates to 0 with
        // success, while "bad" makes the whole evaluation fail.
        value = entry == values.end() ? 0 : entry->second;
        return true;
    };
}

// Bytes builds program code one byte at a time from integers. Values above 127, such as 0xFF, are
// narrowed to char through static_cast.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string code;
    for (int b : bytes)
        code.push_back(static_cast<char>(b));
    return code;
}

}  // namespace

// The cases pin how ambiguous text splits. "DEBUG" gives the number "DEB" followed by the name
// "UG". "0x10" gives the number "0" followed by the name "x10", so no hex prefix is recognised. A
// leading sign can join a number, as in "+5" and "-A", but not a name, as in "+x".
TEST(ConditionLexer, ReadsEveryKindOfToken)
{
    const struct {
        std::string text;
        TokenList tokens;
    } cases[] = {
        {"DEBUG", {{"DEB", TokenNumber}, {"UG", TokenName}}},
        {"2-2 +5 -A", {{"2-2", TokenNumber}, {"+5", TokenNumber}, {"-A", TokenNumber}}},
        {"0x10", {{"0", TokenNumber}, {"x10", TokenName}}},
        {"12h 0FFh 1.5", {{"12h", TokenNumber}, {"0FFh", TokenNumber}, {"1.5", TokenNumber}}},
        {"+x", {{"+", TokenPlus}, {"x", TokenName}}},
        {"_a.b:c?d@e .x ??y ? .", {{"_a.b:c?d@e", TokenName}, {".x", TokenName}, {"??y", TokenName},
                                   {"?", TokenQuestion}, {".", TokenDot}}},
        {"\xC3\xA9t\xC3\xA9", {{"\xC3\xA9t\xC3\xA9", TokenName}}},
        {"= == != * *= / /= + += - -= % %= < <= > >=",
         {{"=", TokenAssign}, {"==", TokenEqual}, {"!=", TokenNotEqual}, {"*", TokenStar},
          {"*=", TokenStarAssign}, {"/", TokenSlash}, {"/=", TokenSlashAssign}, {"+", TokenPlus},
          {"+=", TokenPlusAssign}, {"-", TokenMinus}, {"-=", TokenMinusAssign}, {"%", TokenPercent},
          {"%=", TokenPercentAssign}, {"<", TokenLess}, {"<=", TokenLessEqual}, {">", TokenGreater},
          {">=", TokenGreaterEqual}}},
        {"|| && | |= & &= ||= &&",
         {{"||", TokenLogicalOr}, {"&&", TokenLogicalAnd}, {"|", TokenBitOr}, {"|=", TokenBitOrAssign},
          {"&", TokenBitAnd}, {"&=", TokenBitAndAssign}, {"||", TokenLogicalOr}, {"=", TokenAssign},
          {"&&", TokenLogicalAnd}}},
        {", : ! { } [ ] ( ) ^ $ ~",
         {{",", TokenComma}, {":", TokenColon}, {"!", TokenExclamation}, {"{", TokenLeftBrace},
          {"}", TokenRightBrace}, {"[", TokenLeftBracket}, {"]", TokenRightBracket}, {"(", TokenLeftParen},
          {")", TokenRightParen}, {"^", TokenCaret}, {"$", TokenDollar}, {"~", TokenOther}}},
        {"#12 #x #", {{"#12", TokenNumber}, {"#", TokenHash}, {"x", TokenName}, {"#", TokenHash}}},
        // A comment runs to a CR LF pair, not to a bare line feed.
        {"; note\r\nX", {{"; note\r\n", TokenComment}, {"X", TokenName}}},
        {"; a\nX", {{"; a\nX", TokenComment}}},
        // A doubled closing quote is passed over.
        {"\"abc\"\"d\" 'x'", {{"\"abc\"", TokenString}, {"d", TokenName}, {"\" 'x'", TokenString}}},
        {"'open", {{"'open", TokenString}}},
        {"\\wo\\rd+x \\", {{"\\wo\\rd+", TokenBackslashWord}, {"x", TokenName}, {"\\", TokenBackslashWord}}},
        // Characters nobody claims come one at a time, so the lexer never stalls.
        {"@`\x01\x7f\v", {{"@", TokenOther}, {"`", TokenOther}, {"\x01", TokenOther}, {"\x7f", TokenOther},
                          {"\v", TokenOther}}},
        {std::string("a\0b", 3), {{"a", TokenName}}},
        {" \t\r\n\f", {}},
    };
    // Each input text is streamed into the failure message, so a mismatch names its own case.
    for (const auto& c : cases)
        EXPECT_EQ(Lex(c.text), c.tokens) << c.text;
}

TEST(ConditionLexer, WhiteSpaceAndNameFirstAndPosition)
{
    // With skipping turned off, a whole run of spaces and tabs comes back as a single
    // TokenWhiteSpace token.
    EXPECT_EQ(Lex("a \t b", false), (TokenList{{"a", TokenName}, {" \t ", TokenWhiteSpace}, {"b", TokenName}}));
    // With nameFirst set, a leading "(" joins the following name into "(x". When a digit comes
    // first, as in "1(x)", that digit lexes as a name and the parentheses split out again.
    EXPECT_EQ(Lex("(x)", true, true), (TokenList{{"(x", TokenName}, {")", TokenRightParen}}));
    EXPECT_EQ(Lex("1(x)", true, true), (TokenList{{"1", TokenName}, {"(", TokenLeftParen}, {"x", TokenName},
                                                  {")", TokenRightParen}}));

    // After the second token "bc", which ends two characters into the second line, Line reports 2
    // and Column reports 2.
    const std::string text = "a\nbc d";
    CommonLexer lexer(text.data(), text.data() + text.size());
    lexer.SetSkipWhiteSpace(true);
    CommonToken token;
    ASSERT_TRUE(lexer.Next(token));
    ASSERT_TRUE(lexer.Next(token));
    EXPECT_EQ(lexer.Line(), 2);
    EXPECT_EQ(lexer.Column(), 2);
}

// These cases pin the rewriting. "== true" and "= true" become "!= 0", while "!= true" becomes "==
// 0". "== false" keeps "==" and "!= false" keeps "!=", each compared with "0". A lone "=" after an
// operand becomes "==". A token starting with "defined" is dropped, but "undefined" is kept.
// "FALSE" is not rewritten because it lexes as the number "FA" followed by a name.
TEST(ConditionTokens, DropsDefinedAndRewritesComparisons)
{
    const struct {
        std::string text;
        TokenList tokens;
    } cases[] = {
        {"defined(X)", {{"(", TokenLeftParen}, {"X", TokenName}, {")", TokenRightParen}}},
        {"definedX && undefined", {{"&&", TokenLogicalAnd}, {"undefined", TokenName}}},
        {"X == true", {{"X", TokenName}, {"!=", TokenNotEqual}, {"0", TokenNumber}}},
        {"X != TRUE", {{"X", TokenName}, {"==", TokenEqual}, {"0", TokenNumber}}},
        {"X == fAlSe", {{"X", TokenName}, {"==", TokenEqual}, {"0", TokenNumber}}},
        {"X == FALSE", {{"X", TokenName}, {"==", TokenEqual}, {"FA", TokenNumber}, {"LSE", TokenName}}},
        {"X != false", {{"X", TokenName}, {"!=", TokenNotEqual}, {"0", TokenNumber}}},
        {"X == trueY", {{"X", TokenName}, {"!=", TokenNotEqual}, {"0", TokenNumber}}},
        {"X = 1", {{"X", TokenName}, {"==", TokenEqual}, {"1", TokenNumber}}},
        {"X = true", {{"X", TokenName}, {"!=", TokenNotEqual}, {"0", TokenNumber}}},
        // Only after a comparison, and never the first token.
        {"true && falsey", {{"true", TokenName}, {"&&", TokenLogicalAnd}, {"falsey", TokenName}}},
        {"= 1", {{"=", TokenAssign}, {"1", TokenNumber}}},
        {"X == truest", {{"X", TokenName}, {"==", TokenEqual}, {"truest", TokenName}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Prepared(c.text), c.tokens) << c.text;
}

// A tree may only be parsed from tokens that outlive it, and tokens may not be copied
// (the copy's tokens would point into the original's text).
template <class T, class = void>
struct ParsesFrom : std::false_type {};
// This specialisation is selected only when calling ParseCondition with a T expression compiles.
// Otherwise void_t substitution fails and the false_type primary is used.
template <class T>
struct ParsesFrom<T, std::void_t<decltype(ParseCondition(std::declval<T>()))>> : std::true_type {};
static_assert(ParsesFrom<const ConditionTokens&>::value);
static_assert(!ParsesFrom<ConditionTokens&&>::value);
// Together these asserts fail the build if ParseCondition starts accepting an rvalue
// ConditionTokens or if ConditionTokens becomes copyable.
static_assert(!std::is_copy_constructible_v<ConditionTokens>);

TEST(ConditionTokens, KeepTheirTextThroughTemporariesAndMoves)
{
    // Short texts live inside a string object, long ones on the heap: both must survive
    // the caller's string going away and the tokens moving.
    const std::string longName(64, 'N');
    std::vector<ConditionTokens> kept;
    // Each text is handed over as a fresh temporary string. The tokens can therefore only read
    // valid text if ConditionTokens holds that text itself.
    for (const std::string& text : {std::string("X==1"), longName + " + 2 == true"}) {
        kept.push_back(PrepareConditionTokens(std::string(text)));
        // Reserving past the current capacity forces a reallocation, which moves every
        // ConditionTokens already kept. The Text checks below then read through the moved objects.
        kept.reserve(kept.capacity() + 8);   // moves what is kept
    }
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].size(), 3u);
    EXPECT_EQ(kept[0][0].Text(), "X");
    EXPECT_EQ(kept[0][2].Text(), "1");
    // For the long text, the five tokens are the name, "+", "2", "!=" and "0". Index 3 holds the
    // "!=" that came from rewriting "== true".
    ASSERT_EQ(kept[1].size(), 5u);
    EXPECT_EQ(kept[1][0].Text(), longName);
    EXPECT_EQ(kept[1][3].Text(), "!=");
    // Parsing and compiling the moved tokens must still work, and the program's name table must
    // list X.
    const auto root = ParseCondition(kept[0]);
    ASSERT_TRUE(root);
    ConditionProgram program;
    ASSERT_TRUE(CompileCondition(*root, program));
    EXPECT_EQ(program.names, (std::vector<std::string>{"X"}));
}

TEST(ConditionEvaluator, EvaluatesConditions)
{
    // "true" is given the value 7 so the bare "true" case can show it is looked up as an ordinary
    // name. Rewriting only happens after a comparison.
    const ConditionLookup lookup = TableLookup({{"X", 1}, {"XYZ", 5}, {"true", 7}, {"OO", 3}});
    // Worked cases: "10 - 3 - 2" is 10 - (3 - 2) = 9, and "8 / 4 / 2" is 8 / (4 / 2) = 4. "1 | 2 ^
    // 3 & 1" gives 3 & 1 = 1, then 2 ^ 1 = 3, then 1 | 3 = 3. "-1" reads as 0xFFFFFFFF, so it
    // compares above 2147483647. "99999999999" saturates to 2147483647. A quoted "XYZ" is looked
    // up as a name, giving 5 + 1 = 6.
    const struct {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"1 + 2 * 3", true, 7},
        {"(1 + 2) * 3", true, 9},
        {"10 - 3 - 2", true, 9},  // chains associate to the right
        {"8 / 4 / 2", true, 4},
        {"2-2", true, 2},  // one number token
        {"17 % 5 * 2", true, 7},  // 17 % (5 * 2)
        {"5 > 3 && 2 < 1", true, 0},
        {"1 || 0", true, 1},
        {"5 || 0", true, 1},
        {"!0", true, 1},
        {"!5", true, 0},
        {"!!1", false, 0},
        {"0x10 + 1", true, 0},
        {"6 ^ 3", true, 5},
        {"6 | 1", true, 7},
        {"6 & 3", true, 2},
        {"1 | 2 ^ 3 & 1", true, 3},
        {"2 <= 2 == 1 != 0", true, 1},
        {"3 >= 4", true, 0},
        {"A == 1", true, 0},  // 'A' lexes as a number
        {"_A == 0", true, 1},
        {"defined(XYZ)", true, 5},
        {"defined(NOPE)", true, 0},
        {"defined(FOO)", false, 0},  // 'F' then 'OO'
        {"X == true", true, 1},
        {"X != true", true, 0},
        {"X == false", true, 0},
        {"X = 1", true, 1},
        {"true", true, 7},  // looked up as a name
        {"\"XYZ\" + 1", true, 6},
        {"\"\"", false, 0},
        {"7 / 0", true, 0},
        {"7 % 0", true, 0},
        {"1 + 7 / 0", true, 1},  // the division leaves nothing for '+'
        {"0 - 1 > 0", true, 1},  // unsigned
        {"-1 > 2147483647", true, 1},
        {"99999999999 == 2147483647", true, 1},
        {"1 2", true, 1},
        {"X ; comment", true, 1},
        {"1 @ 2", true, 1},
        {"@", false, 0},
        {"", false, 0},
        {"(1", false, 0},
        {"1 +", false, 0},
        {")", false, 0},
        {"1 + bad", false, 0},
        {"0 && bad", false, 0},  // both operands are always evaluated
    };
    for (const auto& c : cases) {
        // The value is preset to 12345 so each check proves the call wrote value, including the 0
        // expected on failure.
        uint32_t value = 12345;
        EXPECT_EQ(EvaluateCondition(c.text, lookup, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ConditionEvaluator, RefusesNestingDeeperThanTheLimitWithoutCrashing)
{
    const ConditionLookup lookup = TableLookup({});
    uint32_t value = 0;
    // Half the limit keeps both the parenthesised form and the "1 + " chain inside it. A chain of
    // within additions plus a final 1 sums to within + 1.
    const int within = ConditionTokenCursor::kMaxNesting / 2;
    EXPECT_TRUE(EvaluateCondition(std::string(within, '(') + "1" + std::string(within, ')'), lookup, value));
    EXPECT_EQ(value, 1u);

    std::string chain;
    for (int i = 0; i < within; ++i)
        chain += "1 + ";
    EXPECT_TRUE(EvaluateCondition(chain + "1", lookup, value));
    EXPECT_EQ(value, uint32_t(within + 1));

    // 200000 levels is far beyond the limit. Each of the three shapes (parentheses, a long
    // right-associative chain, and a run of '!') must be refused with false instead of exhausting
    // the stack.
    const int far = 200000;
    EXPECT_FALSE(EvaluateCondition(std::string(far, '(') + "1" + std::string(far, ')'), lookup, value));
    std::string longChain;
    for (int i = 0; i < far; ++i)
        longChain += "1 + ";
    EXPECT_FALSE(EvaluateCondition(longChain + "1", lookup, value));
    EXPECT_FALSE(EvaluateCondition(std::string(far, '!'), lookup, value));
}

// Evaluating the tree directly has no lookup, so any name fails. Logical operators short-circuit,
// and "||" yields its left value itself. Division or remainder by zero fails here, while the
// compiled program yields 0 for it.
TEST(ConditionEvaluator, DirectEvaluationDiffersFromTheProgram)
{
    const struct {
        const char* text;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"1 + 2 * 3", true, 7},
        {"5 || 0", true, 5},  // the left value itself
        {"0 || 3", true, 1},
        {"0 && 7 / 0", true, 0},  // the right operand is not evaluated
        {"5 || 7 / 0", true, 5},
        {"7 / 0", false, 0},
        {"7 % 0", false, 0},
        {"!(2 > 1)", true, 0},
        {"X", false, 0},  // names need a lookup
        {"\"\"", false, 0},
    };
    for (const auto& c : cases) {
        // The tokens are kept in a named variable because ParseCondition refuses a temporary, as
        // the static_asserts require.
        const auto tokens = PrepareConditionTokens(c.text);
        const auto root = ParseCondition(tokens);
        ASSERT_TRUE(root) << c.text;
        uint32_t value = 0;
        EXPECT_EQ(root->Evaluate(value), c.ok) << c.text;
        // On failure the value is left unchecked; only successful evaluations are compared.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Compiling this expression must produce exactly the expected byte string. Names are listed in
// order of first use, with the quoted "N" stored in the table like the bare name x1.
TEST(ConditionProgram, CompilesToPostfixCode)
{
    const auto tokens = PrepareConditionTokens("!x1 + (2 < \"N\")");
    const auto root = ParseCondition(tokens);
    ASSERT_TRUE(root);
    ConditionProgram program;
    ASSERT_TRUE(CompileCondition(*root, program));
    EXPECT_EQ(program.code, Bytes({1, 0, 0, 0, 0, 13, 20, 1, 2, 0, 0, 0, 1, 1, 0, 0, 0, 13, 16, 3}));
    EXPECT_EQ(program.names, (std::vector<std::string>{"x1", "N"}));
}

// Hand-written code shows the machine keeps running on bad input rather than failing. An empty
// program succeeds with 0. Unknown bytes and operators that lack operands are passed over. Only a
// failing lookup makes the run return false.
TEST(ConditionProgram, RunsHandWrittenCodeDefensively)
{
    const ConditionLookup lookup = TableLookup({{"N", 9}});
    const struct {
        std::string code;
        std::vector<std::string> names;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"", {}, true, 0},
        {Bytes({1, 5, 0, 0, 0, 1, 6, 0, 0, 0, 2}), {}, true, 5},  // discard the top
        {Bytes({2, 2}), {}, true, 0},  // discard on an empty stack
        {Bytes({1, 5, 0, 0, 0, 3}), {}, true, 5},  // '+' with one value is passed over
        {Bytes({20, 13}), {}, true, 0},  // '!' and a name with an empty stack
        {Bytes({1, 5, 0, 0, 0, 99, 0, 21}), {}, true, 5},  // unknown bytes
        {Bytes({1, 1, 0}), {}, true, 0},  // a truncated operand ends the run
        {Bytes({1, 0, 0, 0, 0, 13}), {"N"}, true, 9},
        {Bytes({1, 1, 0, 0, 0, 13}), {"N"}, false, 0},  // out of range: an empty name
        {Bytes({1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 0, 0, 0, 3}), {}, true, 1},  // wraps
    };
    for (const auto& c : cases) {
        ConditionProgram program;
        program.code = c.code;
        program.names = c.names;
        // The value is preset to 77 so results of 0, as for the empty program, show the run always
        // overwrites the output.
        uint32_t value = 77;
        EXPECT_EQ(RunConditionProgram(program, lookup, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}

// Reading skips leading spaces, takes one optional sign, then takes digits until the first
// non-digit. So "12h" is 12, "2+3" is 2, and "FF", "#12" and "--5" are 0. Out-of-range values
// saturate to 0x7FFFFFFF or 0x80000000. Negative results come back as their 32-bit unsigned
// pattern, so "-1" is 0xFFFFFFFF.
TEST(ConditionDecimal, ReadsLikeTheCLibrary)
{
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"12h", 12},        {"FF", 0},          {"0FFh", 0},
        {"#12", 0},         {"-1", 0xFFFFFFFF}, {"+7", 7},
        {"  42", 42},       {"1.5", 1},         {"2+3", 2},
        {"--5", 0},         {"", 0},            {"2147483647", 0x7FFFFFFF},
        {"99999999999999999999999", 0x7FFFFFFF}, {"-2147483648", 0x80000000},
        {"-99999999999", 0x80000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecimalPrefixValue(c.text, std::string(c.text).size()), c.value) << c.text;
}
