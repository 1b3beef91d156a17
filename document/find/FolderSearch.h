#pragma once
// Find in folders: every file below a folder is searched for a byte pattern and the matching
// files are listed, each with the offsets (and, in text files, the lines) of its matches, or
// only the files, stopping at each one's first occurrence.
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
    // List the matches of each file (up to maxHitsPerFile, in order; overlapping matches
    // count) instead of stopping at the first.
    bool listHits = false;
    size_t maxHitsPerFile = 1000;
};

constexpr int MaxFilesToOpen = 50;
// Matches kept over a whole search; past it files are still listed, with their first match.
constexpr size_t MaxHitsKept = 200000;

struct FolderHit {
    uint64_t offset = 0;
    uint64_t line = 0;   // counted from 1 in files that read as text; 0 in binary files
    // Searches whose matches differ in length or in what matched (YARA rules): the match's own
    // length, and what it is ("rule R, string $a"). Zero and empty for a byte pattern, whose
    // length is the pattern's.
    uint64_t length = 0;
    std::string what;
    // A match of the file as a whole, with no place in it (a YARA rule that holds by its
    // condition alone): listed by what, opened at the start with nothing selected.
    bool wholeFile = false;
};

struct FolderMatch {
    std::string path;
    std::vector<FolderHit> hits;   // at least the first
    bool moreHits = false;         // the file holds more matches than are listed
};

// A matching file as the results text lists it: its path, then (with hits) one indented line
// per match, "    offset 1234 (4D2h), 2 bytes, line 7" (then ", " and the hit's what, if any;
// "    whole file, " and its what for a whole-file hit), and a last line when more were left out.
std::string FolderMatchText(const FolderMatch& match, size_t patternLength, bool withHits);

struct FolderSearchProgress {
    uint64_t filesSearched = 0;
    uint64_t bytesSearched = 0;
    uint64_t matchCount = 0;
    std::string currentPath;
    // The file just searched when it matched, during the call; null otherwise.
    const FolderMatch* fileMatch = nullptr;
    // FolderSearchJob only: the files found to match since its last report, in the order found.
    std::vector<FolderMatch> newMatches;
};

struct FolderSearchResult {
    // "Results:\n" + FolderMatchText of each matching file, or "Results:\nnothing found"
    std::string resultsText;
    std::vector<FolderMatch> matches;
    std::vector<std::string> filesToOpen;
    // The first match of each file to open, in the same order (for opening at the match).
    std::vector<FolderHit> firstHitsToOpen;
    uint64_t matchCount = 0;
    bool cancelled = false;   // the walk stopped early; the results cover the files searched
    // Files that could not be searched, "path: reason" (YARA scans list them; the byte search
    // passes over unreadable files), at the end of resultsText too.
    std::vector<std::string> problems;
};

// The length a hit selects when opened: its own, else the pattern's.
inline uint64_t FolderHitLength(const FolderHit& hit, size_t patternLength)
{
    return hit.wholeFile ? 0 : hit.length > 0 ? hit.length : patternLength;
}

using FolderSearchProgressFunction = std::function<void(const FolderSearchProgress&)>;

// Walks the folder depth first, the entries of each folder in byte order of their names,
// descending into a folder where it is met. "." and "..", links to folders, folders already
// on the path being walked, and files that are empty, not regular or unreadable are passed
// over. `progress` (optional) is called after each file searched; `cancel` is polled
// between files and between the chunks of a large file.
FolderSearchResult SearchFolder(const FolderSearchRequest& request, const std::atomic<bool>& cancel,
                                const FolderSearchProgressFunction& progress = {});

}  // namespace orbvane
