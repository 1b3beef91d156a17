#pragma once
// Cuts a preprocessed header into its significant tokens.
#include "TextScanner.h"
#include "Token.h"

#include <memory>
#include <string>
#include <vector>

namespace CodeAnalyzer {

class CodeAnalyzerLexer {
public:
    virtual ~CodeAnalyzerLexer() = default;
    virtual bool SetInput(const char* text, size_t length) = 0;
    virtual bool Tokenize() = 0;
};

class CodeLexer : public CodeAnalyzerLexer {
public:
    bool SetInput(const char* text, size_t length) override;
    // Appends the significant tokens; scanner exceptions leave it.
    bool Tokenize() override;

    const std::vector<std::unique_ptr<Token>>& Tokens() const { return m_tokens; }

    // Appends the description of a token used by the parser's diagnostics.
    static void FormatTokenDump(const Token& token, std::string& message);

private:
    TokenType NextToken(TextScanner& scanner);
    void QuotedLiteral(TextScanner& scanner, char delimiter);
    [[noreturn]] void UnknownCharacter(const TextScanner& scanner);

    const char* m_text = nullptr;
    size_t m_length = 0;
    std::vector<std::unique_ptr<Token>> m_tokens;
};

} // namespace CodeAnalyzer
