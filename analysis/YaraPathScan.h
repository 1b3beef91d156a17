#pragma once
// YARA rules over files and folders: the one walk that orbvane-cli yara and the Find in Folders
// window both use, so that both list the same files in the same order as the yara tool (-r).
#include "analysis/YaraScan.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbvane {

// Each file scanned, in walk order: its path and the scan's result (status Done with its
// matches, or ReadFailed with the reason). A path that could not be listed or looked at is
// reported the same way, as ReadFailed.
using YaraFileVisitor = std::function<void(const std::string& path, const YaraScanResult& result)>;

struct YaraPathScanTotals {
    uint64_t filesScanned = 0;   // read or failed to read
    bool cancelled = false;   // stopped early: the visitor saw only the files before it
};

// Scans each path in order: a folder is walked below, the names of each folder in byte order,
// descending into a folder where it is met; links to folders are not followed (a link back up
// would never end), links to files are; pipes, devices and sockets inside a folder are passed
// over. A path that is not a folder is scanned as a file. Each file is mapped and scanned as
// one block, as the yara tool scans it (ScanFileWithYara): never read into a copy. `cancel` is
// polled between files and during each scan.
YaraPathScanTotals ScanPathsWithYara(const YaraRules& rules, const std::vector<std::string>& paths,
                                     const std::atomic<bool>& cancel, const YaraFileVisitor& visit);

}  // namespace orbvane
