#pragma once
// A YARA scan of a file on disk and of a document's byte store: the two inputs every caller
// (orbvane-cli, scripts, find in folders, the program) has.
#include "analysis/YaraScan.h"
#include "document/ByteStore.h"

#include <string>

namespace orbvane {

// Scans a regular file mapped read-only, as one block (as the yara tool does). A file that
// cannot be opened, or that another program cut short during the scan, ends with
// ReadFailed and the reason.
YaraScanResult ScanFileWithYara(const YaraRules& rules, const std::string& path, const std::atomic<bool>& cancel,
                                const YaraProgress& progress = {}, const YaraScanOptions& options = {});

// Reads windows of a store under its lock, on a thread where the store may be read (a
// document's own thread, or a script's holding the document).
YaraScanInput StoreScanInput(IByteStore& store);

}  // namespace orbvane
