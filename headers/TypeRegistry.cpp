#include "headers/TypeRegistry.h"

namespace orbvane {

namespace CodeAnalyzer {

TypeRegistry& TypeRegistry::Global()
{
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::FillBuiltinTypes()
{
    static const std::pair<const char*, int32_t> names[] = {
        {"bool", BooleanType},      {"byte", Signed8Type},     {"__int8", Signed8Type},
        {"char", CharacterType},    {"short", Signed16Type},   {"__int16", Signed16Type},
        {"wchar_t", WideCharacterType}, {"int", Signed32Type}, {"__int", Signed32Type},
        {"long", Signed32Type},     {"__int64", Signed64Type}, {"float", Float32Type},
        {"double", Float64Type},
    };
    for (const auto& entry : names)
        SetBuiltin(entry.first, entry.second);
}

bool TypeRegistry::FindBuiltin(const std::string& name, int32_t& type) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = builtinTypes_.find(name);
    if (it == builtinTypes_.end())
        return false;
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
    return it == structTypes_.end() ? nullptr : it->second;
}

void TypeRegistry::SetStruct(const std::string& name, std::shared_ptr<Struct> structure)
{
    std::lock_guard<std::mutex> lock(mutex_);
    structTypes_[name] = std::move(structure);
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

} // namespace CodeAnalyzer

}  // namespace orbvane
