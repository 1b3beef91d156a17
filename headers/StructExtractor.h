#pragma once
// Reads the structures, unions, enums and typedefs of one header into the type model and
// enters the named ones in the registry.
#include "CodeParser.h"
#include "RuleScanner.h"
#include "TypeModel.h"
#include "TypeRegistry.h"

#include <deque>
#include <memory>

namespace CodeAnalyzer {

class StructExtractor : public StructOnlyParser {
public:
    explicit StructExtractor(TypeRegistry& registry) : m_registry(registry) {}

    // Tokenizes, parses and walks the tree. Exceptions of the CZqException family leave it;
    // the structures completed before stay in the top-level list.
    bool Extract();

    // File-level structures and unions; the latest one first.
    const std::deque<std::shared_ptr<Struct>>& TopLevel() const { return m_topLevel; }
    // Nested structures that became array members.
    const std::deque<std::shared_ptr<Struct>>& Nested() const { return m_nested; }

private:
    using MemberPtr = std::shared_ptr<Member>;

    void ExtractDeclDefs(RuleScanner& scanner);
    void ExtractEnum(RuleScanner& scanner);
    void ExtractTypedefNode(RuleScanner& scanner);
    void ExtractFunctionTypedef(RuleScanner& scanner);
    void ExtractStruct(RuleScanner& scanner, Struct& structure, bool isUnion);
    void ExtractBody(RuleScanner& scanner, Struct& structure, bool isUnion);
    void ExtractAliases(RuleScanner& scanner, Struct& structure);
    void ExtractMember(RuleScanner& scanner, Struct& container, MemberPtr& member);
    void ExtractAttributeDeclaration(RuleScanner& scanner, Struct& container, MemberPtr& member);
    void ExtractDeclaration(RuleScanner& scanner, Struct& container, MemberPtr& member);
    void ExtractTypedef(RuleScanner& scanner);
    void RegisterStruct(const std::shared_ptr<Struct>& structure);

    TypeRegistry& m_registry;
    std::deque<std::shared_ptr<Struct>> m_topLevel;
    std::deque<std::shared_ptr<Struct>> m_nested;
};

} // namespace CodeAnalyzer
