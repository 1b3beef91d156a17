#pragma once
// The OLE2 summary: the storages and streams of a compound file, each stream selecting
// the place in the document where its first bytes stand.
#include "formats/ByteSource.h"
#include "formats/NavigationItem.h"

namespace orbvane {

// Storages nested deeper than this are listed but not opened.
constexpr size_t kOle2StorageDepthLimit = 256;

void BuildOle2Summary(NavigationTree& tree, const std::string& documentTitle, const IByteSource& source);

// Over a span in memory (tests, fuzz targets).
void BuildOle2Summary(NavigationTree& tree, const std::string& documentTitle, const uint8_t* data, size_t size);

}  // namespace orbvane
