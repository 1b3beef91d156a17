#pragma once
// The Flash summary: the signature only (compressed files are not opened).
#include "formats/NavigationItem.h"

namespace orbvane {

void BuildFlashSummary(NavigationTree& tree, const std::string& documentTitle);

}  // namespace orbvane
