#pragma once
// The HTML summary: the elements through which a page pulls in or runs code.
#include "formats/NavigationItem.h"
#include "formats/WindowReader.h"

namespace orbvane {

void BuildHtmlSummary(NavigationTree& tree, const std::string& documentTitle, WindowReader& reader);

// Over a span in memory (tests, fuzz targets).
void BuildHtmlSummary(NavigationTree& tree, const std::string& documentTitle, const uint8_t* data, size_t size);

}  // namespace orbvane
