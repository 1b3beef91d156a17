#pragma once
// Cuts a preprocessed header into its significant tokens.
#include "headers/HugePageMemory.h"
#include "headers/TextScanner.h"
#include "headers/Token.h"

#include <string>
#include <vector>

namespace orbvane {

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
    const std::pmr::vector<const Token*>& Tokens() const { return index_; }

    // A "#pragma" line met before the significant token numbered index.
    struct Pragma {
        size_t index;
        std::string text;
        int32_t line;
        int32_t file;
    };
    const std::vector<Pragma>& Pragmas() const { return pragmas_; }
    // The files named by "#line" markers; index 0 is the text itself (an empty name).
    const std::vector<std::string>& Files() const { return files_; }
    // Characters no token has become Invalid tokens instead of ending the run: the
    // declaration reader reports them and goes on.
    void SetRecovering(bool recovering) { recovering_ = recovering; }

    // Appends the description of a token used by the parser's diagnostics.
    static void FormatTokenDump(const Token& token, std::string& message);

private:
    void Scan();
    void IndexTokens();
    TokenType NextToken(TextScanner& scanner);
    void QuotedLiteral(TextScanner& scanner, char delimiter);
    [[noreturn]] void UnknownCharacter(const TextScanner& scanner);

    const char* text_ = nullptr;
    size_t length_ = 0;
    std::pmr::vector<Token> tokens_{HugePageMemory()};  // by value: one allocation for all
    std::pmr::vector<const Token*> index_{HugePageMemory()};
    std::vector<Pragma> pragmas_;
    std::vector<std::string> files_{std::string()};
    int32_t file_ = 0;
    int32_t lineDelta_ = 0;
    bool recovering_ = false;
    void LineMarker(const std::string& text, int line);
};

} // namespace CodeAnalyzer

}  // namespace orbvane
