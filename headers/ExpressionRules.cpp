// Expressions of enumerator values and inline function bodies, loosest level first.
#include "headers/Rules.h"

#include <initializer_list>

namespace orbvane {

namespace CodeAnalyzer {

namespace {

bool IsOneOf(TokenType type, std::initializer_list<TokenType> types)
{
    // Checks the candidates one by one until a match.
    for (TokenType t : types)
        if (t == type)
            return true;
    return false;
}

} // namespace

void Expression::Parse()
{
    AddChild<AssignExpression>();
    // Comma-separated operands become siblings in one node.
    while (Is(TokenType::Comma)) {
        Take();
        AddChild<AssignExpression>();
    }
}

void AssignExpression::Parse()
{
    AddChild<ConditionalExpression>();
    // The loop keeps chained assignments flat: "a = b = c" gives three ConditionalExpression
    // children in one node.
    while (IsOneOf(CurrentType(), {TokenType::Assign, TokenType::AddAssign, TokenType::SubAssign,
                                   TokenType::MulAssign, TokenType::DivAssign,
                                   TokenType::ModuloAssign, TokenType::AndAssign,
                                   TokenType::XOrAssign, TokenType::OrAssign})) {
        Take();
        AddChild<ConditionalExpression>();
    }
}

void ConditionalExpression::Parse()
{
    AddChild<OrOrExpression>();
    if (Is(TokenType::Question)) {
        Take();
        // A full Expression may stand between '?' and ':', so commas are allowed there. The
        // recursion after ':' handles "a ? b : c ? d : e".
        AddChild<Expression>();
        TakeExpected(TokenType::Colon);
        AddChild<ConditionalExpression>();
    }
}

void OrOrExpression::Parse()
{
    AddChild<AndAndExpression>();
    // This level and the bitwise ones below recurse on the right, so "a || b || c" nests the
    // second '||' inside a child. The equality, shift, add and multiply levels loop instead and
    // keep their operands as siblings.
    if (Is(TokenType::OrOr)) {
        Take();
        AddChild<OrOrExpression>();
    }
}

void AndAndExpression::Parse()
{
    AddChild<OrExpression>();
    if (Is(TokenType::AndAnd)) {
        Take();
        AddChild<AndAndExpression>();
    }
}

void OrExpression::Parse()
{
    AddChild<XorExpression>();
    if (Is(TokenType::Or)) {
        Take();
        AddChild<OrExpression>();
    }
}

void XorExpression::Parse()
{
    AddChild<AndExpression>();
    if (Is(TokenType::XOr)) {
        Take();
        AddChild<XorExpression>();
    }
}

void AndExpression::Parse()
{
    AddChild<EqualExpression>();
    if (Is(TokenType::And)) {
        Take();
        AddChild<AndExpression>();
    }
}

void EqualExpression::Parse()
{
    AddChild<RelExpression>();
    while (Is(TokenType::Equal) || Is(TokenType::NotEqual)) {
        Take();
        AddChild<RelExpression>();
    }
}

void RelExpression::Parse()
{
    AddChild<ShiftExpression>();
    // Relational operators also nest to the right: "a < b < c" puts "b < c" in a child.
    if (IsOneOf(CurrentType(), {TokenType::Less, TokenType::Greater, TokenType::LessOrEqual,
                                TokenType::GreaterOrEqual})) {
        Take();
        AddChild<RelExpression>();
    }
}

void ShiftExpression::Parse()
{
    AddChild<AddExpression>();
    while (Is(TokenType::ShiftLeft) || Is(TokenType::ShiftRight)) {
        Take();
        AddChild<AddExpression>();
    }
}

void AddExpression::Parse()
{
    AddChild<MulExpression>();
    while (Is(TokenType::Add) || Is(TokenType::Sub)) {
        Take();
        AddChild<MulExpression>();
    }
}

void MulExpression::Parse()
{
    AddChild<UnaryExpression>();
    for (;;) {
        TokenType type = CurrentType();
        // A '*' counts as multiplication only when ')', '[' or ']' does not follow. In "(T *)" the
        // star is left unread for the caller, while in "a * b" it is taken.
        bool multiply = type == TokenType::Multiplicate &&
                        !IsOneOf(PeekType(1), {TokenType::RightParenthesis, TokenType::LeftBracket,
                                               TokenType::RightBracket});
        if (!multiply && type != TokenType::Division && type != TokenType::Modulo)
            return;
        Take();
        AddChild<UnaryExpression>();
    }
}

void UnaryExpression::Parse()
{
    // Prefix operators nest one level each: "-*p" gives two UnaryExpression levels around p.
    if (IsOneOf(CurrentType(), {TokenType::Add, TokenType::Sub, TokenType::Multiplicate,
                                TokenType::And, TokenType::Not, TokenType::PlusPlus,
                                TokenType::MinusMinus})) {
        Take();
        AddChild<UnaryExpression>();
    } else {
        AddChild<PostfixExpression>();
    }
}

void PostfixExpression::Parse()
{
    AddChild<PrimaryExpression>();
    // The loop takes postfix forms in a chain, as in "f(x)[i].y++".
    for (;;) {
        switch (CurrentType()) {
        case TokenType::LeftParenthesis: AddChild<CallParameters>(); break;
        case TokenType::LeftBracket: AddChild<ArrayIndex>(); break;
        case TokenType::PlusPlus:
        case TokenType::MinusMinus: Take(); break;
        case TokenType::Dot:
            Take();
            AddChild<IdentifierSequence>();
            break;
        default: return;
        }
    }
}

void PrimaryExpression::Parse()
{
    switch (CurrentType()) {
    case TokenType::LeftBracket: AddChild<ArrayLiteral>(); break;
    case TokenType::LeftCurly: AddChild<FunctionLiteral>(); break;
    case TokenType::Dot:
    case TokenType::Identifier: AddChild<IdentifierSequence>(); break;
    case TokenType::CharConstant: AddChild<Character>(); break;
    case TokenType::Number: AddChild<Number>(); break;
    case TokenType::CString: AddChild<StringList>(); break;
    case TokenType::ConstCast:
    case TokenType::StaticCast:
    case TokenType::ReinterpretCast: AddChild<CastExpression>(); break;
    default: Fail("PrimaryExpression failed!\nReached default case\n\n");
    }
}

void CallParameters::Parse()
{
    TakeExpected(TokenType::LeftParenthesis);
    // Empty calls such as "f()" get no Expression child.
    if (!Is(TokenType::RightParenthesis))
        AddChild<Expression>();
    TakeExpected(TokenType::RightParenthesis);
}

void ArrayIndex::Parse()
{
    TakeExpected(TokenType::LeftBracket);
    if (!Is(TokenType::RightBracket))
        AddChild<Expression>();
    TakeExpected(TokenType::RightBracket);
}

void ArrayLiteral::Parse()
{
    TakeExpected(TokenType::LeftBracket);
    // Unlike an index, an array literal needs at least one expression, so "[]" is not accepted
    // here.
    AddChild<Expression>();
    TakeExpected(TokenType::RightBracket);
}

void FunctionLiteral::Parse()
{
    if (Is(TokenType::LeftParenthesis))
        AddChild<FunctionParameters>();
    AddChild<FunctionBody>();
}

void Character::Parse()
{
    TakeExpected(TokenType::CharConstant);
}

void StringList::Parse()
{
    AddChild<StringRule>();
    // Adjacent string literals such as "\"a\" \"b\"" gather into one list.
    while (Is(TokenType::CString))
        AddChild<StringRule>();
}

void StringRule::Parse()
{
    TakeExpected(TokenType::CString);
}

void CastExpression::Parse()
{
    switch (CurrentType()) {
    case TokenType::ConstCast: AddChild<ConstCast>(); break;
    case TokenType::StaticCast: AddChild<StaticCast>(); break;
    case TokenType::ReinterpretCast: AddChild<ReinterpretCast>(); break;
    default: Fail("CastExpression expected!\n\n");
    }
}

// Each generated rule reads the form keyword, '<', type, '>', '(', expression, ')', as in
// "static_cast<int>(x)".
#define CODEANALYZER_NAMED_CAST(Name, Keyword)              \
    void Name::Parse()                                      \
    {                                                       \
        TakeExpected(TokenType::Keyword);                   \
        TakeExpected(TokenType::Less);                      \
        AddChild<Type>();                                   \
        TakeExpected(TokenType::Greater);                   \
        TakeExpected(TokenType::LeftParenthesis);           \
        AddChild<Expression>();                             \
        TakeExpected(TokenType::RightParenthesis);          \
    }
// One rule is generated for each of the three named casts.
CODEANALYZER_NAMED_CAST(ConstCast, ConstCast)
CODEANALYZER_NAMED_CAST(StaticCast, StaticCast)
CODEANALYZER_NAMED_CAST(ReinterpretCast, ReinterpretCast)
#undef CODEANALYZER_NAMED_CAST

} // namespace CodeAnalyzer

}  // namespace orbvane
