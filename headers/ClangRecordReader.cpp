/*
 * Turns one libclang translation unit into the type model. ReadUnit walks file-level cursors
 * through VisitTopLevel and Declaration. Record definitions go to Record, which creates each
 * Struct or Union once per definition key in records_. ReadFields then visits the fields and
 * converts each field type with Convert, which calls Record again for records nested by value, so
 * the three recurse under the shared depth_ counter. Typedefs and enum constants feed the
 * registry, and AddTopLevel lists named records once each. Problems never throw: they end up as
 * the error text of a record's RecordLayout.
 */
#include "headers/ClangRecordReader.h"

#include <algorithm>

namespace orbvane {

using namespace CodeAnalyzer;

namespace {

// Records inside records deeper than this are left without members rather than followed.
constexpr int kMaxRecordDepth = 200;

std::string Text(CXString s)
{
    // A null C string from libclang becomes an empty string, and the CXString is always disposed,
    // so callers never own libclang strings.
    const char* c = clang_getCString(s);
    std::string text = c ? c : "";
    clang_disposeString(s);
    return text;
}

std::string Spelling(CXCursor cursor)
{
    return Text(clang_getCursorSpelling(cursor));
}

// A record without a tag: newer compilers spell it "struct (unnamed at ...)", older ones "".
bool Unnamed(const std::string& name)
{
    return name.empty() || name.find("(unnamed") != std::string::npos ||
           name.find("(anonymous") != std::string::npos;
}

// The line is 0 when the cursor has no location, and the file is left untouched when there is no
// file or no pointer for it.
void Place(CXCursor cursor, std::string* file, int32_t& line)
{
    CXFile f = nullptr;
    unsigned l = 0, column = 0, offset = 0;
    clang_getFileLocation(clang_getCursorLocation(cursor), &f, &l, &column, &offset);
    line = int32_t(l);
    if (file && f)
        *file = Text(clang_getFileName(f));
}

// Where a definition stands: unique within one unit, also for records without a name.
std::string Key(CXCursor definition)
{
    // The key is the file name, the byte offset and the cursor kind. Unnamed records at different
    // offsets therefore stay apart, and every declaration resolving to one definition shares one
    // key.
    CXFile f = nullptr;
    unsigned line = 0, column = 0, offset = 0;
    clang_getFileLocation(clang_getCursorLocation(definition), &f, &line, &column, &offset);
    return (f ? Text(clang_getFileName(f)) : std::string()) + ":" + std::to_string(offset) + ":" +
           std::to_string(int(clang_getCursorKind(definition)));
}

// Only sizes 1, 2, 4 and 8 map to a model scalar; any other size gives NoBuiltinType, which leads
// the caller to show raw bytes.
int32_t SignedOfSize(long long size)
{
    switch (size) {
    case 1: return Signed8Type;
    case 2: return Signed16Type;
    case 4: return Signed32Type;
    case 8: return Signed64Type;
    default: return NoBuiltinType;
    }
}

int32_t UnsignedOfSize(long long size)
{
    switch (size) {
    case 1: return Unsigned8Type;
    case 2: return Unsigned16Type;
    case 4: return Unsigned32Type;
    case 8: return Unsigned64Type;
    default: return NoBuiltinType;
    }
}

// The scalar of the model that reads a compiler type of this kind and size, or none (then
// the member is shown as its bytes).
int32_t ScalarFor(CXTypeKind kind, long long size)
{
    // The size is the target's, so the same compiler kind can map differently per target. A long
    // double of 8 bytes becomes Float64Type, while a 16-byte one gets NoBuiltinType and is shown
    // as bytes.
    switch (kind) {
    case CXType_Bool: return size == 1 ? BooleanType : NoBuiltinType;
    case CXType_Char_S:
    case CXType_Char_U: return size == 1 ? CharacterType : NoBuiltinType;
    case CXType_SChar: return size == 1 ? Signed8Type : NoBuiltinType;
    case CXType_UChar: return size == 1 ? Unsigned8Type : NoBuiltinType;
    case CXType_WChar:
        // wchar_t is UTF-16 on Windows and a 32-bit int elsewhere.
        return size == 2 ? WideCharacterType : SignedOfSize(size);
    case CXType_Char16: return size == 2 ? WideCharacterType : NoBuiltinType;
    case CXType_Char32: return UnsignedOfSize(size);
    case CXType_Short:
    case CXType_Int:
    case CXType_Long:
    case CXType_LongLong: return SignedOfSize(size);
    case CXType_UShort:
    case CXType_UInt:
    case CXType_ULong:
    case CXType_ULongLong: return UnsignedOfSize(size);
    case CXType_Float: return size == 4 ? Float32Type : NoBuiltinType;
    case CXType_Double:
    case CXType_LongDouble: return size == 8 ? Float64Type : NoBuiltinType;
    default: return NoBuiltinType;
    }
}

bool IsUnsignedScalar(int32_t builtin)
{
    return builtin == Unsigned8Type || builtin == Unsigned16Type || builtin == Unsigned32Type ||
           builtin == Unsigned64Type;
}

// Removes typedefs and elaborations (and atomics, qualifiers stay harmless) down to the type
// that says what the member is; the name the declaration used is kept by the caller.
CXType Desugar(CXType type)
{
    // Each pass peels one layer. An unexposed type whose canonical form is also unexposed is
    // returned as it is, and after 256 layers the canonical type is taken instead of looping on.
    for (int guard = 0; guard < 256; ++guard) {
        switch (type.kind) {
        case CXType_Typedef:
            type = clang_getTypedefDeclUnderlyingType(clang_getTypeDeclaration(type));
            break;
        case CXType_Elaborated: type = clang_Type_getNamedType(type); break;
        case CXType_Attributed: type = clang_Type_getModifiedType(type); break;
        case CXType_Atomic: type = clang_Type_getValueType(type); break;
        case CXType_Unexposed: {
            const CXType canonical = clang_getCanonicalType(type);
            if (canonical.kind == CXType_Unexposed)
                return type;
            type = canonical;
            break;
        }
        default: return type;
        }
    }
    return clang_getCanonicalType(type);
}

std::shared_ptr<CType> Bytes(long long size, const std::string& name)
{
    // The result is always an array of unsigned char with a count of the byte size, clamped at 0
    // so a negative size from libclang gives an empty array.
    auto byte = std::make_shared<CType>();
    byte->kind = CType::Scalar;
    byte->builtin = Unsigned8Type;
    byte->name = "unsigned char";
    auto array = std::make_shared<CType>();
    array->kind = CType::Array;
    array->element = byte;
    array->count = std::max(size, 0LL);
    array->name = name;
    return array;
}

} // namespace

CTypePtr ClangRecordReader::Convert(CXType type)
{
    // The spelling and size are taken from the type as declared, before desugaring, so a member of
    // typedef type keeps the typedef's name while its kind comes from the underlying type.
    const std::string name = Text(clang_getTypeSpelling(type));
    const long long size = clang_Type_getSizeOf(type);
    const CXType bare = Desugar(type);
    auto result = std::make_shared<CType>();
    result->name = name;
    switch (bare.kind) {
    case CXType_Void: result->kind = CType::Void; return result;
    case CXType_Pointer:
    case CXType_BlockPointer:
    case CXType_MemberPointer:
    case CXType_ObjCObjectPointer: {
        // The pointee is not followed: the rows show a pointer's value, never its target, and
        // records that point at each other would make the model a cycle.
        result->kind = CType::Pointer;
        auto target = std::make_shared<CType>();
        target->kind = CType::Void;
        target->name = Text(clang_getTypeSpelling(clang_getPointeeType(bare)));
        result->element = target;
        return result;
    }
    case CXType_ConstantArray:
    case CXType_IncompleteArray:
    case CXType_VariableArray:
    case CXType_DependentSizedArray: {
        result->kind = CType::Array;
        // Only a constant array has a known count; incomplete, variable and dependent arrays get
        // -1.
        result->count = bare.kind == CXType_ConstantArray ? clang_getArraySize(bare) : -1;
        // Past the depth limit the element is not converted, and the whole array is shown as its
        // bytes instead.
        if (depth_ >= kMaxRecordDepth)
            return Bytes(size, name);
        ++depth_;
        result->element = Convert(clang_getArrayElementType(bare));
        --depth_;
        return result;
    }
    case CXType_Record: {
        // A record that is only declared, never defined, gives nullptr here and falls through to
        // the byte or Unknown handling below.
        auto record = Record(clang_getTypeDeclaration(bare));
        if (!record)
            break;
        result->kind = CType::Record;
        result->record = record;
        result->isUnion = record->GetKind() == StructObject::UnionKind;
        result->tag = record->name;
        return result;
    }
    case CXType_Enum: {
        // An enum is read as its underlying integer type with the enum's own size. For example, an
        // enum based on unsigned int with size 4 becomes Unsigned32Type.
        const CXType integer = clang_getCanonicalType(clang_getEnumDeclIntegerType(clang_getTypeDeclaration(bare)));
        const int32_t builtin = ScalarFor(integer.kind, size);
        if (builtin == NoBuiltinType)
            break;
        result->kind = CType::Scalar;
        result->builtin = builtin;
        return result;
    }
    case CXType_FunctionProto:
    case CXType_FunctionNoProto: result->kind = CType::Function; return result;
    default: {
        const int32_t builtin = ScalarFor(bare.kind, size);
        if (builtin == NoBuiltinType)
            break;
        result->kind = CType::Scalar;
        result->builtin = builtin;
        return result;
    }
    }
    // Vectors, complex numbers, 128-bit integers, long double wider than 8 bytes: their bytes.
    if (size > 0)
        return Bytes(size, name);
    // Reached only when the size is 0 or negative, such as an incomplete record type. ReadFields
    // treats Unknown as an error and stops reading the record.
    result->kind = CType::Unknown;
    return result;
}

std::shared_ptr<Struct> ClangRecordReader::Record(CXCursor declaration)
{
    // Any declaration, including a forward one, is resolved to its definition, so every spelling
    // of a record maps to the same key.
    const CXCursor definition = clang_getCursorDefinition(declaration);
    if (clang_Cursor_isNull(definition) || clang_isInvalid(clang_getCursorKind(definition)))
        return nullptr;
    const std::string key = Key(definition);
    const auto found = records_.find(key);
    if (found != records_.end())
        return found->second;
    std::shared_ptr<Struct> record;
    if (clang_getCursorKind(definition) == CXCursor_UnionDecl)
        record = std::make_shared<Union>();
    else
        record = std::make_shared<Struct>();
    const std::string name = Spelling(definition);
    record->name = Unnamed(name) ? std::string() : name;
    Place(definition, &record->file, record->line);
    // The record is stored before its fields are read, so a path that reaches this definition
    // again while reading it gets the same, still partial, object instead of recursing.
    records_.emplace(key, record);
    // A record reached beyond the depth limit keeps its name and place but has no members, and its
    // layout carries the error text.
    if (depth_ >= kMaxRecordDepth) {
        auto layout = std::make_shared<RecordLayout>();
        layout->error = "Structure nested too deeply := " + record->name;
        record->compilerLayout = layout;
        return record;
    }
    ++depth_;
    ReadFields(definition, *record);
    --depth_;
    return record;
}

namespace {

// Carries the reader, record and layout through the CXClientData pointer, because the visitor is a
// captureless lambda passed as a C callback.
struct FieldVisit {
    ClangRecordReader* reader;
    Struct* record;
    RecordLayout* layout;
};

} // namespace

void ClangRecordReader::ReadFields(CXCursor definition, Struct& record)
{
    auto layout = std::make_shared<RecordLayout>();
    const CXType type = clang_getCursorType(definition);
    const long long size = clang_Type_getSizeOf(type);
    const long long align = clang_Type_getAlignOf(type);
    // A negative size or an alignment below 1 means libclang could not lay out the type, for
    // example when it is incomplete or dependent. No fields are read then.
    if (size < 0 || align < 1) {
        layout->error = "the compiler gives no layout for := " + (record.name.empty() ? Spelling(definition) : record.name);
        record.compilerLayout = layout;
        return;
    }
    layout->size = size;
    layout->align = align;
    FieldVisit visit{this, &record, layout.get()};
    clang_Type_visitFields(
        type,
        [](CXCursor field, CXClientData data) -> CXVisitorResult {
            auto& v = *static_cast<FieldVisit*>(data);
            auto member = std::make_shared<Member>();
            member->name = Spelling(field);
            if (Unnamed(member->name))
                member->name.clear();
            Place(field, nullptr, member->line);
            const CXType fieldType = clang_getCursorType(field);
            member->ctype = v.reader->Convert(fieldType);
            // The offset is in bits from the start of the record; a negative value is a libclang
            // error code.
            const long long bits = clang_Cursor_getOffsetOfField(field);
            if (bits < 0 || member->ctype->kind == CType::Unknown) {
                v.layout->error = "Unknown Type := " + member->ctype->name;
                // Breaking stops the visit, so the record keeps only the members read before the
                // bad one, and the layout error says which type stopped it.
                return CXVisit_Break;
            }
            // The short form the pipeline's callers read.
            const CType* element = member->ctype.get();
            if (element->kind == CType::Array && element->element) {
                member->isArray = true;
                // An array of unknown count (-1) or 0 becomes a count of 1, and counts above
                // INT32_MAX are clamped to it.
                member->count = int32_t(std::min<int64_t>(std::max<int64_t>(element->count, 1), INT32_MAX));
                element = element->element.get();
            }
            member->type = std::make_shared<MemberType>();
            member->type->pointer = element->kind == CType::Pointer;
            member->type->name = element->name;
            member->isUnsigned = element->kind == CType::Scalar && IsUnsignedScalar(element->builtin);

            const long long fieldSize = std::max(clang_Type_getSizeOf(fieldType), 0LL);
            MemberLayout placed;
            if (clang_Cursor_isBitField(field)) {
                member->bitWidth = clang_getFieldDeclBitWidth(field);
                const long long unit = std::max(fieldSize, 1LL);
                // The bit-field is placed in the aligned unit of its declared type. For example,
                // with int (unit 4) and bits 37, the offset is 37/32*4 = 4 and the bit offset is
                // 37 - 32 = 5.
                placed.offset = bits / (unit * 8) * unit;
                placed.bitOffset = int32_t(bits - placed.offset * 8);
                if (placed.bitOffset + member->bitWidth > unit * 8) {
                    // A packed bit-field that straddles units of its type: count from its byte.
                    placed.offset = bits / 8;
                    placed.bitOffset = int32_t(bits % 8);
                }
                placed.size = unit;
                // libclang gives a negative width for a field that is not a bit-field, so the
                // layout never stores a negative width.
                placed.bitWidth = std::max(member->bitWidth, 0);
            } else {
                placed.offset = bits / 8;
                placed.size = fieldSize;
            }
            if (placed.offset + placed.size > kMaxStructureSize) {
                v.layout->error = "Structure too large := " + v.record->name;
                return CXVisit_Break;
            }
            v.record->members.push_back(member);
            v.layout->members.push_back(placed);
            return CXVisit_Continue;
        },
        &visit);
    // The record's own size is checked too, since padding or no members at all can make it exceed
    // the limit without any member doing so.
    if (layout->size > kMaxStructureSize && layout->error.empty())
        layout->error = "Structure too large := " + record.name;
    record.compilerLayout = layout;
}

void ClangRecordReader::AddTopLevel(const std::shared_ptr<Struct>& record)
{
    // Unnamed records are not listed; one may be listed later, once a typedef names it. The set
    // keeps a record from being listed twice.
    if (record->name.empty() || !listed_.insert(record.get()).second)
        return;
    topLevel_.push_front(record);
    // The first record registered under a name keeps it, so a later definition with the same tag
    // does not replace it in the registry.
    if (!registry_.HasStruct(record->name))
        registry_.SetStruct(record->name, record);
}

void ClangRecordReader::Typedef(CXCursor cursor)
{
    const std::string name = Spelling(cursor);
    if (name.empty())
        return;
    const CXType underlying = clang_getCanonicalType(clang_getTypedefDeclUnderlyingType(cursor));
    bool pointer = false;
    CXType target = underlying;
    // Only one level of pointer is looked through. A typedef of a pointer to a pointer has a
    // pointer as its target, not a record, so it is only registered as a pointer name.
    if (underlying.kind == CXType_Pointer) {
        pointer = true;
        target = clang_getCanonicalType(clang_getPointeeType(underlying));
    }
    if (target.kind != CXType_Record) {
        // Any pointer typedef is registered as a pointer name, whether it points at a record or
        // not.
        if (pointer)
            registry_.AddPointer(name);
        return;
    }
    auto record = Record(clang_getTypeDeclaration(target));
    if (!record)
        return;
    if (pointer) {
        registry_.AddPointer(name);
    } else if (record->name.empty()) {
        // typedef struct { ... } NAME;
        record->name = name;
        AddTopLevel(record);
        return;
    } else if (!registry_.HasStruct(name)) {
        // The first definition of a name stands, as for tags: a header read later (or the
        // shipped ones, in the same registry) does not take it from the structures using it.
        registry_.SetStruct(name, record);
    }
    // A typedef that repeats the tag, as in typedef struct S S, adds no alias. A different name,
    // as in typedef struct tagA A, adds the alias A once, however many times the typedef appears.
    if (name == record->name)
        return;
    for (const auto& alias : record->aliases) {
        if (alias->name == name)
            return;
    }
    auto alias = std::make_shared<MemberType>();
    // A typedef of a pointer to the record becomes an alias marked as a pointer, and the record
    // itself is not renamed.
    alias->pointer = pointer;
    alias->name = name;
    record->aliases.push_back(alias);
}

void ClangRecordReader::Declaration(CXCursor cursor)
{
    switch (clang_getCursorKind(cursor)) {
    case CXCursor_StructDecl:
    case CXCursor_UnionDecl:
        if (clang_isCursorDefinition(cursor)) {
            if (auto record = Record(cursor))
                AddTopLevel(record);
            // A record defined inside another is declared at file level in C.
            if (depth_ < kMaxRecordDepth) {
                ++depth_;
                clang_visitChildren(cursor, VisitTopLevel, this);
                --depth_;
            }
        }
        break;
    case CXCursor_TypedefDecl: Typedef(cursor); break;
    case CXCursor_EnumDecl:
        clang_visitChildren(
            cursor,
            [](CXCursor c, CXCursor, CXClientData data) {
                // Every enumerator becomes a registry constant with its value, whether or not the
                // enum has a name.
                if (clang_getCursorKind(c) == CXCursor_EnumConstantDecl)
                    static_cast<TypeRegistry*>(data)->SetConstant(Spelling(c), clang_getEnumConstantDeclValue(c));
                return CXChildVisit_Continue;
            },
            &registry_);
        break;
    case CXCursor_LinkageSpec:
    // Declarations inside a linkage block such as extern "C", or under an unexposed declaration,
    // are read as if they stood at file level.
    case CXCursor_UnexposedDecl: clang_visitChildren(cursor, VisitTopLevel, this); break;
    default: break;
    }
}

CXChildVisitResult ClangRecordReader::VisitTopLevel(CXCursor cursor, CXCursor, CXClientData data)
{
    static_cast<ClangRecordReader*>(data)->Declaration(cursor);
    return CXChildVisit_Continue;
}

void ClangRecordReader::ReadUnit(CXTranslationUnit unit)
{
    clang_visitChildren(clang_getTranslationUnitCursor(unit), VisitTopLevel, this);
}

}  // namespace orbvane
