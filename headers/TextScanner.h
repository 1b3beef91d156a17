#pragma once
// Character scanner of the lexer: counts lines and columns as it advances.
#include "headers/Scanner.h"

#include <cstring>
#include <string>

namespace orbvane {

namespace CodeAnalyzer {

// Final and inline: the lexer calls these once or more for every character.
class TextScanner final : public Scanner<char> {
public:
    TextScanner(const char* text, size_t length) : Scanner<char>(text, length) {}

    char Next() override
    {
        char c = Scanner<char>::Next();
        Count(c);
        return c;
    }
    // Passes at most count characters; returns the first one passed.
    const char* Skip(size_t count);
    // Leaves the cursor on the next line feed or carriage return.
    void SkipLine();
    // Leaves the cursor on the first character of the next occurrence of text.
    void SkipUntil(const std::string& text);
    // True when the characters at the cursor begin with text.
    bool LookingAt(const char* text) const
    {
        size_t n = std::strlen(text);
        return n <= Remaining() && std::memcmp(elements_ + cursor_, text, n) == 0;
    }

    int Line() const { return line_; }
    int Column() const { return column_; }

private:
    void Count(char c)
    {
        ++column_;
        if (c == '\n') {
            ++line_;
            column_ = 1;
        }
    }

    int line_ = 1;
    int column_ = 1;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
