#include "headers/StructExtractor.h"

#include <climits>
#include <cstdlib>

namespace orbvane {

namespace CodeAnalyzer {

namespace {

// Text of the token under an Identifier node; empty when the node took no token.
std::string IdentifierText(const Rule* identifier)
{
    for (const Rule* child : identifier->Children())
        if (const Token* token = child->GetToken())
            return token->text;
    return {};
}

const Rule* FirstChildOfKind(const Rule* node, RuleType kind)
{
    for (const Rule* child : node->Children())
        if (child->Kind() == kind)
            return child;
    return nullptr;
}

// The first name of a Type: IdentifierSequence, IdentifierList, Identifier.
std::string TypeName(const Rule* type)
{
    const Rule* sequence = FirstChildOfKind(type, RuleType::IdentifierSequence);
    const Rule* list = sequence ? FirstChildOfKind(sequence, RuleType::IdentifierList) : nullptr;
    const Rule* identifier = list ? FirstChildOfKind(list, RuleType::Identifier) : nullptr;
    return identifier ? IdentifierText(identifier) : std::string();
}

const Rule* SuffixOfKind(const Rule* node, RuleType kind)
{
    const Rule* suffixes = FirstChildOfKind(node, RuleType::TypeSuffixes);
    return suffixes ? FirstChildOfKind(suffixes, kind) : nullptr;
}

const Token* ArrayNumber(const Rule* arrayExpr)
{
    for (const Rule* child : arrayExpr->Children())
        if (const Token* token = child->GetToken(); token && token->type == TokenType::Number)
            return token;
    return nullptr;
}

int32_t ClampCount(long long value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int32_t(value);
}

int32_t DecimalCount(const std::string& text)
{
    return ClampCount(std::strtoll(text.c_str(), nullptr, 10));
}

int32_t ArrayCount(const std::string& text)
{
    if (text.size() > 2 && (text[1] == 'x' || text[1] == 'X'))
        return ClampCount(std::strtoll(text.c_str(), nullptr, 16));
    return DecimalCount(text);
}

} // namespace

bool StructExtractor::Extract()
{
    Parse();
    RuleScanner scanner(Root()->Children());
    for (; !scanner.AtEnd(); scanner.Skip()) {
        const Rule* node = scanner.Current();
        if (node->Kind() != RuleType::DeclDef || node->Children().empty())
            continue;
        scanner.Descend();
        ExtractDeclDefs(scanner);
        scanner.Ascend();
    }
    return true;
}

void StructExtractor::ExtractDeclDefs(RuleScanner& scanner)
{
    for (; !scanner.AtEnd(); scanner.Skip()) {
        const Rule* node = scanner.Current();
        if (node->Children().empty())
            continue;
        switch (node->Kind()) {
        case RuleType::StructDeclaration:
        case RuleType::UnionDeclaration: {
            bool isUnion = node->Kind() == RuleType::UnionDeclaration;
            std::shared_ptr<Struct> structure =
                isUnion ? std::make_shared<Union>() : std::make_shared<Struct>();
            scanner.Descend();
            ExtractStruct(scanner, *structure, isUnion);
            scanner.Ascend();
            if (isUnion || !registry_.HasStruct(structure->name))
                RegisterStruct(structure);
            topLevel_.push_front(structure);
            break;
        }
        case RuleType::EnumDeclaration:
            scanner.Descend();
            ExtractEnum(scanner);
            scanner.Ascend();
            break;
        case RuleType::DeclDef:
            scanner.Descend();
            ExtractDeclDefs(scanner);
            scanner.Ascend();
            break;
        case RuleType::Typedef:
            scanner.Descend();
            ExtractTypedefNode(scanner);
            scanner.Ascend();
            break;
        case RuleType::FunctionTypedef:
            scanner.Descend();
            ExtractFunctionTypedef(scanner);
            scanner.Ascend();
            break;
        default:
            break;
        }
    }
}

void StructExtractor::ExtractEnum(RuleScanner& scanner)
{
    scanner.ExpectToken(TokenType::Enum);
    scanner.Skip();
    if (scanner.IsRule(RuleType::Identifier) && !scanner.Current()->Children().empty()) {
        registry_.SetBuiltin(IdentifierText(scanner.Current()), Signed32Type);
        scanner.Skip();
    }
    if (scanner.IsRule(RuleType::EnumBody))
        scanner.Skip();
    if (scanner.IsRule(RuleType::AliasIdentifierList)) {
        Internal aliases;
        ExtractAliases(scanner, aliases);
        for (const auto& alias : aliases.aliases) {
            if (alias->pointer)
                registry_.AddPointer(alias->name);
            else
                registry_.SetBuiltin(alias->name, Signed32Type);
        }
    }
}

void StructExtractor::ExtractTypedefNode(RuleScanner& scanner)
{
    scanner.ExpectToken(TokenType::Typedef);
    scanner.Skip();
    scanner.ExpectRule(RuleType::DeclDef);
    const Rule* declDef = scanner.Current();
    const auto& children = declDef->Children();
    bool declaration = !children.empty() && (children.front()->Kind() == RuleType::Declaration ||
                                             children.front()->Kind() == RuleType::AttributeDeclaration);
    scanner.Descend();
    if (declaration)
        ExtractTypedef(scanner);
    else
        ExtractDeclDefs(scanner);
    scanner.Ascend();
}

void StructExtractor::ExtractFunctionTypedef(RuleScanner& scanner)
{
    scanner.ExpectToken(TokenType::Typedef);
    scanner.Skip();
    scanner.ExpectRule(RuleType::Type);
    scanner.Skip();
    if (!scanner.IsToken(TokenType::LeftParenthesis))
        return;
    scanner.Skip();
    scanner.ExpectRule(RuleType::PointerExpr);
    scanner.Skip();
    scanner.ExpectRule(RuleType::Identifier);
    registry_.AddPointer(IdentifierText(scanner.Current()));
}

void StructExtractor::ExtractStruct(RuleScanner& scanner, Struct& structure, bool isUnion)
{
    scanner.ExpectToken(isUnion ? TokenType::Union : TokenType::Struct);
    scanner.Skip();
    if (scanner.IsRule(RuleType::AggregateIdentifier)) {
        const Rule* identifier = FirstChildOfKind(scanner.Current(), RuleType::Identifier);
        structure.name = identifier ? IdentifierText(identifier) : std::string();
        scanner.Skip();
    }
    scanner.ExpectRule(isUnion ? RuleType::UnionBody : RuleType::StructBody);
    ExtractBody(scanner, structure, isUnion);
    if (structure.name.empty())
        structure.name = structure.aliases.empty() ? "anonymous" : structure.aliases.front()->name;
}

void StructExtractor::ExtractBody(RuleScanner& scanner, Struct& structure, bool isUnion)
{
    scanner.Descend();
    scanner.ExpectToken(TokenType::LeftCurly);
    scanner.Skip();
    if (scanner.IsRule(RuleType::DeclDefs) && !scanner.Current()->Children().empty()) {
        scanner.Descend();
        for (; !scanner.AtEnd(); scanner.Skip()) {
            const Rule* declDef = scanner.Current();
            if (declDef->Kind() != RuleType::DeclDef || declDef->Children().empty())
                continue;
            scanner.Descend();
            auto member = std::make_shared<Member>();
            ExtractMember(scanner, structure, member);
            scanner.Ascend();
        }
        scanner.Ascend();
        scanner.Skip();
    }
    scanner.ExpectToken(TokenType::RightCurly);
    scanner.Skip();
    if (scanner.IsRule(RuleType::AliasIdentifierList))
        ExtractAliases(scanner, structure);
    scanner.ExpectToken(TokenType::Semicolon);
    scanner.Skip();
    scanner.Ascend();
}

void StructExtractor::ExtractAliases(RuleScanner& scanner, Struct& structure)
{
    scanner.Descend();
    for (; !scanner.AtEnd(); scanner.Skip()) {
        if (!scanner.IsRule(RuleType::AliasIdentifier))
            continue;
        auto alias = std::make_shared<MemberType>();
        scanner.Descend();
        for (; !scanner.AtEnd(); scanner.Skip()) {
            const Rule* part = scanner.Current();
            if (part->Kind() == RuleType::PointerExpr) {
                alias->pointer = true;
            } else if (part->Kind() == RuleType::Identifier) {
                alias->name = IdentifierText(part);
            } else if (part->Kind() == RuleType::ArrayExpr) {
                scanner.Descend();
                scanner.Skip();
                scanner.ExpectToken(TokenType::Number);
                structure.arrayAlias = 1;
                structure.arrayAliasCount = DecimalCount(scanner.Current()->GetToken()->text);
                scanner.Ascend();
            }
        }
        scanner.Ascend();
        structure.aliases.push_back(alias);
    }
    scanner.Ascend();
    scanner.Skip();
}

void StructExtractor::ExtractMember(RuleScanner& scanner, Struct& container, MemberPtr& member)
{
    for (; !scanner.AtEnd(); scanner.Skip()) {
        const Rule* node = scanner.Current();
        switch (node->Kind()) {
        case RuleType::AttributeDeclaration:
            scanner.Descend();
            ExtractAttributeDeclaration(scanner, container, member);
            scanner.Ascend();
            break;
        case RuleType::Declaration:
            if (!member)
                member = std::make_shared<Member>();
            scanner.Descend();
            ExtractDeclaration(scanner, container, member);
            scanner.Ascend();
            break;
        case RuleType::StructDeclaration: {
            member.reset();
            auto structure = std::make_shared<Struct>();
            scanner.Descend();
            ExtractStruct(scanner, *structure, false);
            scanner.Ascend();
            if (structure->arrayAlias) {
                auto arrayMember = std::make_shared<Member>();
                arrayMember->type = std::make_shared<MemberType>();
                arrayMember->type->name = structure->name;
                arrayMember->isArray = true;
                arrayMember->count = structure->arrayAliasCount;
                arrayMember->name = structure->name;
                container.members.push_back(arrayMember);
                nested_.push_back(structure);
            } else {
                container.members.push_back(structure);
            }
            registry_.SetStruct(structure->name, structure);
            break;
        }
        case RuleType::UnionDeclaration: {
            member.reset();
            auto nested = std::make_shared<Union>();
            container.members.push_back(nested);
            scanner.Descend();
            ExtractStruct(scanner, *nested, true);
            scanner.Ascend();
            break;
        }
        default:
            break;
        }
    }
}

void StructExtractor::ExtractAttributeDeclaration(RuleScanner& scanner, Struct& container,
                                                  MemberPtr& member)
{
    for (; !scanner.AtEnd(); scanner.Skip()) {
        const Rule* node = scanner.Current();
        if (node->Kind() == RuleType::Attribute) {
            const Rule* storage = FirstChildOfKind(node, RuleType::StorageClass);
            if (storage && !storage->Children().empty() && member) {
                const Token* word = storage->Children().front()->GetToken();
                if (word && word->type == TokenType::Unsigned)
                    member->isUnsigned = true;
            }
        } else if (node->Kind() == RuleType::DeclDefBlock) {
            const auto& block = node->Children();
            if (block.empty() || block.front()->Kind() != RuleType::DeclDef ||
                block.front()->Children().empty())
                continue;
            scanner.Descend();
            scanner.Descend();
            ExtractMember(scanner, container, member);
            scanner.Ascend();
            scanner.Ascend();
        }
    }
}

void StructExtractor::ExtractDeclaration(RuleScanner& scanner, Struct& container, MemberPtr& member)
{
    auto type = std::make_shared<MemberType>();
    scanner.ExpectRule(RuleType::Type);
    type->name = TypeName(scanner.Current());
    type->pointer = SuffixOfKind(scanner.Current(), RuleType::PointerExpr) != nullptr;
    scanner.Skip();

    scanner.ExpectRule(RuleType::Declarator);
    const Rule* declarator = scanner.Current();
    if (const Rule* identifier = FirstChildOfKind(declarator, RuleType::Identifier))
        member->name = IdentifierText(identifier);
    if (const Rule* array = SuffixOfKind(declarator, RuleType::ArrayExpr)) {
        member->isArray = true;
        const Token* number = ArrayNumber(array);
        member->count = number ? ArrayCount(number->text) : 1;
    }
    member->type = type;
    scanner.Skip();

    std::vector<std::shared_ptr<Member>> more;
    if (scanner.IsRule(RuleType::BitFieldExpr))
        scanner.Skip();
    if (scanner.IsToken(TokenType::Comma)) {
        scanner.Skip();
        scanner.ExpectRule(RuleType::DeclIdentifierList);
        for (const Rule* item : scanner.Current()->Children()) {
            if (item->Kind() != RuleType::DeclIdentifier)
                continue;
            auto next = std::make_shared<Member>();
            next->type = type;
            next->isUnsigned = member->isUnsigned;
            if (const Rule* identifier = FirstChildOfKind(item, RuleType::Identifier))
                next->name = IdentifierText(identifier);
            more.push_back(next);
        }
        scanner.Skip();
    }

    if (!type->pointer && !member->isArray && container.GetKind() != StructObject::InternalKind) {
        if (auto registered = registry_.FindStruct(type->name)) {
            container.members.push_back(registered);
            container.members.insert(container.members.end(), more.begin(), more.end());
            member.reset();
            return;
        }
    }
    if (registry_.IsPointer(type->name))
        type->pointer = true;
    container.members.push_back(member);
    container.members.insert(container.members.end(), more.begin(), more.end());
    scanner.ExpectToken(TokenType::Semicolon);
    scanner.Skip();
}

void StructExtractor::ExtractTypedef(RuleScanner& scanner)
{
    Internal container;
    MemberPtr member = std::make_shared<Member>();
    ExtractMember(scanner, container, member);
    for (const auto& object : container.members) {
        if (object->GetKind() != StructObject::MemberKind)
            continue;
        const auto& read = static_cast<const Member&>(*object);
        const std::string& name = read.name;
        const std::string& typeName = read.type->name;
        int32_t builtin = 0;
        if (read.type->pointer) {
            registry_.AddPointer(name);
        } else if (auto structure = registry_.FindStruct(typeName)) {
            registry_.SetStruct(name, structure);
        } else if (registry_.IsPointer(typeName)) {
            registry_.AddPointer(name);
        } else if (registry_.FindBuiltin(typeName, builtin)) {
            registry_.SetBuiltin(name, read.isUnsigned ? UnsignedCounterpart(builtin) : builtin);
        }
    }
}

void StructExtractor::RegisterStruct(const std::shared_ptr<Struct>& structure)
{
    registry_.SetStruct(structure->name, structure);
    for (const auto& alias : structure->aliases) {
        if (alias->pointer)
            registry_.AddPointer(alias->name);
        else
            registry_.SetStruct(alias->name, structure);
    }
}

} // namespace CodeAnalyzer

}  // namespace orbvane
