#include "headers/StructItemBuilder.h"

#include "headers/TextFormat.h"
#include "headers/ZqException.h"

namespace orbvane {

using namespace CodeAnalyzer;

namespace {

[[noreturn]] void UnknownType(const std::string& typeName)
{
    throw CZqException(FormatText("ZqStructPropertyGrid: Unknown Type := %s", typeName.c_str()));
}

void EnterNested(RowBudget& budget, const std::string& name)
{
    if (budget.depthLeft == 0)
        throw CZqException(FormatText("ZqStructPropertyGrid: Structure too large := %s", name.c_str()));
    --budget.depthLeft;
}

void AddStructRow(CZqPropertyGridItemBase& parent, const Struct& structure, const std::string& caption,
                  const TypeRegistry& registry, RowBudget& budget)
{
    SpendRow(budget, structure.name);
    EnterNested(budget, structure.name);
    auto& row = parent.AddChild(MakeStructRow(structure, false));
    row.SetCaption(caption);
    BuildItems(row, structure, registry, budget);
    row.Build(budget);
    ++budget.depthLeft;
}

std::unique_ptr<CZqPropertyGridItemBase> MakeScalarRow(int32_t type, const std::string& typeName)
{
    switch (type) {
    case BooleanType: return std::make_unique<CZqPropertyGridItemBool>();
    case Signed8Type: return std::make_unique<CZqPropertyGridItemByte>(false, 1);
    case Unsigned8Type:
    case CharacterType: return std::make_unique<CZqPropertyGridItemByte>(true, 1);
    case Signed16Type: return std::make_unique<CZqPropertyGridItemByte>(false, 2);
    case Unsigned16Type:
    case WideCharacterType: return std::make_unique<CZqPropertyGridItemByte>(true, 2);
    case Signed32Type: return std::make_unique<CZqPropertyGridItemByte>(false, 4);
    case Unsigned32Type: return std::make_unique<CZqPropertyGridItemByte>(true, 4);
    case Signed64Type: return std::make_unique<CZqPropertyGridItemByte>(false, 8);
    case Unsigned64Type: return std::make_unique<CZqPropertyGridItemByte>(true, 8);
    case Float32Type: return std::make_unique<CZqPropertyGridItemFloat>();
    case Float64Type: return std::make_unique<CZqPropertyGridItemDouble>();
    default: UnknownType(typeName);
    }
}

std::unique_ptr<CZqPropertyGridItemBase> MakeArrayRow(int32_t type, int32_t count, bool isUnsigned,
                                                      const std::string& typeName)
{
    int32_t size = BuiltinTypeSize(type);
    if (isUnsigned)
        type = UnsignedCounterpart(type);
    if (type >= Signed8Type && type <= WideCharacterType)
        return std::make_unique<CZqPropertyGridItemArrayCharacter>(count, size, typeName);
    if (type == Float32Type)
        return std::make_unique<CZqPropertyGridItemArrayFloat>(count, typeName);
    if (type == Float64Type)
        return std::make_unique<CZqPropertyGridItemArrayDouble>(count, typeName);
    return std::make_unique<CZqPropertyGridItemArray>(isUnsigned, count, size, typeName);
}

void AddMemberRows(CZqPropertyGridItemBase& parent, const Member& member, const TypeRegistry& registry,
                   RowBudget& budget)
{
    const std::string& typeName = member.type->name;
    std::unique_ptr<CZqPropertyGridItemBase> row;
    int32_t builtin = 0;
    if (member.type->pointer || registry.IsPointer(typeName)) {
        row = std::make_unique<CZqPropertyGridItemPointer>();
    } else if (!member.isArray) {
        registry.FindBuiltin(typeName, builtin);
        if (member.isUnsigned)
            builtin = UnsignedCounterpart(builtin);
        row = MakeScalarRow(builtin, typeName);
    } else if (registry.FindBuiltin(typeName, builtin)) {
        row = MakeArrayRow(builtin, std::max(member.count, 0), member.isUnsigned, typeName);
    } else if (auto element = registry.FindStruct(typeName)) {
        int32_t count = std::max(member.count, 0);
        SpendRow(budget, typeName);
        auto& array = parent.AddChild(std::make_unique<CZqPropertyGridItemArrayStruct>(count, typeName));
        array.SetCaption(member.name);
        array.Build(budget);
        for (int32_t i = 0; i < count; ++i)
            AddStructRow(array, *element, FormatText("%s[%d]", member.name.c_str(), i), registry, budget);
        return;
    } else {
        UnknownType(typeName);
    }
    SpendRow(budget, typeName);
    auto& added = parent.AddChild(std::move(row));
    added.SetCaption(member.name);
    added.SetDescription(member.isUnsigned ? FormatText("%s - unsigned %s", member.name.c_str(), typeName.c_str())
                                           : FormatText("%s - %s", member.name.c_str(), typeName.c_str()));
    added.Build(budget);
}

} // namespace

std::unique_ptr<CZqPropertyGridItemStruct> MakeStructRow(const Struct& structure, bool topLevel)
{
    if (structure.GetKind() == StructObject::UnionKind)
        return std::make_unique<CZqPropertyGridItemUnion>(topLevel);
    return std::make_unique<CZqPropertyGridItemStruct>(topLevel);
}

void BuildItems(CZqPropertyGridItemBase& parent, const Struct& structure, const TypeRegistry& registry,
                RowBudget& budget)
{
    for (const auto& object : structure.members) {
        switch (object->GetKind()) {
        case StructObject::StructKind:
        case StructObject::UnionKind: {
            const auto& nested = static_cast<const Struct&>(*object);
            AddStructRow(parent, nested, nested.name, registry, budget);
            break;
        }
        case StructObject::MemberKind:
            AddMemberRows(parent, static_cast<const Member&>(*object), registry, budget);
            break;
        default:
            break;
        }
    }
}

void BuildTopLevelRow(CZqPropertyGridItemStruct& row, const Struct& structure, const TypeRegistry& registry)
{
    RowBudget budget;
    row.SetCaption(structure.name);
    try {
        BuildItems(row, structure, registry, budget);
    } catch (...) {
        row.Build(budget);  // the rows that stay get their offsets all the same
        throw;
    }
    row.Build(budget);
}

}  // namespace orbvane
