/*
 * Gathers, for each record, the other names it goes by. Registry names that differ from the
 * record's own become aliases. Pointer typedefs become pointerAliases, taken both from the
 * record's own alias list and from typedefs whose type points straight to a record. When only is
 * given, it limits the result to those records, and each list ends sorted without duplicates.
 */
#include "headers/StructureNames.h"

#include <algorithm>

namespace orbvane {

using namespace CodeAnalyzer;

namespace {

void SortUnique(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace

std::unordered_map<const Struct*, StructureNames> NamesOfStructures(const TypeRegistry& registry,
                                                                   const std::unordered_set<const Struct*>* only)
{
    const auto wanted = [only](const Struct* s) { return s && (!only || only->count(s) != 0); };
    std::unordered_map<const Struct*, StructureNames> names;
    std::unordered_set<const Struct*> seen;
    for (const auto& [name, structure] : registry.StructNames()) {
        if (!wanted(structure.get()))
            continue;
        if (name != structure->name)
            names[structure.get()].aliases.push_back(name);
        // The compiler front end keeps a record's pointer typedefs on the record.
        if (seen.insert(structure.get()).second) {
            for (const auto& alias : structure->aliases) {
                if (alias && alias->pointer)
                    names[structure.get()].pointerAliases.push_back(alias->name);
            }
        }
    }
    // The pipeline's: a typedef whose type is a pointer straight to a record.
    for (const auto& [name, type] : registry.TypedefNames()) {
        if (!type || type->kind != CType::Pointer || !type->element || type->element->kind != CType::Record)
            continue;
        std::shared_ptr<Struct> record = type->element->record;
        // A pointee known only by its tag is looked up by that tag.
        if (!record && !type->element->tag.empty())
            record = registry.FindStruct(type->element->tag);
        if (wanted(record.get()))
            names[record.get()].pointerAliases.push_back(name);
    }
    for (auto& entry : names) {
        SortUnique(entry.second.aliases);
        SortUnique(entry.second.pointerAliases);
    }
    return names;
}

}  // namespace orbvane
