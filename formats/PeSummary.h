#pragma once
// The PE summary: entry point, section table and import table, each item holding the file
// range it stands for. A map for the analyst, not a loader: it validates little.
#include "formats/NavigationItem.h"
#include "formats/WindowReader.h"

namespace orbvane {

// Listing stops (with a message item) after this many sections, libraries and functions,
// or after one per four bytes of the file when that is fewer, or once the imported names
// read add up to more than the file, so that import tables pointing back into themselves
// end quickly and the work follows the bytes the file has, not the counts it claims.
constexpr size_t kPeItemLimit = 100000;
// Longest imported name read; longer names are cut here.
constexpr size_t kPeNameLimit = 512;

void BuildPeSummary(NavigationTree& tree, const std::string& documentTitle, WindowReader& reader);

// Over a span in memory (tests, fuzz targets).
void BuildPeSummary(NavigationTree& tree, const std::string& documentTitle, const uint8_t* data, size_t size);

}  // namespace orbvane
