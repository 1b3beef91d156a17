#pragma once
// Named types shared by every header run: scalar names, structures and pointer names.
// Header threads use one registry at the same time; every access takes its lock.
#include "headers/TypeModel.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orbvane {

namespace CodeAnalyzer {

class TypeRegistry {
public:
    // The process-wide registry used by the program's header loading.
    static TypeRegistry& Global();

    // Enters the 13 scalar names known before any header is read.
    void FillBuiltinTypes();

    bool FindBuiltin(const std::string& name, int32_t& type) const;
    void SetBuiltin(const std::string& name, int32_t type);

    std::shared_ptr<Struct> FindStruct(const std::string& name) const;
    bool HasStruct(const std::string& name) const { return FindStruct(name) != nullptr; }
    // Registered structures stay alive with the registry, so no entry outlives its structure.
    void SetStruct(const std::string& name, std::shared_ptr<Struct> structure);

    bool IsPointer(const std::string& name) const;
    void AddPointer(const std::string& name);

private:
    mutable std::mutex mutex_;
    // Hashed: large headers register tens of thousands of names, and nothing lists them in order.
    std::unordered_map<std::string, int32_t> builtinTypes_;
    std::unordered_map<std::string, std::shared_ptr<Struct>> structTypes_;
    std::unordered_set<std::string> pointerTypes_;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
