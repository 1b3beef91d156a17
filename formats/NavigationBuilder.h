#pragma once
// Detects the document's format and builds the tree the navigation pane shows for it.
// The caller holds the document's lock for the whole call.
#include "formats/DetectFormat.h"
#include "formats/NavigationItem.h"

namespace orbvane {

struct NavigationResult {
    FormatKind format = FormatNone;
    NavigationTree tree;
};

NavigationResult BuildNavigationTree(const std::string& documentTitle, const uint8_t* data, size_t size);

}  // namespace orbvane
