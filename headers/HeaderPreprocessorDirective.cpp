/*
 * Turns one preprocessor line into a directive kind plus the text that follows its word, and takes
 * the file name out of an include argument. ClassifyDirective reads only the word right after the
 * '#' and any blanks, so callers pass the line from its '#' on. IncludeFileName works on an
 * argument string such as the one ClassifyDirective keeps.
 */
#include "headers/HeaderPreprocessorDirective.h"

#include <cstring>

namespace orbvane {

HeaderDirective ClassifyDirective(const char* text, std::size_t length)
{
    static const struct {
        const char* word;
        DirectiveKind kind;
    } words[] = {
        {"ifndef", DirectiveKind::Ifndef}, {"ifdef", DirectiveKind::Ifdef},   {"if", DirectiveKind::If},
        {"else", DirectiveKind::Else},     {"elif", DirectiveKind::Elif},     {"endif", DirectiveKind::Endif},
        {"define", DirectiveKind::Define}, {"undef", DirectiveKind::Undef},   {"include", DirectiveKind::Include},
        {"pragma", DirectiveKind::Pragma},
    };
    HeaderDirective directive;
    // An empty line, or one not starting with '#', gives kind None and an empty argument.
    if (length == 0 || text[0] != '#')
        return directive;
    std::size_t i = 1;
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::size_t end = i;
    // The word runs over letters, digits and underscores, so "#ifdefX" reads as the word "ifdefX"
    // and matches no entry.
    while (end < length && ((text[end] >= 'a' && text[end] <= 'z') || (text[end] >= 'A' && text[end] <= 'Z') ||
                            (text[end] >= '0' && text[end] <= '9') || text[end] == '_'))
        ++end;
    for (const auto& word : words) {
        // The length test comes first: it keeps memcmp inside the word and stops "if" from
        // matching the start of "ifdef", so the table's order does not matter.
        if (end - i != std::strlen(word.word) || std::memcmp(text + i, word.word, end - i) != 0)
            continue;
        directive.kind = word.kind;
        // Leading white space stays in the argument: "#define X 1" gives " X 1".
        directive.argument.assign(text + end, length - end);
        break;
    }
    return directive;
}

std::string IncludeFileName(const std::string& argument)
{
    const std::size_t firstQuote = argument.find('"');
    if (firstQuote != std::string::npos) {
        const std::size_t lastQuote = argument.rfind('"');
        // With a single quote, find and rfind return the same position.
        if (lastQuote == firstQuote)
            return std::string();  // a lone quote names nothing
        return argument.substr(firstQuote + 1, lastQuote - firstQuote - 1);
    }
    const std::size_t open = argument.find('<');
    const std::size_t close = argument.find('>');
    // "<a.h>" gives open 0 and close 4, so substr(1, 3) is "a.h"; in "a>b<" the '>' comes first
    // and the result is empty.
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    return argument.substr(open + 1, close - open - 1);
}

}  // namespace orbvane
