/*
 * Evaluates C integer constant expressions over tokens cut by TokenizeExpression. It uses
 * recursive descent: Conditional takes ?:, Binary climbs precedence levels, and Unary takes prefix
 * operators, parentheses, numbers and names. Each of these advances one position shared with the
 * caller, so EvaluateExpression can stop partway through a list and EvaluateWholeExpression can
 * check that nothing is left. Number tokens, quoted character constants included, get their values
 * from ParseCNumber, while names go to a lookup supplied by the caller.
 */
#include "headers/CExpression.h"

#include <cctype>
#include <cstring>

namespace orbvane {

namespace {

// Deeper nesting than any real header: the limit keeps hostile input off the stack's end.
constexpr int kMaxDepth = 200;

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Holds references only: the token list, the position, the name lookup and the error text all
// belong to the caller and must outlive the evaluator.
class Evaluator {
public:
    Evaluator(const std::vector<ExprToken>& tokens, size_t& pos, const ExprNameValue& names, std::string& error)
        : tokens_(tokens), pos_(pos), names_(names), error_(error)
    {
    }

    // Both arms of ?: are read and evaluated whatever the condition, so an error in the arm not
    // chosen still fails the whole expression. Because the false arm recurses into Conditional, a
    // ? b : c ? d : e groups to the right.
    bool Conditional(int64_t& value, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("the expression is nested too deeply");
        if (!Binary(0, value, depth))
            return false;
        if (!IsPunct("?"))
            return true;
        ++pos_;
        int64_t whenTrue = 0, whenFalse = 0;
        if (!Conditional(whenTrue, depth + 1))
            return false;
        if (!IsPunct(":"))
            return Fail("':' expected in '?:'");
        ++pos_;
        if (!Conditional(whenFalse, depth + 1))
            return false;
        value = value ? whenTrue : whenFalse;
        return true;
    }

private:
    // Larger levels bind tighter. A level of 0 means the token is no binary operator (such as ')',
    // ':', '?' or ','), which ends the loop in Binary.
    static int Precedence(const std::string& op)
    {
        static const struct {
            const char* text;
            int level;
        } table[] = {{"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6},
                     {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},
                     {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
        for (const auto& entry : table)
            if (op == entry.text)
                return entry.level;
        return 0;
    }

    // Precedence climbing: operators of one level group left to right.
    bool Binary(int minLevel, int64_t& left, int depth)
    {
        if (!Unary(left, depth + 1))
            return false;
        while (pos_ < tokens_.size() && tokens_[pos_].kind == ExprToken::Punct) {
            const std::string op = tokens_[pos_].text;
            const int level = Precedence(op);
            // Stopping at equal levels is what makes 1-2-3 give -4. Binary(0) reads 1, sees '-' at
            // level 9 and calls Binary(9), which reads 2 and stops at the next '-' (9 <= 9). That
            // makes left -1, and the loop then takes '- 3'.
            if (level == 0 || level <= minLevel)
                break;
            ++pos_;
            int64_t right = 0;
            // The short-circuit operators still read their right side, but never fail on it.
            if (!Binary(level, right, depth + 1))
                return false;
            if (!Apply(op, left, right))
                return false;
        }
        return true;
    }

    bool Apply(const std::string& op, int64_t& left, int64_t right)
    {
        // The bitwise and additive operators work on unsigned copies, so overflow wraps modulo
        // 2^64 instead of being undefined.
        const uint64_t a = uint64_t(left), b = uint64_t(right);
        // Logical and comparison results are always 0 or 1.
        if (op == "||") left = (left || right);
        else if (op == "&&") left = (left && right);
        else if (op == "|") left = int64_t(a | b);
        else if (op == "^") left = int64_t(a ^ b);
        else if (op == "&") left = int64_t(a & b);
        else if (op == "==") left = left == right;
        else if (op == "!=") left = left != right;
        else if (op == "<") left = left < right;
        else if (op == ">") left = left > right;
        else if (op == "<=") left = left <= right;
        else if (op == ">=") left = left >= right;
        else if (op == "<<") left = right < 0 || right > 63 ? 0 : int64_t(a << right);
        else if (op == ">>") left = right < 0 || right > 63 ? (left < 0 ? -1 : 0) : left >> right;
        else if (op == "+") left = int64_t(a + b);
        else if (op == "-") left = int64_t(a - b);
        else if (op == "*") left = int64_t(a * b);
        else if (op == "/" || op == "%") {
            if (right == 0)
                return Fail("division by zero");
            // INT64_MIN / -1 overflows, so the quotient is pinned to INT64_MIN and the remainder
            // to 0.
            if (left == INT64_MIN && right == -1)
                left = op == "/" ? INT64_MIN : 0;
            else
                left = op == "/" ? left / right : left % right;
        }
        return true;
    }

    bool Unary(int64_t& value, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("the expression is nested too deeply");
        if (pos_ >= tokens_.size())
            return Fail("the expression ends early");
        const ExprToken& token = tokens_[pos_];
        if (token.kind == ExprToken::Punct) {
            if (token.text == "+" || token.text == "-" || token.text == "!" || token.text == "~") {
                ++pos_;
                if (!Unary(value, depth + 1))
                    return false;
                // Negating through unsigned keeps -INT64_MIN defined: it wraps back to INT64_MIN.
                if (token.text == "-") value = int64_t(0 - uint64_t(value));
                else if (token.text == "!") value = !value;
                else if (token.text == "~") value = ~value;
                return true;
            }
            if (token.text == "(") {
                ++pos_;
                if (!Conditional(value, depth + 1))
                    return false;
                if (!IsPunct(")"))
                    return Fail("')' expected");
                ++pos_;
                return true;
            }
            // Any other punctuator where an operand is due is refused, such as the ')' of '()' or
            // a stray '#'.
            return Fail("unexpected '" + token.text + "'");
        }
        ++pos_;
        if (token.kind == ExprToken::Number) {
            if (!ParseCNumber(token.text, value))
                return Fail("'" + token.text + "' is no number");
            return true;
        }
        if (!names_(token.text, value))
            return Fail("'" + token.text + "' has no value here");
        return true;
    }

    bool IsPunct(const char* text) const
    {
        return pos_ < tokens_.size() && tokens_[pos_].kind == ExprToken::Punct && tokens_[pos_].text == text;
    }

    bool Fail(const std::string& message)
    {
        // Only the first message is kept, and a message the caller had already put in the string
        // is left alone.
        if (error_.empty())
            error_ = message;
        return false;
    }

    const std::vector<ExprToken>& tokens_;
    size_t& pos_;
    const ExprNameValue& names_;
    std::string& error_;
};

}  // namespace

bool TokenizeExpression(const std::string& text, std::vector<ExprToken>& tokens, std::string& error)
{
    static const char* const operators[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "##"};
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
            break;
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const size_t close = text.find("*/", i + 2);
            i = close == std::string::npos ? text.size() : close + 2;
            continue;
        }
        ExprToken token;
        const size_t start = i;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters, digits and '.' all stay in a number token, so '10UL', '0x1F' and '1.5' each
            // form one token. ParseCNumber later refuses '1.5', whose '.5' is no suffix.
            while (i < text.size() && (IsNameChar(text[i]) || text[i] == '.'))
                ++i;
            token.kind = ExprToken::Number;
        } else if (IsNameStart(c)) {
            while (i < text.size() && IsNameChar(text[i]))
                ++i;
            token.kind = ExprToken::Name;
        } else if (c == '\'') {
            ++i;
            while (i < text.size() && text[i] != '\'') {
                if (text[i] == '\\')
                    ++i;
                ++i;
            }
            if (i >= text.size()) {
                error = "a character constant does not end";
                return false;
            }
            ++i;
            token.kind = ExprToken::Number;
        } else if (std::strchr("+-*/%<>=!&|^~?:(),#", c)) {
            size_t length = 1;
            // Two-character operators win over one, so '<<=' splits into '<<' then '='.
            for (const char* op : operators)
                if (text.compare(i, 2, op) == 0)
                    length = 2;
            i += length;
            token.kind = ExprToken::Punct;
        } else {
            error = std::string("unexpected character '") + c + "'";
            return false;
        }
        token.text.assign(text, start, i - start);
        tokens.push_back(std::move(token));
    }
    return true;
}

bool ParseCNumber(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    if (text[0] == '\'') {
        // 'A', '\n', '\x41', '\101'; several characters pack as the compilers do.
        uint64_t v = 0;
        size_t i = 1;
        while (i < text.size() && text[i] != '\'') {
            uint32_t c = static_cast<unsigned char>(text[i++]);
            if (c == '\\' && i < text.size()) {
                const char e = text[i++];
                switch (e) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
                    c = uint32_t(e - '0');
                    // Octal escapes take at most three digits, so '\1012' is '\101' followed by
                    // '2'.
                    for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k)
                        c = c * 8 + uint32_t(text[i++] - '0');
                    break;
                case 'x':
                    c = 0;
                    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i]))) {
                        const char h = char(std::tolower(static_cast<unsigned char>(text[i++])));
                        c = c * 16 + uint32_t(h <= '9' ? h - '0' : h - 'a' + 10);
                    }
                    break;
                case 'a': c = 7; break;
                case 'b': c = 8; break;
                case 'f': c = 12; break;
                case 'v': c = 11; break;
                default: c = static_cast<unsigned char>(e);
                }
            }
            // Each character shifts the value a byte to the left, so 'AB' is 0x4142. Only the low
            // 8 bits of an escape count, and past eight characters the first ones fall off the
            // top.
            v = (v << 8) | (c & 0xFF);
        }
        value = int64_t(v);
        return true;
    }
    size_t i = 0;
    unsigned base = 10;
    // A leading 0x selects base 16 and skips the prefix. Any other leading 0 selects octal and
    // keeps that 0 as a digit, so '0' is octal zero and '089' is refused at the 8.
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (text[0] == '0') {
        base = 8;
    }
    uint64_t v = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i) {
        const char c = char(std::tolower(static_cast<unsigned char>(text[i])));
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else
            break;
        if (d >= base)
            return false;
        v = v * base + d;
        ++digits;
    }
    // Refuses texts with no digits, such as '0x' or 'UL'; an octal text always has its leading 0
    // counted.
    if (digits == 0 && base != 8)
        return false;
    // Only the integer suffixes may follow: u, l, ll, and the i64 of the Microsoft compilers.
    std::string suffix;
    // The suffix is compared in lower case, so 'UL', 'Ul' and 'uL' all pass; a suffix outside the
    // list, like 'lul', refuses the number.
    for (; i < text.size(); ++i)
        suffix += char(std::tolower(static_cast<unsigned char>(text[i])));
    static const char* const suffixes[] = {"", "u", "l", "ul", "lu", "ll", "ull", "llu", "i64", "ui64", "i32", "ui32"};
    for (const char* s : suffixes) {
        if (suffix == s) {
            value = int64_t(v);
            return true;
        }
    }
    return false;
}

bool EvaluateExpression(const std::vector<ExprToken>& tokens, size_t& pos, const ExprNameValue& names,
                        int64_t& value, std::string& error)
{
    value = 0;
    Evaluator evaluator(tokens, pos, names, error);
    return evaluator.Conditional(value, 0);
}

bool EvaluateWholeExpression(const std::vector<ExprToken>& tokens, const ExprNameValue& names, int64_t& value,
                             std::string& error)
{
    size_t pos = 0;
    if (tokens.empty()) {
        error = "the expression is empty";
        return false;
    }
    if (!EvaluateExpression(tokens, pos, names, value, error))
        return false;
    // Leftover tokens fail the whole list: '1 2' evaluates to 1 and then reports the '2'.
    if (pos != tokens.size()) {
        error = "unexpected '" + tokens[pos].text + "' after the expression";
        return false;
    }
    return true;
}

}  // namespace orbvane
