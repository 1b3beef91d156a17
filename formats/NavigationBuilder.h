#pragma once
// Detects the document's format and builds the tree the navigation pane shows for it. The
// summaries read their source in windows: a file of any size costs what they look at.
#include "formats/ByteSource.h"
#include "formats/DetectFormat.h"
#include "formats/NavigationItem.h"

#include <atomic>
#include <functional>

namespace orbvane {

struct NavigationResult {
    FormatKind format = FormatNone;
    NavigationTree tree;
    bool stopped = false;  // the stop flag was set: the tree is empty
};

// stop (may be null) ends the build at the next window read; progress is told (offset, size)
// from the building thread as windows are read.
NavigationResult BuildNavigationTree(const std::string& documentTitle, const IByteSource& source,
                                     const std::atomic<bool>* stop = nullptr,
                                     std::function<void(uint64_t, uint64_t)> progress = {});
NavigationResult BuildNavigationTree(const std::string& documentTitle, const uint8_t* data, size_t size);

}  // namespace orbvane
