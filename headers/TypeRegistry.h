#pragma once
// Named types shared by every header run: scalar names, structures and pointer names.
// Header threads use one registry at the same time; every access takes its lock.
#include "headers/TypeModel.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orbvane {

namespace CodeAnalyzer {

class TypeRegistry {
public:
    // The process-wide registry used by the program's header loading.
    static TypeRegistry& Global();

    // The machine whose rules lay the structures out (32-bit Windows unless set).
    LayoutTarget Target() const { return target_; }
    void SetTarget(LayoutTarget target) { target_ = target; }

    // Enters the scalar names known before any header is read.
    void FillBuiltinTypes();

    bool FindBuiltin(const std::string& name, int32_t& type) const;
    void SetBuiltin(const std::string& name, int32_t type);

    std::shared_ptr<Struct> FindStruct(const std::string& name) const;
    bool HasStruct(const std::string& name) const { return FindStruct(name) != nullptr; }
    // Registered structures stay alive with the registry, so no entry outlives its structure.
    void SetStruct(const std::string& name, std::shared_ptr<Struct> structure);

    // Every name a structure is registered under (its tag and its typedef names), with it.
    std::vector<std::pair<std::string, std::shared_ptr<Struct>>> StructNames() const;

    bool IsPointer(const std::string& name) const;
    void AddPointer(const std::string& name);

    // Every typedef name with its full type (arrays, pointers to functions, typedef chains).
    CTypePtr FindTypedef(const std::string& name) const;
    void SetTypedef(const std::string& name, CTypePtr type);
    // Every typedef name with its type (the pipeline's; the compiler front end keeps a
    // record's typedef names on the record, Struct::aliases).
    std::vector<std::pair<std::string, CTypePtr>> TypedefNames() const;
    // Enumeration constants, for array sizes that name them.
    bool FindConstant(const std::string& name, int64_t& value) const;
    void SetConstant(const std::string& name, int64_t value);

private:
    mutable std::mutex mutex_;
    std::atomic<LayoutTarget> target_{LayoutTarget::Win32};
    // Hashed: large headers register tens of thousands of names, and nothing lists them in order.
    std::unordered_map<std::string, int32_t> builtinTypes_;
    std::unordered_map<std::string, std::shared_ptr<Struct>> structTypes_;
    std::unordered_set<std::string> pointerTypes_;
    std::unordered_map<std::string, CTypePtr> typedefs_;
    std::unordered_map<std::string, int64_t> constants_;
};

} // namespace CodeAnalyzer

}  // namespace orbvane
