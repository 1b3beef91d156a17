#pragma once
// A YARA scan of bytes that are either in memory in one piece (a mapped file) or read in
// windows (a document whose bytes are scattered over a piece table, or live on the thread that
// edits them). Never a whole copy: windows are read into one reused buffer.
//
// libyara's blocks are scanned one at a time: a string is found only inside one block, and
// the modules (pe, elf, ...) parse only the block at offset 0. So bytes in one piece go as one
// block, exactly as the yara tool scans a file; only longer inputs read in windows are cut,
// into windows that overlap by YaraScanOptions::overlap bytes, so that every match no longer
// than the overlap is still found (once: libyara keeps one match per offset).
#include "analysis/YaraRules.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbvane {

struct YaraStringMatch {
    std::string id;        // "$a"
    uint64_t offset = 0;   // from the start of the input
    uint64_t length = 0;
    std::string data;      // the first bytes of the match (libyara keeps up to 512)
};

struct YaraRuleMatch {
    std::string rule;
    std::string ruleNamespace;
    std::vector<std::string> tags;
    std::vector<YaraStringMatch> strings;  // by string, then offset
};

struct YaraScanInput {
    uint64_t length = 0;
    // The bytes in one piece, valid for the whole scan; or null, and then read fills out with
    // count bytes from start (false: the bytes could not be read).
    const uint8_t* whole = nullptr;
    std::function<bool(uint64_t start, size_t count, uint8_t* out)> read;
};

struct YaraScanOptions {
    // Inputs read in windows up to this length are one block (the yara tool's view of a
    // file); longer ones are scanned window by window.
    size_t window = size_t(16) << 20;
    size_t overlap = size_t(1) << 20;
    int timeoutSeconds = 0;  // 0: none
};

enum class YaraScanStatus { Done, Cancelled, ReadFailed, Failed };

struct YaraScanResult {
    YaraScanStatus status = YaraScanStatus::Done;
    std::string error;               // why, for every status but Done
    std::vector<YaraRuleMatch> matches;
    std::vector<std::string> warnings;  // e.g. a string with too many matches
    bool windowed = false;              // read in overlapping windows, not as one block
};

// Progress: bytes of the input scanned so far and the total, from the scanning thread.
using YaraProgress = std::function<void(uint64_t done, uint64_t total)>;

// Scans on the calling thread; stops soon after cancel is set (a block being scanned is
// finished first; windows keep that short).
YaraScanResult ScanWithYara(const YaraRules& rules, const YaraScanInput& input, const std::atomic<bool>& cancel,
                            const YaraProgress& progress = {}, const YaraScanOptions& options = {});

}  // namespace orbvane
