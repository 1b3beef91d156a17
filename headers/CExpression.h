#pragma once
// Integer constant expressions with C's rules, shared by the preprocessor's conditions and
// the array sizes and enumerators of declarations: decimal, hexadecimal and octal numbers,
// character constants, unary + - ! ~, the binary operators grouping left to right with C's
// precedence, and ?:. Arithmetic is 64-bit and wraps.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbvane {

struct ExprToken {
    enum Kind { Number, Name, Punct };
    Kind kind = Punct;
    std::string text;
};

// The value of a name that is left after substitution; false when the name is refused
// (the expression then fails).
using ExprNameValue = std::function<bool(const std::string& name, int64_t& value)>;

// Cuts text into expression tokens. False (with a reason) on a character no expression has.
bool TokenizeExpression(const std::string& text, std::vector<ExprToken>& tokens, std::string& error);

// The value of a C number ("0x1F", "017", "10UL", "'A'"); false when it is not one.
bool ParseCNumber(const std::string& text, int64_t& value);

// Evaluates one expression from tokens[pos], leaving pos after it. False with a reason when
// the tokens there do not form an expression, or on division by zero.
bool EvaluateExpression(const std::vector<ExprToken>& tokens, size_t& pos, const ExprNameValue& names,
                        int64_t& value, std::string& error);

// The whole token list must be one expression.
bool EvaluateWholeExpression(const std::vector<ExprToken>& tokens, const ExprNameValue& names, int64_t& value,
                             std::string& error);

}  // namespace orbvane
