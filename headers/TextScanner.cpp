/*
 * These are the lexer's cursor moves that advance several characters at once; every character
 * passed goes through Count, so line and column stay in step with the cursor.
 */
#include "headers/TextScanner.h"

namespace orbvane {

namespace CodeAnalyzer {

const char* TextScanner::Skip(size_t count)
{
    const char* first = elements_ + cursor_;
    // Clamped to Remaining, so an oversized count stops at the end of the text.
    size_t passed = count < Remaining() ? count : Remaining();
    for (size_t i = 0; i < passed; ++i)
        Count(elements_[cursor_++]);
    return first;
}

void TextScanner::SkipLine()
{
    while (!AtEnd() && Current() != '\n' && Current() != '\r')
        Next();
}

void TextScanner::SkipUntil(const std::string& text)
{
    while (!LookingAt(text.c_str())) {
        if (AtEnd())
            throw CZqScannerException("TextScanner reached end");
        Next();
    }
}

} // namespace CodeAnalyzer

}  // namespace orbvane
