#include "TextScanner.h"

#include <cstring>

namespace CodeAnalyzer {

void TextScanner::Count(char c)
{
    ++m_column;
    if (c == '\n') {
        ++m_line;
        m_column = 1;
    }
}

char TextScanner::Next()
{
    char c = Scanner<char>::Next();
    Count(c);
    return c;
}

const char* TextScanner::Skip(size_t count)
{
    const char* first = m_elements + m_cursor;
    size_t passed = count < Remaining() ? count : Remaining();
    for (size_t i = 0; i < passed; ++i)
        Count(m_elements[m_cursor++]);
    return first;
}

void TextScanner::SkipLine()
{
    while (Current() != '\n' && Current() != '\r')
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

bool TextScanner::LookingAt(const char* text) const
{
    size_t n = std::strlen(text);
    return n <= Remaining() && std::memcmp(m_elements + m_cursor, text, n) == 0;
}

} // namespace CodeAnalyzer
