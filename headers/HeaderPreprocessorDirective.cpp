#include "headers/HeaderPreprocessorDirective.h"

#include <cstring>

namespace orbvane {

namespace {

bool HasPrefix(const char* text, std::size_t length, const char* prefix)
{
    const std::size_t prefixLength = std::strlen(prefix);
    return length >= prefixLength && std::memcmp(text, prefix, prefixLength) == 0;
}

}  // namespace

HeaderDirective ClassifyDirective(const char* text, std::size_t length)
{
    struct Word {
        const char* prefix;
        DirectiveKind kind;
    };
    // Order matters: "#if" covers "#ifndef" and "#ifdef", which are tried first.
    static const Word words[] = {
        {"#ifndef", DirectiveKind::Ifndef}, {"#ifdef", DirectiveKind::Ifdef},   {"#if", DirectiveKind::If},
        {"#else", DirectiveKind::Else},     {"#elif", DirectiveKind::Elif},     {"#endif", DirectiveKind::Endif},
        {"#define", DirectiveKind::Define}, {"#undef", DirectiveKind::Undef},   {"#include", DirectiveKind::Include},
    };
    HeaderDirective directive;
    for (const Word& word : words) {
        if (!HasPrefix(text, length, word.prefix))
            continue;
        const std::size_t wordLength = std::strlen(word.prefix);
        directive.kind = word.kind;
        directive.argument.assign(text + wordLength, length - wordLength);
        break;
    }
    return directive;
}

std::string IncludeFileName(const std::string& argument)
{
    const std::size_t firstQuote = argument.find('"');
    if (firstQuote != std::string::npos) {
        const std::size_t lastQuote = argument.rfind('"');
        if (lastQuote == firstQuote)
            return std::string();  // a lone quote names nothing
        return argument.substr(firstQuote + 1, lastQuote - firstQuote - 1);
    }
    const std::size_t open = argument.find('<');
    const std::size_t close = argument.find('>');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    return argument.substr(open + 1, close - open - 1);
}

}  // namespace orbvane
