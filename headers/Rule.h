#pragma once
// Parse-tree nodes: the base of every grammar rule and the terminal leaf.
#include "headers/RuleList.h"
#include "headers/TokenScanner.h"

namespace orbvane {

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
    Rule(RuleType kind, TokenScanner* scanner) : scanner_(scanner), kind_(kind) {}
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;

    virtual void Parse() = 0;
    // Parses and keeps the nodes added meanwhile as this node's children.
    void ParseTree();

    RuleType Kind() const { return kind_; }
    RuleChildren Children() const { return {children_, childCount_}; }
    // The token of a terminal; null for every other node.
    virtual const Token* GetToken() const { return nullptr; }

protected:
    TokenType CurrentType() const { return scanner_->Current()->type; }
    bool Is(TokenType type) const { return CurrentType() == type; }
    // Type of the token offset places after the current one; Invalid past the end.
    TokenType PeekType(size_t offset) const;
    void Take();
    void Expect(TokenType type) const;
    void Skip() { scanner_->Next(); }
    void TakeExpected(TokenType type)
    {
        Expect(type);
        Take();
    }
    [[noreturn]] void Fail(const char* text) const;

    template <typename R>
    R& AddChild()
    {
        auto* child = scanner_->nodes.Make<R>(*scanner_);
        ParseNested(*child);
        return *child;
    }

    ~Rule() = default;

    TokenScanner* scanner_;

private:
    void ParseNested(Rule& child);

    // Kept apart rather than as a RuleChildren so that the kind fills the padding: 32 bytes a node.
    Rule* const* children_ = nullptr;
    uint32_t childCount_ = 0;
    RuleType kind_;
};

class Terminal : public Rule {
public:
    explicit Terminal(const Token* token) : Rule(RuleType::Terminal, nullptr), token_(token) {}
    void Parse() override {}
    const Token* GetToken() const override { return token_; }

private:
    const Token* token_;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
