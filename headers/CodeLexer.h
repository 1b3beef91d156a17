#pragma once
// Cuts a preprocessed header into its significant tokens.
#include "HugePageMemory.h"
#include "TextScanner.h"
#include "Token.h"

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

    // The tokens in order; the pointers stay valid until the next Tokenize.
    const std::pmr::vector<const Token*>& Tokens() const { return m_index; }

    // Appends the description of a token used by the parser's diagnostics.
    static void FormatTokenDump(const Token& token, std::string& message);

private:
    void Scan();
    void IndexTokens();
    TokenType NextToken(TextScanner& scanner);
    void QuotedLiteral(TextScanner& scanner, char delimiter);
    [[noreturn]] void UnknownCharacter(const TextScanner& scanner);

    const char* m_text = nullptr;
    size_t m_length = 0;
    std::pmr::vector<Token> m_tokens{HugePageMemory()};  // by value: one allocation for all
    std::pmr::vector<const Token*> m_index{HugePageMemory()};
};

} // namespace CodeAnalyzer
