/*
 * Implements the shared registry: one instance per process, created on first use, with every map
 * guarded by a single mutex. Each call holds the lock for its one access only, so a find followed
 * by a set is not atomic as a pair. Lookups hand back copies, and the listing methods return
 * snapshots usable after the lock is released.
 */
#include "headers/TypeRegistry.h"

namespace orbvane {

namespace CodeAnalyzer {

TypeRegistry& TypeRegistry::Global()
{
    // A function-local static is initialised once even when first calls race, so all threads share
    // one registry.
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::FillBuiltinTypes()
{
    // Several spellings map to one scalar, and long is 32-bit here; no unsigned spellings are
    // entered.
    static const std::pair<const char*, int32_t> names[] = {
        {"bool", BooleanType},      {"byte", Signed8Type},     {"__int8", Signed8Type},
        {"char", CharacterType},    {"short", Signed16Type},   {"__int16", Signed16Type},
        {"wchar_t", WideCharacterType}, {"int", Signed32Type}, {"__int", Signed32Type},
        {"long", Signed32Type},     {"__int64", Signed64Type}, {"float", Float32Type},
        {"double", Float64Type},    {"_Bool", BooleanType},    {"__int32", Signed32Type},
    };
    // SetBuiltin takes the lock per entry, so this must not run while the mutex is held; a second
    // call rewrites the same values.
    for (const auto& entry : names)
        SetBuiltin(entry.first, entry.second);
}

bool TypeRegistry::FindBuiltin(const std::string& name, int32_t& type) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = builtinTypes_.find(name);
    if (it == builtinTypes_.end())
        return false;
    // type is left unchanged when the name is missing.
    type = it->second;
    return true;
}

void TypeRegistry::SetBuiltin(const std::string& name, int32_t type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    builtinTypes_[name] = type;
}

std::shared_ptr<Struct> TypeRegistry::FindStruct(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = structTypes_.find(name);
    // The copied pointer keeps the structure alive for the caller even if SetStruct later replaces
    // the entry.
    return it == structTypes_.end() ? nullptr : it->second;
}

void TypeRegistry::SetStruct(const std::string& name, std::shared_ptr<Struct> structure)
{
    std::lock_guard<std::mutex> lock(mutex_);
    structTypes_[name] = std::move(structure);
}

std::vector<std::pair<std::string, std::shared_ptr<Struct>>> TypeRegistry::StructNames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy of every entry, in no fixed order.
    return {structTypes_.begin(), structTypes_.end()};
}

bool TypeRegistry::IsPointer(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pointerTypes_.count(name) != 0;
}

void TypeRegistry::AddPointer(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pointerTypes_.insert(name);
}

CTypePtr TypeRegistry::FindTypedef(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = typedefs_.find(name);
    return it == typedefs_.end() ? nullptr : it->second;
}

void TypeRegistry::SetTypedef(const std::string& name, CTypePtr type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    typedefs_[name] = std::move(type);
}

std::vector<std::pair<std::string, CTypePtr>> TypeRegistry::TypedefNames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return {typedefs_.begin(), typedefs_.end()};
}

bool TypeRegistry::FindConstant(const std::string& name, int64_t& value) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = constants_.find(name);
    if (it == constants_.end())
        return false;
    value = it->second;
    return true;
}

void TypeRegistry::SetConstant(const std::string& name, int64_t value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    constants_[name] = value;
}

} // namespace CodeAnalyzer

}  // namespace orbvane
