/*
 * Implements the shared mechanics of parse-tree nodes: reading and taking tokens through the
 * scanner, throwing parse errors and building each node's child list. While a node parses, its
 * children are pushed onto the arena's pending stack. ParseTree marks that stack before Parse and
 * afterwards collects everything added since into the node. AddChild goes through ParseNested,
 * which limits recursion depth and adds the child to its parent's pending list only after the
 * child has parsed.
 */
#include "headers/Rule.h"

#include "headers/CodeLexer.h"
#include "headers/TokenTables.h"

#include <string>

namespace orbvane {

namespace CodeAnalyzer {

namespace {

// Deep enough for any real declaration, shallow enough for a worker thread's stack.
constexpr int MaximumRuleDepth = 2000;

// Empty when no token is at the cursor, so the message ends without a dump.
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
    // Reached only for a value outside the enumerators.
    return "";
}

void Rule::ParseTree()
{
    // Nested children add above this mark and collect their own entries, so what remains after
    // Parse is exactly this node's direct children.
    size_t mark = scanner_->nodes.Mark();
    Parse();
    RuleChildren children = scanner_->nodes.Collect(mark);
    children_ = children.data();
    childCount_ = uint32_t(children.size());
}

TokenType Rule::PeekType(size_t offset) const
{
    const Token* token = scanner_->Peek(offset);
    // Past the end, Peek yields null, which is mapped to Invalid here.
    return token ? token->type : TokenType::Invalid;
}

void Rule::Take()
{
    // The terminal goes onto the pending stack, so it becomes a child of the rule that is parsing
    // now.
    scanner_->nodes.Add(scanner_->nodes.Make<Terminal>(scanner_->Current()));
    scanner_->Next();
}

void Rule::Expect(TokenType type) const
{
    if (CurrentType() == type)
        return;
    std::string message = "Wrong TokenType!\nExpected: " + TokenTypeName(type) + " (" +
                          std::to_string(int(type)) + ")\n\n";
    message += DumpCurrent(*scanner_);
    message += "\n\nScanner:\n\tPosition: " + std::to_string(scanner_->Cursor());
    throw CZqParserException(message);
}

void Rule::Fail(const char* text) const
{
    throw CZqParserException(text + DumpCurrent(*scanner_));
}

void Rule::ParseNested(Rule& child)
{
    // Checked before the increment; going too deep throws like any parse error instead of
    // exhausting the worker's stack.
    if (scanner_->depth >= MaximumRuleDepth)
        Fail("Declarations nested too deeply!\n\n");
    ++scanner_->depth;
    try {
        child.ParseTree();
    } catch (...) {
        --scanner_->depth;
        throw;
    }
    --scanner_->depth;
    // Added after the child's ParseTree, which has already removed the child's own entries from
    // the stack.
    scanner_->nodes.Add(&child);
}

} // namespace CodeAnalyzer

}  // namespace orbvane
