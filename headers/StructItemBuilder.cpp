/*
 * Builds property-grid rows for a structure from the offsets a LayoutEngine computes for the
 * registry's target. BuildTopLevelRow makes one RowMaker. Its AddMembers walks a record's members
 * and calls MakeRow for each. MakeRow picks a row class by the type's kind and recurses into
 * nested records through AddMembers and into arrays through MakeArrayRow. One RowBudget is shared
 * by the whole walk; when it refuses a row the walk stops and a closing "more" row is added. Every
 * failure leaves as a CZqException whose message starts with "ZqStructPropertyGrid: ".
 */
#include "headers/StructItemBuilder.h"

#include "headers/TextFormat.h"
#include "headers/ZqException.h"

namespace orbvane {

using namespace CodeAnalyzer;

namespace {

// Every grid error passes through here, so callers see one prefix; StructureCollector and
// StructureGrid catch CZqException and keep the message as a diagnostic.
[[noreturn]] void GridError(const std::string& message)
{
    throw CZqException("ZqStructPropertyGrid: " + message);
}

bool IsUnsignedType(int32_t builtin)
{
    return builtin == Unsigned8Type || builtin == Unsigned16Type || builtin == Unsigned32Type ||
           builtin == Unsigned64Type || builtin == CharacterType || builtin == WideCharacterType;
}

// Elements shown as characters: 8-bit and 16-bit integers.
bool IsCharacterElement(const CType& type)
{
    return type.kind == CType::Scalar && type.builtin >= Signed8Type && type.builtin <= WideCharacterType;
}

// Writes a type as C spells it, with the array dimensions after the element's name. For int[2][3],
// the outer array (count 2) adds "[2]", its element (count 3) adds "[3]", and the scalar's name
// comes first, giving "int[2][3]". A negative count writes "[]", and a record with neither tag nor
// name is spelled "struct" or "union".
std::string Spelling(const CType& type)
{
    if (type.kind == CType::Array) {
        std::string dims;
        const CType* t = &type;
        while (t->kind == CType::Array && t->element) {
            dims += t->count < 0 ? std::string("[]") : FormatText("[%lld]", (long long)t->count);
            t = t->element.get();
        }
        return Spelling(*t) + dims;
    }
    if (type.kind == CType::Record && type.tag.empty() && type.name.empty())
        return type.isUnion ? "union" : "struct";
    return type.name;
}

// Holds one LayoutEngine for a whole top-level structure, so each nested record is laid out once,
// and remembers whether the row budget ran out anywhere in the walk.
class RowMaker {
public:
    RowMaker(const TypeRegistry& registry) : engine_(registry.Target(), &registry) {}

    LayoutEngine& Engine() { return engine_; }

    // The member rows of record under parent, at base.
    void AddMembers(CZqPropertyGridItemBase& parent, const Struct& record, int64_t base, RowBudget& budget)
    {
        // depthLeft is taken on entry and given back on exit, so it limits nesting depth rather
        // than the number of nested records.
        if (budget.depthLeft == 0)
            GridError("Structure too large := " + record.name);
        --budget.depthLeft;
        const RecordLayout& layout = engine_.Layout(record);
        size_t index = 0;
        for (const auto& object : record.members) {
            if (object->GetKind() != StructObject::MemberKind)
                continue;
            const Member& member = static_cast<const Member&>(*object);
            // Compute stops at the first member it cannot place, so a shorter member list means
            // the layout failed, and its error names the reason.
            if (index >= layout.members.size())
                GridError(layout.error);
            const MemberLayout& placed = layout.members[index++];
            if (member.bitWidth == 0 && member.name.empty())
                continue;  // ":0" only closes a storage unit
            // Each member costs one row. Once the budget refuses, no later sibling is added, and
            // BuildTopLevelRow appends the "more" row.
            if (!SpendRow(budget)) {
                truncated_ = true;
                break;
            }
            const std::string caption = MemberCaption(member);
            auto row = MakeRow(*member.ctype, caption, base + placed.offset, budget, &placed, member.bitWidth);
            if (row)
                parent.AddChild(std::move(row));
        }
        ++budget.depthLeft;
    }

    bool Truncated() const { return truncated_; }

private:
    // Returns a built row for one value of type at offset. placed and bitWidth come from a
    // member's layout, while array elements pass null and -1. A type that cannot be sized throws,
    // so every row returned has a known size.
    std::unique_ptr<CZqPropertyGridItemBase> MakeRow(const CType& type, const std::string& caption, int64_t offset,
                                                     RowBudget& budget, const MemberLayout* placed, int32_t bitWidth)
    {
        int64_t size = 0, align = 1;
        std::string error;
        if (!engine_.SizeAlign(type, size, align, error))
            GridError(error);
        std::unique_ptr<CZqPropertyGridItemBase> row;
        const std::string typeName = Spelling(type);
        std::string description = caption + " - " + typeName;
        // A bit-field row takes the storage unit's size rather than the type's. For bitOffset 3
        // and width 4 in a 1-byte unit, the description ends ": 4 (bits 3 to 6 of the 1-byte
        // unit)".
        if (bitWidth >= 0 && placed) {
            row = std::make_unique<CZqPropertyGridItemBitField>(IsUnsignedType(type.builtin), placed->bitOffset,
                                                                placed->bitWidth);
            size = placed->size;
            description += FormatText(" : %d (bits %d to %d of the %lld-byte unit)", bitWidth, placed->bitOffset,
                                      placed->bitOffset + bitWidth - 1, (long long)placed->size);
        } else {
            switch (type.kind) {
            case CType::Scalar:
                switch (type.builtin) {
                case BooleanType:
                    // Elements of a bool array read as the numbers they hold.
                    if (placed)
                        row = std::make_unique<CZqPropertyGridItemBool>();
                    else
                        row = std::make_unique<CZqPropertyGridItemByte>(true, 1);
                    break;
                case Float32Type: row = std::make_unique<CZqPropertyGridItemFloat>(); break;
                case Float64Type: row = std::make_unique<CZqPropertyGridItemDouble>(); break;
                default:
                    row = std::make_unique<CZqPropertyGridItemByte>(IsUnsignedType(type.builtin), int(size));
                }
                break;
            case CType::Pointer:
                row = std::make_unique<CZqPropertyGridItemPointer>(int(size));
                break;
            case CType::Array:
                row = MakeArrayRow(type, caption, offset, budget);
                description.clear();  // the array row writes its own
                break;
            // SizeAlign above already resolved this record through RecordOf, so record is not null
            // here.
            case CType::Record: {
                auto record = engine_.RecordOf(type);
                std::unique_ptr<CZqPropertyGridItemStruct> recordRow = MakeStructRow(*record, false);
                recordRow->SetPlace(int32_t(offset), uint32_t(size));
                recordRow->SetCaption(caption);
                AddMembers(*recordRow, *record, offset, budget);
                row = std::move(recordRow);
                break;
            }
            default:
                GridError("Unknown Type := " + type.name);
            }
        }
        // Place, caption and type name are set here for every kind. Build runs last, after all
        // children have been added.
        row->SetPlace(int32_t(offset), uint32_t(size));
        row->SetCaption(caption);
        row->SetTypeName(typeName);
        if (!description.empty())
            row->SetDescription(description);
        row->Build(budget);
        return row;
    }

    // One child per element up to kShownArrayElements, each at offset + i * elementSize; a
    // negative count gives no elements. Character, record and other elements each get their own
    // array row class.
    std::unique_ptr<CZqPropertyGridItemBase> MakeArrayRow(const CType& type, const std::string& caption,
                                                          int64_t offset, RowBudget& budget)
    {
        const CType& element = *type.element;
        const int64_t count = std::max<int64_t>(type.count, 0);
        int64_t elementSize = 0, align = 1;
        std::string error;
        if (!engine_.SizeAlign(element, elementSize, align, error))
            GridError(error);
        std::unique_ptr<CZqPropertyGridItemArray> array;
        const std::string elementName = Spelling(element);
        if (IsCharacterElement(element))
            array = std::make_unique<CZqPropertyGridItemArrayCharacter>(count, int(elementSize), elementName);
        else if (element.kind == CType::Record)
            array = std::make_unique<CZqPropertyGridItemArrayStruct>(count, elementName);
        else
            array = std::make_unique<CZqPropertyGridItemArray>(count, elementName);
        array->SetCaption(caption);
        const int64_t shown = std::min(count, kShownArrayElements);
        int64_t i = 0;
        for (; i < shown; ++i) {
            if (!SpendRow(budget)) {
                truncated_ = true;
                break;
            }
            array->AddChild(MakeRow(element, FormatText("%s[%lld]", caption.c_str(), (long long)i),
                                    offset + i * elementSize, budget, nullptr, -1));
        }
        // The elements not shown share one "more" row, which needs a row of its own from the
        // budget. For count 10 with the loop stopped at i = 4, the caption is "name[4...9]", and
        // its place starts 4 elements in and spans 6 elements.
        if (i < count && SpendRow(budget)) {
            auto more = std::make_unique<CZqPropertyGridItemMore>(
                FormatText("%lld more elements not shown", (long long)(count - i)));
            more->SetCaption(FormatText("%s[%lld...%lld]", caption.c_str(), (long long)i, (long long)(count - 1)));
            more->SetPlace(int32_t(offset + i * elementSize), uint32_t((count - i) * elementSize));
            more->Build(budget);
            array->AddChild(std::move(more));
        }
        return array;
    }

    LayoutEngine engine_;
    bool truncated_ = false;
};

} // namespace

std::string MemberCaption(const Member& member)
{
    if (!member.name.empty())
        return member.name;
    if (member.ctype && member.ctype->kind == CType::Record)
        return member.ctype->isUnion ? "(union)" : "(struct)";
    return "(unnamed)";
}

// The union row class is returned through the structure row type, so callers treat both alike.
std::unique_ptr<CZqPropertyGridItemStruct> MakeStructRow(const Struct& structure, bool topLevel)
{
    if (structure.GetKind() == StructObject::UnionKind)
        return std::make_unique<CZqPropertyGridItemUnion>(topLevel);
    return std::make_unique<CZqPropertyGridItemStruct>(topLevel);
}

// The row covers the whole layout size at offset 0. Member rows are added under the shared budget,
// and Build runs once, at the end.
void BuildTopLevelRow(CZqPropertyGridItemStruct& row, const Struct& structure, const TypeRegistry& registry)
{
    RowBudget budget;
    RowMaker maker(registry);
    const RecordLayout& layout = maker.Engine().Layout(structure);
    row.SetCaption(structure.name);
    row.SetTypeName((structure.GetKind() == StructObject::UnionKind ? "union " : "struct ") + structure.name);
    row.SetPlace(0, uint32_t(layout.size));
    // finish adds the "more" row when the budget ran out, quoting the row count a fresh RowBudget
    // allows, then builds the row. It runs on both the normal and the throwing path.
    auto finish = [&] {
        if (maker.Truncated()) {
            auto more = std::make_unique<CZqPropertyGridItemMore>(
                FormatText("more than %zu rows: the rest are not shown", RowBudget().rowsLeft));
            more->SetCaption("...");
            row.AddChild(std::move(more));
        }
        row.Build(budget);
    };
    try {
        maker.AddMembers(row, structure, 0, budget);
    } catch (...) {
        finish();  // the rows that stay keep their offsets
        throw;
    }
    finish();
}

}  // namespace orbvane
