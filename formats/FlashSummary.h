#pragma once
// The Flash summary: the signature only (compressed files are not opened).
#include "NavigationItem.h"

void BuildFlashSummary(NavigationTree& tree, const std::string& documentTitle);
