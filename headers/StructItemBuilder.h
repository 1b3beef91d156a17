#pragma once
// Turns the members of an extracted structure into structure rows.
#include "headers/StructureRows.h"
#include "headers/TypeModel.h"
#include "headers/TypeRegistry.h"

namespace orbvane {

// Adds one row per member object of structure under parent (nested structures recursively).
// A member whose type has no row throws "ZqStructPropertyGrid: Unknown Type := %s"; the rows
// made before it stay.
void BuildItems(CZqPropertyGridItemBase& parent, const CodeAnalyzer::Struct& structure,
                const CodeAnalyzer::TypeRegistry& registry, RowBudget& budget);

// The row of a whole top-level structure, built and laid out at offset 0. On failure the
// exception leaves, and row keeps the rows made so far, laid out.
void BuildTopLevelRow(CZqPropertyGridItemStruct& row, const CodeAnalyzer::Struct& structure,
                      const CodeAnalyzer::TypeRegistry& registry);

std::unique_ptr<CZqPropertyGridItemStruct> MakeStructRow(const CodeAnalyzer::Struct& structure, bool topLevel);

}  // namespace orbvane
