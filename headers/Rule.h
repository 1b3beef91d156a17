#pragma once
// Parse-tree nodes: the base of every grammar rule and the terminal leaf.
#include "RuleList.h"
#include "TokenScanner.h"

namespace CodeAnalyzer {

enum class RuleType {
    Terminal,
    DeclDef,
#define CODEANALYZER_RULE_KIND(Name) Name,
    CODEANALYZER_PLAIN_RULES(CODEANALYZER_RULE_KIND)
#undef CODEANALYZER_RULE_KIND
    StructOnlyDeclDefs,
    UnionBody,
};

// The class name of a node kind, for tree dumps.
const char* RuleTypeName(RuleType kind);

// Nodes live in the scanner's RuleArena and are released with it, never deleted one by one.
class Rule {
public:
    Rule(RuleType kind, TokenScanner* scanner) : m_scanner(scanner), m_kind(kind) {}
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;

    virtual void Parse() = 0;
    // Parses and keeps the nodes added meanwhile as this node's children.
    void ParseTree();

    RuleType Kind() const { return m_kind; }
    RuleChildren Children() const { return {m_children, m_childCount}; }
    // The token of a terminal; null for every other node.
    virtual const Token* GetToken() const { return nullptr; }

protected:
    TokenType CurrentType() const { return m_scanner->Current()->type; }
    bool Is(TokenType type) const { return CurrentType() == type; }
    // Type of the token offset places after the current one; Invalid past the end.
    TokenType PeekType(size_t offset) const;
    void Take();
    void Expect(TokenType type) const;
    void Skip() { m_scanner->Next(); }
    void TakeExpected(TokenType type)
    {
        Expect(type);
        Take();
    }
    [[noreturn]] void Fail(const char* text) const;

    template <typename R>
    R& AddChild()
    {
        auto* child = m_scanner->nodes.Make<R>(*m_scanner);
        ParseNested(*child);
        return *child;
    }

    ~Rule() = default;

    TokenScanner* m_scanner;

private:
    void ParseNested(Rule& child);

    // Kept apart rather than as a RuleChildren so that the kind fills the padding: 32 bytes a node.
    Rule* const* m_children = nullptr;
    uint32_t m_childCount = 0;
    RuleType m_kind;
};

class Terminal : public Rule {
public:
    explicit Terminal(const Token* token) : Rule(RuleType::Terminal, nullptr), m_token(token) {}
    void Parse() override {}
    const Token* GetToken() const override { return m_token; }

private:
    const Token* m_token;
};

} // namespace CodeAnalyzer
