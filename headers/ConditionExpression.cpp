/*
 * Parses prepared condition tokens by recursive descent into one node per precedence level. The
 * tree is then either evaluated directly or compiled into a postfix program. Every two-operand
 * level shares ParseLevel, EvaluateLevel and CompileLevel, and the levels differ only in the
 * operator list each one passes. One cursor is shared across the whole parse: each right operand
 * and each parenthesised expression enters one nesting level and leaves it after its parse, which
 * bounds the recursion depth.
 */
#include "headers/ConditionExpression.h"

#include "headers/ConditionDecimal.h"

#include <algorithm>
#include <initializer_list>

namespace orbvane {

using namespace Lexer;

// At 256 the depth is left unchanged and false is returned, so callers call LeaveNested only after
// a successful enter.
bool ConditionTokenCursor::EnterNested()
{
    if (depth_ >= kMaxNesting)
        return false;
    ++depth_;
    return true;
}

namespace {

ConditionOpcode OpcodeOf(int operatorKind)
{
    switch (operatorKind) {
    case TokenLogicalOr: return OpLogicalOr;
    case TokenLogicalAnd: return OpLogicalAnd;
    case TokenBitOr: return OpBitOr;
    case TokenCaret: return OpBitXor;
    case TokenBitAnd: return OpBitAnd;
    case TokenEqual: return OpEqual;
    case TokenNotEqual: return OpNotEqual;
    case TokenLess: return OpLess;
    case TokenLessEqual: return OpLessEqual;
    case TokenGreater: return OpGreater;
    case TokenGreaterEqual: return OpGreaterEqual;
    case TokenPlus: return OpAdd;
    case TokenMinus: return OpSubtract;
    case TokenStar: return OpMultiply;
    case TokenSlash: return OpDivide;
    default: return OpRemainder;  // '%', the last operator a level records
    }
}

// A two-operand level: its held level, then optionally one of its operators
// and a whole instance of its own level.
template <class Level, class Held>
bool ParseLevel(Held& left, int& op, std::unique_ptr<Level>& right, ConditionTokenCursor& cursor,
                std::initializer_list<int> operators)
{
    // The left operand is always parsed; when no listed operator follows, right stays null, which
    // Evaluate and Compile read as a single operand.
    if (!left.Parse(cursor))
        return false;
    const CommonToken* token = cursor.Current();
    if (!token || std::find(operators.begin(), operators.end(), token->kind) == operators.end())
        return true;
    op = token->kind;
    cursor.Advance();
    // Each operator in a chain adds one level: 256 '+' in a row parse, and the 257th is refused.
    if (!cursor.EnterNested())
        return false;
    // The right operand is a whole instance of the same level, so '1 - 2 - 3' groups as 1 - (2 -
    // 3), which wraps back to 2.
    right = std::make_unique<Level>();
    const bool parsed = right->Parse(cursor);
    // Called whether or not the right operand parsed, balancing the successful EnterNested.
    cursor.LeaveNested();
    return parsed;
}

// Direct evaluation differs from the program: '&&' and '||' look at their
// right operand only when needed, '||' yields its left value itself, and a
// division by zero fails.
template <class Level, class Held>
bool EvaluateLevel(const Held& left, int op, const Level* right, uint32_t& value)
{
    uint32_t leftValue = 0;
    if (!left.Evaluate(leftValue))
        return false;
    if (!right) {
        value = leftValue;
        return true;
    }
    if (op == TokenLogicalAnd && leftValue == 0) {
        value = 0;
        return true;
    }
    if (op == TokenLogicalOr && leftValue != 0) {
        value = leftValue;
        return true;
    }
    uint32_t rightValue = 0;
    if (!right->Evaluate(rightValue))
        return false;
    switch (op) {
    case TokenLogicalAnd:
    // Both operands were needed here, so the result is the right operand's truth: '2 && 3' gives 1
    // and '0 || 5' gives 1, while '2 || 0' gave 2 above.
    case TokenLogicalOr: value = rightValue != 0; return true;
    case TokenBitOr: value = leftValue | rightValue; return true;
    case TokenCaret: value = leftValue ^ rightValue; return true;
    case TokenBitAnd: value = leftValue & rightValue; return true;
    case TokenEqual: value = leftValue == rightValue; return true;
    case TokenNotEqual: value = leftValue != rightValue; return true;
    // Comparisons are unsigned: '0 - 1 < 1' is 0, since 0 - 1 wraps to 0xFFFFFFFF.
    case TokenLess: value = leftValue < rightValue; return true;
    case TokenLessEqual: value = leftValue <= rightValue; return true;
    case TokenGreater: value = leftValue > rightValue; return true;
    case TokenGreaterEqual: value = leftValue >= rightValue; return true;
    // Sums, differences and products wrap modulo 2^32.
    case TokenPlus: value = leftValue + rightValue; return true;
    case TokenMinus: value = leftValue - rightValue; return true;
    case TokenStar: value = leftValue * rightValue; return true;
    case TokenSlash:
    case TokenPercent:
        // Division or remainder by zero fails the evaluation instead of trapping.
        if (rightValue == 0)
            return false;
        value = op == TokenSlash ? leftValue / rightValue : leftValue % rightValue;
        return true;
    default: return false;
    }
}

template <class Level, class Held>
bool CompileLevel(const Held& left, int op, const Level* right, ConditionProgram& program)
{
    // Emits in postfix order: left code, right code, then the operator, so '1 + 2 * 3' gives push
    // 1, push 2, push 3, multiply, add. '&&' and '||' get no jumps, only their opcode after both
    // operands.
    if (!left.Compile(program))
        return false;
    if (!right)
        return true;
    if (!right->Compile(program))
        return false;
    program.Emit(OpcodeOf(op));
    return true;
}

}  // namespace

// Primary

CEXPrimaryExpression::CEXPrimaryExpression() = default;
CEXPrimaryExpression::~CEXPrimaryExpression() = default;

bool CEXPrimaryExpression::Parse(ConditionTokenCursor& cursor)
{
    const CommonToken* token = cursor.Current();
    if (!token)
        return false;
    if (token->kind == TokenName || token->kind == TokenNumber || token->kind == TokenString) {
        // The token is copied, so its text pointer still points into the caller's token text.
        operand_ = *token;
        // A quoted name: "NAME" reads as NAME.
        if (operand_.kind == TokenString && operand_.length > 2) {
            operand_.text += 1;
            operand_.length -= 2;
            operand_.kind = TokenName;
        }
        cursor.Advance();
        return true;
    }
    // Anything else, including a ')' or an operator where an operand belongs, fails the parse.
    if (token->kind != TokenLeftParen)
        return false;
    cursor.Advance();
    if (!cursor.EnterNested())
        return false;
    // A parenthesised expression restarts at the root level, so '(1 | 2) == 3' compares 3 with 3.
    nested_ = std::make_unique<CEXRootExpression>();
    const bool parsed = nested_->Parse(cursor);
    cursor.LeaveNested();
    // '( 1' fails here because no closing parenthesis follows.
    if (!parsed || !cursor.CurrentIs(TokenRightParen))
        return false;
    cursor.Advance();
    return true;
}

bool CEXPrimaryExpression::Evaluate(uint32_t& value) const
{
    if (nested_)
        return nested_->Evaluate(value);
    // Names and strings cannot be evaluated directly; only the compiled program can resolve names
    // through the lookup.
    if (operand_.kind != TokenNumber)
        return false;
    // Only the leading decimal digits of the token's text count, clamped to the 32-bit signed
    // range.
    value = DecimalPrefixValue(operand_.text, operand_.length);
    return true;
}

bool CEXPrimaryExpression::Compile(ConditionProgram& program) const
{
    if (nested_)
        return nested_->Compile(program);
    switch (operand_.kind) {
    case TokenNumber: program.EmitPush(DecimalPrefixValue(operand_.text, operand_.length)); return true;
    case TokenName: program.EmitName(operand_.Text()); return true;
    default: return false;  // an empty string ("" or a lone quote)
    }
}

// Unary: at most one '!'.

bool CEXUnaryExpression::Parse(ConditionTokenCursor& cursor)
{
    // '!!X' fails, since the primary below accepts no '!'.
    if (cursor.CurrentIs(TokenExclamation)) {
        cursor.Advance();
        negate_ = true;
    }
    return operand_.Parse(cursor);
}

bool CEXUnaryExpression::Evaluate(uint32_t& value) const
{
    if (!operand_.Evaluate(value))
        return false;
    if (negate_)
        value = value == 0 ? 1 : 0;
    return true;
}

bool CEXUnaryExpression::Compile(ConditionProgram& program) const
{
    if (!operand_.Compile(program))
        return false;
    // OpNot follows the operand's code, matching the postfix order.
    if (negate_)
        program.Emit(OpNot);
    return true;
}

// Two-operand levels, tightest first.

bool CEXMulExpression::Parse(ConditionTokenCursor& cursor)
{
    // Unary binds tighter, so '!0 * 5' is (!0) * 5 = 5.
    return ParseLevel(left_, operator_, right_, cursor, {TokenStar, TokenSlash, TokenPercent});
}
bool CEXMulExpression::Evaluate(uint32_t& value) const { return EvaluateLevel(left_, operator_, right_.get(), value); }
bool CEXMulExpression::Compile(ConditionProgram& program) const
{
    return CompileLevel(left_, operator_, right_.get(), program);
}

bool CEXAddExpression::Parse(ConditionTokenCursor& cursor)
{
    return ParseLevel(left_, operator_, right_, cursor, {TokenPlus, TokenMinus});
}
bool CEXAddExpression::Evaluate(uint32_t& value) const { return EvaluateLevel(left_, operator_, right_.get(), value); }
bool CEXAddExpression::Compile(ConditionProgram& program) const
{
    return CompileLevel(left_, operator_, right_.get(), program);
}

bool CEXShiftExpression::Parse(ConditionTokenCursor& cursor) { return operand_.Parse(cursor); }
bool CEXShiftExpression::Evaluate(uint32_t& value) const { return operand_.Evaluate(value); }
bool CEXShiftExpression::Compile(ConditionProgram& program) const { return operand_.Compile(program); }

bool CEXRelExpression::Parse(ConditionTokenCursor& cursor)
{
    return ParseLevel(left_, operator_, right_, cursor,
                      {TokenLess, TokenLessEqual, TokenGreater, TokenGreaterEqual});
}
bool CEXRelExpression::Evaluate(uint32_t& value) const { return EvaluateLevel(left_, operator_, right_.get(), value); }
bool CEXRelExpression::Compile(ConditionProgram& program) const
{
    return CompileLevel(left_, operator_, right_.get(), program);
}

bool CEXEqualExpression::Parse(ConditionTokenCursor& cursor)
{
    // Relational operators bind tighter: '1 < 2 == 1' is (1 < 2) == 1, giving 1.
    return ParseLevel(left_, operator_, right_, cursor, {TokenEqual, TokenNotEqual});
}
bool CEXEqualExpression::Evaluate(uint32_t& value) const
{
    return EvaluateLevel(left_, operator_, right_.get(), value);
}
bool CEXEqualExpression::Compile(ConditionProgram& program) const
{
    return CompileLevel(left_, operator_, right_.get(), program);
}

// '&' binds tighter than '^', which binds tighter than '|': '6 ^ 3 & 1' is 6 ^ (3 & 1) = 7.
bool CEXBitwiseAndExpression::Parse(ConditionTokenCursor& cursor)
{
    return ParseLevel(left_, operator_, right_, cursor, {TokenBitAnd});
}
bool CEXBitwiseAndExpression::Evaluate(uint32_t& value) const
{
    return EvaluateLevel(left_, operator_, right_.get(), value);
}
bool CEXBitwiseAndExpression::Compile(ConditionProgram& program) const
{
    return CompileLevel(left_, operator_, right_.get(), program);
}

bool CEXXorExpression::Parse(ConditionTokenCursor& cursor)
{
    return ParseLevel(left_, operator_, right_, cursor, {TokenCaret});
}
bool CEXXorExpression::Evaluate(uint32_t& value) const { return EvaluateLevel(left_, operator_, right_.get(), value); }
bool CEXXorExpression::Compile(ConditionProgram& program) const
{
    return CompileLevel(left_, operator_, right_.get(), program);
}

// Equality binds tighter than '|': '1 | 2 == 2' is 1 | (2 == 2) = 1.
bool CEXBitwiseOrExpression::Parse(ConditionTokenCursor& cursor)
{
    return ParseLevel(left_, operator_, right_, cursor, {TokenBitOr});
}
bool CEXBitwiseOrExpression::Evaluate(uint32_t& value) const
{
    return EvaluateLevel(left_, operator_, right_.get(), value);
}
bool CEXBitwiseOrExpression::Compile(ConditionProgram& program) const
{
    return CompileLevel(left_, operator_, right_.get(), program);
}

bool CEXLogicalAndExpression::Parse(ConditionTokenCursor& cursor)
{
    // '&&' binds tighter than '||': '0 || 1 && 0' is 0 || (1 && 0) = 0.
    return ParseLevel(left_, operator_, right_, cursor, {TokenLogicalAnd});
}
bool CEXLogicalAndExpression::Evaluate(uint32_t& value) const
{
    return EvaluateLevel(left_, operator_, right_.get(), value);
}
bool CEXLogicalAndExpression::Compile(ConditionProgram& program) const
{
    return CompileLevel(left_, operator_, right_.get(), program);
}

bool CEXLogicalOrExpression::Parse(ConditionTokenCursor& cursor)
{
    return ParseLevel(left_, operator_, right_, cursor, {TokenLogicalOr});
}
bool CEXLogicalOrExpression::Evaluate(uint32_t& value) const
{
    return EvaluateLevel(left_, operator_, right_.get(), value);
}
bool CEXLogicalOrExpression::Compile(ConditionProgram& program) const
{
    return CompileLevel(left_, operator_, right_.get(), program);
}

// The entry level: ParseTokenList and every parenthesised expression start here, at the loosest
// operator, '||'.
bool CEXRootExpression::Parse(ConditionTokenCursor& cursor) { return operand_.Parse(cursor); }
bool CEXRootExpression::Evaluate(uint32_t& value) const { return operand_.Evaluate(value); }
bool CEXRootExpression::Compile(ConditionProgram& program) const { return operand_.Compile(program); }

}  // namespace orbvane
