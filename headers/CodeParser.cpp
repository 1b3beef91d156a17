/*
 * Tokenizes the text given to SetInput, lays a token scanner over the lexer's token pointers and
 * parses from a top rule that subclasses choose through MakeRoot.
 */
#include "headers/CodeParser.h"

namespace orbvane {

namespace CodeAnalyzer {

bool CodeParser::SetInput(const char* text, size_t length)
{
    return lexer_.SetInput(text, length);
}

bool CodeParser::Parse()
{
    // Cleared before its scanner is destroyed, so a throw below leaves no pointer to a freed node.
    root_ = nullptr;
    tokens_.reset();  // tokenizing again may move the tokens its terminals point at
    lexer_.Tokenize();
    const auto& tokens = lexer_.Tokens();
    tokens_ = std::make_unique<TokenScanner>(tokens.data(), tokens.size());
    root_ = MakeRoot(*tokens_);
    root_->ParseTree();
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

}  // namespace orbvane
