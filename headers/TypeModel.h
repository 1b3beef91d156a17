#pragma once
// What survives of a header: structures, unions, their members and member types.
// Objects are shared (reference counted) between the extractor, its lists and the registry.
#include <cstdint>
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

} // namespace CodeAnalyzer

}  // namespace orbvane
