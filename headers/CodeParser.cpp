#include "CodeParser.h"

namespace CodeAnalyzer {

bool CodeParser::SetInput(const char* text, size_t length)
{
    return m_lexer.SetInput(text, length);
}

bool CodeParser::Parse()
{
    m_root = nullptr;
    m_tokens.reset();  // tokenizing again may move the tokens its terminals point at
    m_lexer.Tokenize();
    const auto& tokens = m_lexer.Tokens();
    m_tokens = std::make_unique<TokenScanner>(tokens.data(), tokens.size());
    m_root = MakeRoot(*m_tokens);
    m_root->ParseTree();
    return true;
}

Rule* CodeParser::MakeRoot(TokenScanner& scanner) const
{
    return scanner.nodes.Make<DeclDefs>(scanner);
}

Rule* StructOnlyParser::MakeRoot(TokenScanner& scanner) const
{
    return scanner.nodes.Make<StructOnlyDeclDefs>(scanner);
}

} // namespace CodeAnalyzer
