#pragma once
// Parsers over one header text: the full declaration grammar, or the structures-only top level.
#include "headers/CodeLexer.h"
#include "headers/Rules.h"

#include <memory>

namespace orbvane {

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

    const Rule* Root() const { return root_; }
    const CodeLexer& Lexer() const { return lexer_; }

protected:
    // The top node, made in the scanner's node storage.
    virtual Rule* MakeRoot(TokenScanner& scanner) const;

private:
    CodeLexer lexer_;
    std::unique_ptr<TokenScanner> tokens_;  // destroyed before the lexer: terminals point at its tokens
    Rule* root_ = nullptr;                  // lives in tokens_
};

class StructOnlyParser : public CodeParser {
protected:
    Rule* MakeRoot(TokenScanner& scanner) const override;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
