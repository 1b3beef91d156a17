#pragma once
// Turns an extracted structure into structure rows laid out for the registry's target.
#include "headers/StructLayout.h"
#include "headers/StructureRows.h"
#include "headers/TypeModel.h"
#include "headers/TypeRegistry.h"

namespace orbvane {

// The row of a whole top-level structure at offset 0, with a row per member (nested
// structures, arrays and their first elements below). When a member has no layout (an
// unknown type) the exception "ZqStructPropertyGrid: Unknown Type := %s" leaves, and row
// keeps the rows of the members before it.
void BuildTopLevelRow(CZqPropertyGridItemStruct& row, const CodeAnalyzer::Struct& structure,
                      const CodeAnalyzer::TypeRegistry& registry);

std::unique_ptr<CZqPropertyGridItemStruct> MakeStructRow(const CodeAnalyzer::Struct& structure, bool topLevel);

// The caption a member's row gets: its name, or for a structure or union without a name
// the kind in parentheses.
std::string MemberCaption(const CodeAnalyzer::Member& member);

}  // namespace orbvane
