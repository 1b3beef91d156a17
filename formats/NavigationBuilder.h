#pragma once
// Detects the document's format and builds the tree the navigation pane shows for it.
// The caller holds the document's lock for the whole call.
#include "DetectFormat.h"
#include "NavigationItem.h"

struct NavigationResult {
    FormatKind format = FormatNone;
    NavigationTree tree;
};

NavigationResult BuildNavigationTree(const std::string& documentTitle, const uint8_t* data, size_t size);
