#include "Rule.h"

#include "CodeLexer.h"
#include "TokenTables.h"

#include <string>

namespace CodeAnalyzer {

namespace {

// Deep enough for any real declaration, shallow enough for a worker thread's stack.
constexpr int MaximumRuleDepth = 2000;

std::string DumpCurrent(const TokenScanner& scanner)
{
    std::string dump;
    if (const Token* token = scanner.Peek(0))
        CodeLexer::FormatTokenDump(*token, dump);
    return dump;
}

} // namespace

const char* RuleTypeName(RuleType kind)
{
    switch (kind) {
    case RuleType::Terminal: return "Terminal";
    case RuleType::DeclDef: return "DeclDef";
#define CODEANALYZER_RULE_NAME(Name) \
    case RuleType::Name: return #Name;
        CODEANALYZER_PLAIN_RULES(CODEANALYZER_RULE_NAME)
#undef CODEANALYZER_RULE_NAME
    case RuleType::StructOnlyDeclDefs: return "StructOnlyDeclDefs";
    case RuleType::UnionBody: return "UnionBody";
    }
    return "";
}

void Rule::ParseTree()
{
    size_t mark = m_scanner->nodes.Mark();
    Parse();
    RuleChildren children = m_scanner->nodes.Collect(mark);
    m_children = children.data();
    m_childCount = uint32_t(children.size());
}

TokenType Rule::PeekType(size_t offset) const
{
    const Token* token = m_scanner->Peek(offset);
    return token ? token->type : TokenType::Invalid;
}

void Rule::Take()
{
    m_scanner->nodes.Add(m_scanner->nodes.Make<Terminal>(m_scanner->Current()));
    m_scanner->Next();
}

void Rule::Expect(TokenType type) const
{
    if (CurrentType() == type)
        return;
    std::string message = "Wrong TokenType!\nExpected: " + TokenTypeName(type) + " (" +
                          std::to_string(int(type)) + ")\n\n";
    message += DumpCurrent(*m_scanner);
    message += "\n\nScanner:\n\tPosition: " + std::to_string(m_scanner->Cursor());
    throw CZqParserException(message);
}

void Rule::Fail(const char* text) const
{
    throw CZqParserException(text + DumpCurrent(*m_scanner));
}

void Rule::ParseNested(Rule& child)
{
    if (m_scanner->depth >= MaximumRuleDepth)
        Fail("Declarations nested too deeply!\n\n");
    ++m_scanner->depth;
    try {
        child.ParseTree();
    } catch (...) {
        --m_scanner->depth;
        throw;
    }
    --m_scanner->depth;
    m_scanner->nodes.Add(&child);
}

} // namespace CodeAnalyzer
