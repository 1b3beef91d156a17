#pragma once

#include "ConditionLexer.h"
#include "ConditionProgram.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The current position in a token list during parsing, with the nesting
// depth of right operands and parentheses: deep nesting is refused so that a
// hostile condition cannot exhaust the stack of a header thread.
class ConditionTokenCursor {
public:
    static constexpr int kMaxNesting = 256;

    explicit ConditionTokenCursor(const std::vector<Lexer::CommonToken>& tokens) : m_tokens(tokens) {}
    // The cursor keeps a reference to the list, so the list may not be a temporary.
    explicit ConditionTokenCursor(std::vector<Lexer::CommonToken>&& tokens) = delete;

    const Lexer::CommonToken* Current() const { return m_index < m_tokens.size() ? &m_tokens[m_index] : nullptr; }
    bool CurrentIs(int kind) const { return Current() && Current()->kind == kind; }
    void Advance() { ++m_index; }
    std::size_t Index() const { return m_index; }

    bool EnterNested();
    void LeaveNested() { --m_depth; }

private:
    const std::vector<Lexer::CommonToken>& m_tokens;
    std::size_t m_index = 0;
    int m_depth = 0;
};

// One node class per precedence level, from the loosest (root) to the
// tightest (primary). Each two-operand level holds the next tighter level as
// its left operand and, after one of its operators, a whole instance of its
// own level as its right operand, so chains associate to the right.
class CEXExpressionBase {
public:
    virtual ~CEXExpressionBase() = default;
    virtual bool Parse(ConditionTokenCursor& cursor) = 0;
    // Computes the value without a program; names cannot be evaluated this way.
    virtual bool Evaluate(uint32_t& value) const = 0;
    virtual bool Compile(ConditionProgram& program) const = 0;
};

class CEXRootExpression;

class CEXPrimaryExpression : public CEXExpressionBase {
public:
    CEXPrimaryExpression();
    ~CEXPrimaryExpression() override;
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    Lexer::CommonToken m_operand;                // number, name or string
    std::unique_ptr<CEXRootExpression> m_nested;  // a parenthesised expression
};

class CEXUnaryExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXPrimaryExpression m_operand;
    bool m_negate = false;
};

class CEXMulExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXUnaryExpression m_left;
    int m_operator = Lexer::TokenOther;
    std::unique_ptr<CEXMulExpression> m_right;
};

class CEXAddExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXMulExpression m_left;
    int m_operator = Lexer::TokenOther;
    std::unique_ptr<CEXAddExpression> m_right;
};

// The language has no shift operators; the level only passes through.
class CEXShiftExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXAddExpression m_operand;
};

class CEXRelExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXShiftExpression m_left;
    int m_operator = Lexer::TokenOther;
    std::unique_ptr<CEXRelExpression> m_right;
};

class CEXEqualExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXRelExpression m_left;
    int m_operator = Lexer::TokenOther;
    std::unique_ptr<CEXEqualExpression> m_right;
};

class CEXBitwiseAndExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXEqualExpression m_left;
    int m_operator = Lexer::TokenOther;
    std::unique_ptr<CEXBitwiseAndExpression> m_right;
};

class CEXXorExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXBitwiseAndExpression m_left;
    int m_operator = Lexer::TokenOther;
    std::unique_ptr<CEXXorExpression> m_right;
};

class CEXBitwiseOrExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXXorExpression m_left;
    int m_operator = Lexer::TokenOther;
    std::unique_ptr<CEXBitwiseOrExpression> m_right;
};

class CEXLogicalAndExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXBitwiseOrExpression m_left;
    int m_operator = Lexer::TokenOther;
    std::unique_ptr<CEXLogicalAndExpression> m_right;
};

class CEXLogicalOrExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXLogicalAndExpression m_left;
    int m_operator = Lexer::TokenOther;
    std::unique_ptr<CEXLogicalOrExpression> m_right;
};

class CEXRootExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXLogicalOrExpression m_operand;
};
