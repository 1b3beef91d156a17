#pragma once
// Reads the structures, unions, enums and typedefs of one header into the type model and
// enters the named ones in the registry.
#include "headers/CodeParser.h"
#include "headers/RuleScanner.h"
#include "headers/TypeModel.h"
#include "headers/TypeRegistry.h"

#include <deque>
#include <memory>

namespace orbvane {

namespace CodeAnalyzer {

class StructExtractor : public StructOnlyParser {
public:
    explicit StructExtractor(TypeRegistry& registry) : registry_(registry) {}

    // Tokenizes, parses and walks the tree. Exceptions of the CZqException family leave it;
    // the structures completed before stay in the top-level list.
    bool Extract();

    // File-level structures and unions; the latest one first.
    const std::deque<std::shared_ptr<Struct>>& TopLevel() const { return topLevel_; }
    // Nested structures that became array members.
    const std::deque<std::shared_ptr<Struct>>& Nested() const { return nested_; }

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

    TypeRegistry& registry_;
    std::deque<std::shared_ptr<Struct>> topLevel_;
    std::deque<std::shared_ptr<Struct>> nested_;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
