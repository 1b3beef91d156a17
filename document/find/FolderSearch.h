#pragma once
// Find in folders: every file below a folder is searched for a byte pattern, stopping at
// its first occurrence, and the matching files are listed.
#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbvane {

struct FolderSearchRequest {
    std::string folder;
    QByteArray pattern;         // from ReadFolderPattern
    bool isHex = false;         // hexadecimal patterns always compare exactly
    bool matchCase = false;     // text patterns: off folds ASCII letters
    bool matchWord = false;     // no ASCII letter or digit right before or after
    bool openMatching = false;  // collect up to MaxFilesToOpen paths to open
};

constexpr int MaxFilesToOpen = 50;

struct FolderSearchProgress {
    uint64_t filesSearched = 0;
    uint64_t bytesSearched = 0;
    uint64_t matchCount = 0;
    std::string currentPath;
    // FolderSearchJob only: the files found to match since its last report, in the order found.
    std::vector<std::string> newMatches;
};

struct FolderSearchResult {
    std::string resultsText;  // "Results:\n" + one path and '\n' per matching file, or "Results:\nnothing found"
    std::vector<std::string> filesToOpen;
    uint64_t matchCount = 0;
    bool cancelled = false;   // the walk stopped early; the results cover the files searched
};

using FolderSearchProgressFunction = std::function<void(const FolderSearchProgress&)>;

// Walks the folder depth first, the entries of each folder in byte order of their names,
// descending into a folder where it is met. "." and "..", links to folders, folders already
// on the path being walked, and files that are empty, not regular or unreadable are passed
// over. `progress` (optional) is called after each file searched; `cancel` is polled
// between files and between the chunks of a large file.
FolderSearchResult SearchFolder(const FolderSearchRequest& request, const std::atomic<bool>& cancel,
                                const FolderSearchProgressFunction& progress = {});

}  // namespace orbvane
