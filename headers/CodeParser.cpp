#include "CodeParser.h"

namespace CodeAnalyzer {

bool CodeParser::SetInput(const char* text, size_t length)
{
    return m_lexer.SetInput(text, length);
}

bool CodeParser::Parse()
{
    m_lexer.Tokenize();
    std::vector<Token*> tokens;
    tokens.reserve(m_lexer.Tokens().size());
    for (const auto& token : m_lexer.Tokens())
        tokens.push_back(token.get());
    m_root.reset();
    m_tokens = std::make_unique<TokenScanner>(tokens.data(), tokens.size());
    m_root = MakeRoot(*m_tokens);
    m_root->Parse();
    return true;
}

std::unique_ptr<Rule> CodeParser::MakeRoot(TokenScanner& scanner) const
{
    return std::make_unique<DeclDefs>(scanner);
}

std::unique_ptr<Rule> StructOnlyParser::MakeRoot(TokenScanner& scanner) const
{
    return std::make_unique<StructOnlyDeclDefs>(scanner);
}

} // namespace CodeAnalyzer
