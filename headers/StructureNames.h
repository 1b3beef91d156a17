#pragma once
// The other names a structure goes by: its typedef names (IMAGE_NT_HEADERS64 for
// _IMAGE_NT_HEADERS64), which name the structure itself, and its pointer typedefs
// (PIMAGE_NT_HEADERS64), which name a pointer to it and are never the structure. Both front
// ends; for orbvane-cli headers --json and the Structures pane's filter.
#include "headers/TypeRegistry.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orbvane {

struct StructureNames {
    std::vector<std::string> aliases;         // sorted
    std::vector<std::string> pointerAliases;  // sorted; pointers to pointers are not listed
};

// Every registered structure's, or (with only) just those structures': a header thread names
// the structures it delivers while other runs still fill theirs, which it must not look into.
std::unordered_map<const CodeAnalyzer::Struct*, StructureNames> NamesOfStructures(
    const CodeAnalyzer::TypeRegistry& registry, const std::unordered_set<const CodeAnalyzer::Struct*>* only = nullptr);

}  // namespace orbvane
