/*
 * Turns YARA scan results into the folder search's matches and results text. SearchFolderWithYara
 * walks through ScanPathsWithYara, and for each visited file either records the scan's error as a
 * problem or, when rules matched, converts the result with YaraFolderMatch, appends its text and
 * keeps it. The progress callback sees a pointer to the match just kept, cleared before and after
 * the call. The results text is put together at the end, with problems listed after the matches.
 */
#include "analysis/YaraFolderSearch.h"

#include "analysis/YaraPathScan.h"

#include <algorithm>
#include <utility>

namespace orbvane {

namespace {

// E.g. rule r with tags a and b gives "rule r [a b]"; with no tags just "rule r".
std::string RuleText(const YaraRuleMatch& match)
{
    std::string text = "rule " + match.rule;
    if (!match.tags.empty()) {
        text += " [";
        for (size_t i = 0; i < match.tags.size(); ++i)
            text += (i ? " " : "") + match.tags[i];
        text += "]";
    }
    return text;
}

}  // namespace

FolderMatch YaraFolderMatch(const std::string& path, const YaraScanResult& result, size_t maxHits)
{
    FolderMatch match;
    match.path = path;
    // A maxHits of 0 counts as 1, so a matching file keeps at least one hit.
    maxHits = std::max<size_t>(maxHits, 1);
    for (const YaraRuleMatch& rule : result.matches) {
        const std::string ruleText = RuleText(rule);
        if (rule.strings.empty()) {
            // The limit is checked before each hit is added, so moreHits is set only when one more
            // hit exists: with maxHits 2 and three string matches, two hits are kept and moreHits
            // is true.
            if (match.hits.size() == maxHits) {
                match.moreHits = true;
                return match;
            }
            FolderHit hit;
            hit.wholeFile = true;
            hit.what = ruleText + " (its condition holds; no string matched)";
            match.hits.push_back(std::move(hit));
            continue;
        }
        for (const YaraStringMatch& s : rule.strings) {
            if (match.hits.size() == maxHits) {
                match.moreHits = true;
                return match;
            }
            FolderHit hit;
            hit.offset = s.offset;
            hit.length = s.length;
            hit.what = ruleText + ", string " + s.id;
            match.hits.push_back(std::move(hit));
        }
    }
    return match;
}

FolderSearchResult SearchFolderWithYara(const YaraRules& rules, const YaraFolderSearchRequest& request,
                                        const std::atomic<bool>& cancel, const FolderSearchProgressFunction& progress)
{
    FolderSearchResult result;
    FolderSearchProgress state;
    std::string listed;
    size_t hitsKept = 0;
    std::string root = request.folder;
    // Trailing slashes are dropped but a lone "/" is kept; e.g. "dir//" becomes "dir".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const YaraPathScanTotals totals =
        ScanPathsWithYara(rules, {root}, cancel, [&](const std::string& path, const YaraScanResult& scan) {
            state.fileMatch = nullptr;
            if (scan.status != YaraScanStatus::Done) {
                result.problems.push_back(path + ": " + scan.error);
            } else {
                ++state.filesSearched;
                if (!scan.matches.empty()) {
                    // Past the whole search's limit a file still shows, with its first match.
                    const size_t room = hitsKept >= MaxHitsKept ? 1 : std::min(request.maxHitsPerFile, MaxHitsKept - hitsKept);
                    FolderMatch match = YaraFolderMatch(path, scan, room);
                    ++result.matchCount;
                    listed += FolderMatchText(match, 0, true);
                    // Only the first MaxFilesToOpen matching files are queued, each with its first
                    // hit, which exists because a matching scan always yields at least one hit.
                    if (request.openMatching && result.matchCount <= uint64_t(MaxFilesToOpen)) {
                        result.filesToOpen.push_back(path);
                        result.firstHitsToOpen.push_back(match.hits.front());
                    }
                    hitsKept += match.hits.size();
                    result.matches.push_back(std::move(match));
                    // result.matches may reallocate on a later push, so the pointer holds only for
                    // this progress call and is cleared after it.
                    state.fileMatch = &result.matches.back();
                }
            }
            if (progress) {
                state.matchCount = result.matchCount;
                state.currentPath = path;
                progress(state);
            }
            state.fileMatch = nullptr;
        });
    result.cancelled = totals.cancelled;
    // With no matches the text reads "Results:\nnothing found\n", followed by any problems.
    result.resultsText = "Results:\n" + (listed.empty() ? std::string("nothing found\n") : listed);
    if (!result.problems.empty()) {
        result.resultsText += "Not scanned:\n";
        for (const std::string& problem : result.problems)
            result.resultsText += problem + "\n";
    }
    return result;
}

}  // namespace orbvane
