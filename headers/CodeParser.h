#pragma once
// Parsers over one header text: the full declaration grammar, or the structures-only top level.
#include "CodeLexer.h"
#include "Rules.h"

#include <memory>

namespace CodeAnalyzer {

class Parser {
public:
    virtual ~Parser() = default;
    virtual bool SetInput(const char* text, size_t length) = 0;
    virtual bool Parse() = 0;
};

class CodeParser : public Parser {
public:
    bool SetInput(const char* text, size_t length) override;
    // Tokenizes and parses; a rejected token leaves as an exception of the CZqException family.
    bool Parse() override;

    const Rule* Root() const { return m_root; }
    const CodeLexer& Lexer() const { return m_lexer; }

protected:
    // The top node, made in the scanner's node storage.
    virtual Rule* MakeRoot(TokenScanner& scanner) const;

private:
    CodeLexer m_lexer;
    std::unique_ptr<TokenScanner> m_tokens;  // destroyed before the lexer: terminals point at its tokens
    Rule* m_root = nullptr;                  // lives in m_tokens
};

class StructOnlyParser : public CodeParser {
protected:
    Rule* MakeRoot(TokenScanner& scanner) const override;
};

} // namespace CodeAnalyzer
