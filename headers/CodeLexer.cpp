#include "headers/CodeLexer.h"

#include "headers/TokenTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace orbvane {

namespace CodeAnalyzer {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == '\t' || c == '\f' || c == ' '; }
bool IsSpace(char c) { return IsBlank(c) || c == '\n' || c == '\r'; }
// The character 0 is excluded explicitly, because strchr would otherwise match the string's
// terminating null.
bool IsOperatorCharacter(char c) { return c != 0 && std::strchr("!%&()*+,-./:;<=>?[]^{|}~", c); }

size_t LongestOperator()
{
    // Computed once, on first use, from the operator table, and then bounds how far NextToken
    // looks ahead.
    static const size_t longest = [] {
        size_t n = 0;
        for (const auto& entry : OperatorTable())
            n = std::max(n, entry.first.size());
        return n;
    }();
    return longest;
}

std::string Format(const char* format, int value)
{
    // Output longer than 63 characters is cut off by snprintf rather than overflowing the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

bool CodeLexer::SetInput(const char* text, size_t length)
{
    // Null or empty input leaves the earlier text in place; the call reports success either way.
    if (text && length) {
        text_ = text;
        length_ = length;
    }
    return true;
}

bool CodeLexer::Tokenize()
{
    try {
        Scan();
    } catch (...) {
        // The index is rebuilt before the exception is rethrown, so the tokens scanned before the
        // failure can still be reached through it.
        IndexTokens();
        throw;
    }
    IndexTokens();
    return true;
}

void CodeLexer::IndexTokens()
{
    index_.clear();
    index_.reserve(tokens_.size());
    for (const Token& token : tokens_)
        index_.push_back(&token);
}

void CodeLexer::Scan()
{
    // Headers run at about one token per five characters; reserving spares the copies of
    // growing. Reserved but unused room is never touched, and the cap bounds hostile sizes.
    constexpr size_t MaximumReserve = size_t(1) << 22;
    // For example, a 1000-byte header reserves room for 250 more tokens.
    tokens_.reserve(tokens_.size() + std::min(length_ / 4, MaximumReserve));
    TextScanner scanner(text_ ? text_ : "", length_);
    // A byte-order mark says the text is UTF-8; it is no part of the declarations.
    if (scanner.LookingAt("\xEF\xBB\xBF"))
        scanner.Skip(3);
    while (!scanner.AtEnd()) {
        char c = scanner.Current();
        if (c == '#') {
            size_t start = scanner.Cursor();
            int line = scanner.Line();
            TokenType type = NextToken(scanner);
            std::string directive(text_ + start, scanner.Cursor() - start);
            if (type == TokenType::HashPragma)
                pragmas_.push_back({tokens_.size(), directive, line + lineDelta_, file_});
            else if (type == TokenType::HashLine)
                LineMarker(directive, line);
            continue;
        }
        if (IsSpace(c) || scanner.LookingAt("//") || scanner.LookingAt("/*")) {
            NextToken(scanner);
            continue;
        }
        size_t start = scanner.Cursor();
        int line = scanner.Line();
        TokenType type;
        if (recovering_ && !IsLetter(c) && !IsDigit(c) && c != '_' && c != '"' && c != '\'' && c != '\\' &&
            !IsOperatorCharacter(c)) {
            scanner.Next();
            type = TokenType::Invalid;
        } else if (recovering_) {
            try {
                type = NextToken(scanner);
            } catch (const CZqLexerException&) {
                type = TokenType::Invalid;  // a string or character constant that never ends
            }
        } else {
            type = NextToken(scanner);
        }
        Token& token = tokens_.emplace_back();
        token.text.assign(text_ + start, scanner.Cursor() - start);
        token.startOffset = int32_t(start);
        token.endOffset = int32_t(scanner.Cursor());
        // lineDelta_ and file_ come from the last #line marker, so token lines are those of the
        // file that marker names.
        token.line = line + lineDelta_;
        token.file = file_;
        token.length = token.endOffset - token.startOffset;
        token.type = type;
    }
}

TokenType CodeLexer::NextToken(TextScanner& scanner)
{
    char c = scanner.Current();
    if (scanner.LookingAt("//")) {
        scanner.SkipLine();
        return TokenType::LineComment;
    }
    if (scanner.LookingAt("/*")) {
        scanner.Skip(2);
        scanner.SkipUntil("*/");
        scanner.Skip(2);
        return TokenType::BlockComment;
    }
    if (IsBlank(c)) {
        while (!scanner.AtEnd() && IsBlank(scanner.Current()))
            scanner.Next();
        return TokenType::Whitespace;
    }
    if (c == '\r' || c == '\n') {
        scanner.Next();
        if (c == '\r' && !scanner.AtEnd() && scanner.Current() == '\n')
            scanner.Next();
        return TokenType::NewLine;
    }
    if (c == '"') {
        QuotedLiteral(scanner, '"');
        return TokenType::CString;
    }
    if (c == '\'') {
        QuotedLiteral(scanner, '\'');
        return TokenType::CharConstant;
    }
    if (c == '#') {
        TokenType type = scanner.LookingAt("#line") ? TokenType::HashLine
                       : scanner.LookingAt("#pragma") ? TokenType::HashPragma
                                                      : TokenType::Invalid;
        scanner.SkipLine();
        return type;
    }
    // Numbers are read greedily over digits, letters, dots and underscores, so 0x1Fu or 1.5e10 is
    // one token. In 1e+5 the number ends at the plus sign.
    if (IsDigit(c) || (c == '.' && IsDigit(scanner.Peek(1)))) {
        while (!scanner.AtEnd()) {
            char n = scanner.Current();
            if (n != '.' && n != '_' && !IsDigit(n) && !IsLetter(n))
                break;
            scanner.Next();
        }
        return TokenType::Number;
    }
    if (c == '\\') {
        scanner.Next();
        // After a backslash, a quote, question mark or backslash gives a two-character Escaped
        // token. Otherwise an optional ampersand and a run of letters and digits are taken as a
        // CString token.
        char n = scanner.AtEnd() ? 0 : scanner.Current();
        if (n == '"' || n == '\'' || n == '?' || n == '\\') {
            scanner.Next();
            return TokenType::Escaped;
        }
        if (n == '&')
            scanner.Next();
        while (!scanner.AtEnd() && (IsLetter(scanner.Current()) || IsDigit(scanner.Current())))
            scanner.Next();
        return TokenType::CString;
    }
    if (IsLetter(c) || c == '_') {
        size_t start = scanner.Cursor();
        while (!scanner.AtEnd()) {
            char n = scanner.Current();
            if (n != '_' && !IsDigit(n) && !IsLetter(n))
                break;
            scanner.Next();
        }
        std::string_view word(text_ + start, scanner.Cursor() - start);
        // A word found in the keyword table gets that keyword's type; any other word is an
        // Identifier.
        auto it = KeywordTable().find(word);
        return it == KeywordTable().end() ? TokenType::Identifier : it->second;
    }
    if (IsOperatorCharacter(c)) {
        // Operators are made of operator characters only: the longest match lies within
        // the run of them at the cursor.
        size_t run = 1;
        while (run < LongestOperator() && IsOperatorCharacter(scanner.Peek(run)))
            ++run;
        // Longer candidates are tried first, so a run of three operator characters is looked up as
        // three, then two, then one character. The first entry found in the table wins.
        for (size_t n = run; n >= 1; --n) {
            auto it = OperatorTable().find(std::string_view(text_ + scanner.Cursor(), n));
            if (it != OperatorTable().end()) {
                scanner.Skip(n);
                return it->second;
            }
        }
    }
    // UnknownCharacter always throws, so this is how a character no rule accepts ends the scan.
    UnknownCharacter(scanner);
}

// "#line N "file"": the next line is line N of that file.
void CodeLexer::LineMarker(const std::string& text, int line)
{
    // Starts after the five characters of #line. At most the digits needed to reach 100000000 are
    // read, and any after that are ignored.
    size_t i = 5;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    long number = 0;
    while (i < text.size() && IsDigit(text[i]) && number < 100000000)
        number = number * 10 + (text[i++] - '0');
    lineDelta_ = int32_t(number) - (line + 1);
    size_t quote = text.find('"', i);
    if (quote == std::string::npos)
        return;
    std::string name;
    for (size_t j = quote + 1; j < text.size() && text[j] != '"'; ++j) {
        // A backslash in the file name makes the next character literal, so an escaped quote does
        // not end the name.
        if (text[j] == '\\' && j + 1 < text.size())
            ++j;
        name += text[j];
    }
    auto known = std::find(files_.begin(), files_.end(), name);
    // A name seen before reuses its index; a new name gets the index it is appended at.
    file_ = int32_t(known - files_.begin());
    if (known == files_.end())
        files_.push_back(name);
}

void CodeLexer::QuotedLiteral(TextScanner& scanner, char delimiter)
{
    scanner.Next();
    scanner.Current();  // a delimiter as the very last character has nothing after it
    while (!scanner.AtEnd()) {
        char c = scanner.Next();
        if (c == delimiter)
            return;
        // The character after a backslash is skipped, so an escaped delimiter does not end the
        // literal.
        if (c == '\\')
            scanner.Skip(1);
    }
    // Reached only when the text ends inside the literal. In recovery mode Scan turns this into an
    // Invalid token that runs to the end of the text.
    throw CZqLexerException("Found EOF before terminating the string");
}

void CodeLexer::UnknownCharacter(const TextScanner& scanner)
{
    char c = scanner.Current();
    std::string message = "NextToken failed\n\nScanner:\n";
    message += Format("  Cursor: %d\n", int(scanner.Cursor()));
    message += Format("  Line: %d\n", scanner.Line());
    message += Format("  Column: %d\n", scanner.Column());
    char buffer[64];
    // The character is shown both as itself and as its signed value, so bytes above 127 appear as
    // negative numbers.
    std::snprintf(buffer, sizeof buffer, "  Character: %c (%d)", c, int(static_cast<signed char>(c)));
    message += buffer;
    throw CZqLexerException(message);
}

void CodeLexer::FormatTokenDump(const Token& token, std::string& message)
{
    message += "Token:\n";
    message += "  Type: " + TokenTypeName(token.type) + Format(" (%d)\n", int(token.type));
    message += "  Text: " + token.text + "\n";
    // The token's start offset in the text is shown under the label Column.
    message += Format("  Column: %d\n", token.startOffset);
    message += Format("  Length: %d\n", token.endOffset - token.startOffset);
    // No newline follows the last line, so the caller decides what comes after it.
    message += Format("  Line: %d", token.line);
}

} // namespace CodeAnalyzer

}  // namespace orbvane
