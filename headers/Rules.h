#pragma once
// The node classes of the declaration grammar; each parses the rule it is named after.
#include "headers/Rule.h"

namespace orbvane {

namespace CodeAnalyzer {

#define CODEANALYZER_DECLARE_RULE(Name)                                             \
    class Name : public Rule {                                                      \
    public:                                                                         \
        explicit Name(TokenScanner& scanner, RuleType kind = RuleType::Name)        \
            : Rule(kind, &scanner) {}                                               \
        void Parse() override;                                                      \
    };
CODEANALYZER_PLAIN_RULES(CODEANALYZER_DECLARE_RULE)
#undef CODEANALYZER_DECLARE_RULE

// One declaration; the choice among declarations is shared with StructOnlyDeclDef.
class DeclDef : public Rule {
public:
    explicit DeclDef(TokenScanner& scanner) : Rule(RuleType::DeclDef, &scanner) {}
    void Parse() override { ParseChoice(); }

protected:
    // Parses the declaration that starts at the cursor as a child of this node.
    void ParseChoice();
};

// The top level of a structures-only parse: walks every token and parses only the
// declarations that can define a type; everything else is skipped.
class StructOnlyDeclDef : public DeclDef {
public:
    explicit StructOnlyDeclDef(TokenScanner& scanner) : DeclDef(scanner) {}
    void Parse() override;
};

class StructOnlyDeclDefs : public DeclDefs {
public:
    explicit StructOnlyDeclDefs(TokenScanner& scanner)
        : DeclDefs(scanner, RuleType::StructOnlyDeclDefs) {}
    void Parse() override;
};

class UnionBody : public StructBody {
public:
    explicit UnionBody(TokenScanner& scanner) : StructBody(scanner, RuleType::UnionBody) {}
};

} // namespace CodeAnalyzer

}  // namespace orbvane
