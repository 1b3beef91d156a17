#pragma once

#include "headers/ConditionLexer.h"
#include "headers/ConditionProgram.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orbvane {

// The current position in a token list during parsing, with the nesting
// depth of right operands and parentheses: deep nesting is refused so that a
// hostile condition cannot exhaust the stack of a header thread.
class ConditionTokenCursor {
public:
    static constexpr int kMaxNesting = 256;

    explicit ConditionTokenCursor(const std::vector<Lexer::CommonToken>& tokens) : tokens_(tokens) {}
    // The cursor keeps a reference to the list, so the list may not be a temporary.
    explicit ConditionTokenCursor(std::vector<Lexer::CommonToken>&& tokens) = delete;

    const Lexer::CommonToken* Current() const { return index_ < tokens_.size() ? &tokens_[index_] : nullptr; }
    bool CurrentIs(int kind) const { return Current() && Current()->kind == kind; }
    void Advance() { ++index_; }
    std::size_t Index() const { return index_; }

    bool EnterNested();
    void LeaveNested() { --depth_; }

private:
    const std::vector<Lexer::CommonToken>& tokens_;
    std::size_t index_ = 0;
    int depth_ = 0;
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
    Lexer::CommonToken operand_;                // number, name or string
    std::unique_ptr<CEXRootExpression> nested_;  // a parenthesised expression
};

class CEXUnaryExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXPrimaryExpression operand_;
    bool negate_ = false;
};

class CEXMulExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXUnaryExpression left_;
    int operator_ = Lexer::TokenOther;
    std::unique_ptr<CEXMulExpression> right_;
};

class CEXAddExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXMulExpression left_;
    int operator_ = Lexer::TokenOther;
    std::unique_ptr<CEXAddExpression> right_;
};

// The language has no shift operators; the level only passes through.
class CEXShiftExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXAddExpression operand_;
};

class CEXRelExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXShiftExpression left_;
    int operator_ = Lexer::TokenOther;
    std::unique_ptr<CEXRelExpression> right_;
};

class CEXEqualExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXRelExpression left_;
    int operator_ = Lexer::TokenOther;
    std::unique_ptr<CEXEqualExpression> right_;
};

class CEXBitwiseAndExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXEqualExpression left_;
    int operator_ = Lexer::TokenOther;
    std::unique_ptr<CEXBitwiseAndExpression> right_;
};

class CEXXorExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXBitwiseAndExpression left_;
    int operator_ = Lexer::TokenOther;
    std::unique_ptr<CEXXorExpression> right_;
};

class CEXBitwiseOrExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXXorExpression left_;
    int operator_ = Lexer::TokenOther;
    std::unique_ptr<CEXBitwiseOrExpression> right_;
};

class CEXLogicalAndExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXBitwiseOrExpression left_;
    int operator_ = Lexer::TokenOther;
    std::unique_ptr<CEXLogicalAndExpression> right_;
};

class CEXLogicalOrExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXLogicalAndExpression left_;
    int operator_ = Lexer::TokenOther;
    std::unique_ptr<CEXLogicalOrExpression> right_;
};

class CEXRootExpression : public CEXExpressionBase {
public:
    bool Parse(ConditionTokenCursor& cursor) override;
    bool Evaluate(uint32_t& value) const override;
    bool Compile(ConditionProgram& program) const override;

private:
    CEXLogicalOrExpression operand_;
};

}  // namespace orbvane
