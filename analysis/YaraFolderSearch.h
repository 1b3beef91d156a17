#pragma once
// Find in Folders with YARA rules in place of a byte pattern: every file below a folder is
// scanned with compiled rules (the walk orbvane-cli yara uses, analysis/YaraPathScan.h), and
// the matching files are listed as the byte search lists them, each string match a hit with
// its own length and "rule R, string $a", so the results text, the Output pane's links and
// the opening at a match work for both.
#include "analysis/YaraScan.h"
#include "document/find/FolderSearch.h"

#include <atomic>
#include <string>

namespace orbvane {

struct YaraFolderSearchRequest {
    std::string folder;         // or a single file
    bool openMatching = false;  // collect up to MaxFilesToOpen paths to open, at their first hit
    size_t maxHitsPerFile = 1000;
};

// The hits of one file's scan, in the yara tool's order (rule, then string, then offset); a
// rule that holds without a string match is a whole-file hit. At most `maxHits`; moreHits
// tells when some were left out.
FolderMatch YaraFolderMatch(const std::string& path, const YaraScanResult& result, size_t maxHits);

// Walks and scans on the calling thread; `progress` (optional) after each file, `cancel` polled
// between files and during each scan. Files that could not be scanned go to `problems`.
FolderSearchResult SearchFolderWithYara(const YaraRules& rules, const YaraFolderSearchRequest& request,
                                        const std::atomic<bool>& cancel,
                                        const FolderSearchProgressFunction& progress = {});

}  // namespace orbvane
