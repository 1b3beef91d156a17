#pragma once
// What survives of a header: structures, unions, their members and member types.
// Objects are shared (reference counted) between the extractor, its lists and the registry.
#include "headers/RecordLayout.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orbvane {

namespace CodeAnalyzer {

// Scalar types known by name; 0 means the name is no scalar type.
enum BuiltinType : int32_t {
    NoBuiltinType = 0,
    BooleanType = 1,
    Signed8Type = 2,
    Unsigned8Type = 3,
    CharacterType = 4,
    Signed16Type = 5,
    Unsigned16Type = 6,
    WideCharacterType = 7,
    Signed32Type = 8,
    Unsigned32Type = 9,
    Signed64Type = 10,
    Unsigned64Type = 11,
    Float32Type = 12,
    Float64Type = 13,
};

// Element size of arrays of the type; double counts 4 here (its own rows occupy 8).
int32_t BuiltinTypeSize(int32_t type);
// The type a declaration with "unsigned" gets; 0 when there is none.
int32_t UnsignedCounterpart(int32_t type);

struct MemberType {
    bool pointer = false;
    std::string name;
};

class Struct;

// The machine whose compiler rules lay structures out: 32-bit or 64-bit Windows, or (the
// compiler front end only) the machine the program runs on.
enum class LayoutTarget { Win32 = 0, Win64 = 1, Host = 2 };

// A C type as a declaration spells it: a scalar, a pointer, an array, a structure or union,
// a function (only behind a pointer), void, or a name no header defined.
struct CType {
    enum Kind { Scalar, Pointer, Array, Record, Function, Void, Unknown };
    Kind kind = Unknown;
    int32_t builtin = NoBuiltinType;         // Scalar
    std::shared_ptr<const CType> element;    // Array element, Pointer target
    int64_t count = 0;                       // Array; -1 for "[]"
    std::shared_ptr<Struct> record;          // Record; empty while only the tag is known
    bool isUnion = false;                    // Record
    std::string tag;                         // Record: the tag looked up when record is empty
    std::string name;                        // the spelling shown to the user
};
using CTypePtr = std::shared_ptr<const CType>;

class StructObject {
public:
    enum Kind { MemberKind = 0, StructKind = 1, UnionKind = 2, InternalKind = 3 };
    explicit StructObject(Kind kind) : kind_(kind) {}
    virtual ~StructObject() = default;
    Kind GetKind() const { return kind_; }

private:
    Kind kind_;
};

class Member : public StructObject {
public:
    Member() : StructObject(MemberKind) {}

    std::shared_ptr<MemberType> type;
    bool isArray = false;
    bool isUnsigned = false;
    int32_t count = 0;
    std::string name;
    // The full type of the member; the fields above are its short form.
    CTypePtr ctype;
    int32_t bitWidth = -1;  // -1: no bit-field
    int32_t line = 0;
};

class Struct : public StructObject {
public:
    Struct() : StructObject(StructKind) {}
    ~Struct() override;

    std::vector<std::shared_ptr<MemberType>> aliases;
    std::vector<std::shared_ptr<StructObject>> members;
    std::string name;
    int32_t arrayAlias = 0;
    int32_t arrayAliasCount = 0;
    // The "#pragma pack" value in force where the body was read (0: none), and whether
    // __attribute__((packed)) was given.
    int32_t packAlign = 0;
    bool attributePacked = false;
    int32_t line = 0;
    // Set when the compiler laid the record out: the layout engine takes it as it is.
    std::shared_ptr<const RecordLayout> compilerLayout;
    // The file that defines the record (compiler front end; empty for the pipeline).
    std::string file;

protected:
    explicit Struct(Kind kind) : StructObject(kind) {}
};

class Union : public Struct {
public:
    Union() : Struct(UnionKind) {}
};

// Temporary container used while reading typedefs and enum aliases.
class Internal : public Struct {
public:
    Internal() : Struct(InternalKind) {}
};

// What a header run delivers: its file-level structures and unions, the latest first.
using StructureList = std::deque<std::shared_ptr<Struct>>;

} // namespace CodeAnalyzer

}  // namespace orbvane
