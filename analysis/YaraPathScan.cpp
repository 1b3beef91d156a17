/*
 * Walks the given paths depth first and scans each regular file found with ScanFileWithYara,
 * handing every result to the visitor. PathWalk holds the rules, cancel flag and visitor by
 * reference for one ScanPathsWithYara call and accumulates totals as it goes. Once cancelled, it
 * stops before the next path or folder entry. A path that cannot be looked at or listed reaches
 * the visitor as a ReadFailed result without being counted.
 */
#include "analysis/YaraPathScan.h"

#include "analysis/YaraFileScan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace orbvane {

namespace {

class PathWalk {
public:
    PathWalk(const YaraRules& rules, const std::atomic<bool>& cancel, const YaraFileVisitor& visit)
        : rules_(rules), cancel_(cancel), visit_(visit)
    {
    }

    // A path the caller gives is looked at with stat, so a link given directly is followed, even
    // to a folder, unlike links met inside a folder.
    void Operand(const std::string& path)
    {
        if (Stopped())
            return;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            Failed(path, std::strerror(errno));
            return;
        }
        if (S_ISDIR(info.st_mode))
            Walk(path);
        else
            Scan(path);
    }

    YaraPathScanTotals totals;

private:
    // Once set, cancelled stays true, so a cancel seen during a scan also stops the walk.
    bool Stopped()
    {
        if (cancel_.load(std::memory_order_relaxed))
            totals.cancelled = true;
        return totals.cancelled;
    }

    void Failed(const std::string& path, const std::string& reason)
    {
        YaraScanResult failed;
        failed.status = YaraScanStatus::ReadFailed;
        failed.error = reason;
        visit_(path, failed);
    }

    void Walk(const std::string& folder)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            Failed(folder, std::strerror(errno));
            return;
        }
        std::vector<std::string> names;
        // All names are read and the folder closed before descending, so at most one folder is
        // held open however deep the walk goes.
        while (const dirent* entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
        // std::string ordering compares bytes as unsigned, e.g. "B" comes before "a".
        std::sort(names.begin(), names.end());
        // Avoids a double slash when the folder already ends in one, as "/" does.
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        for (const std::string& name : names) {
            if (Stopped())
                return;
            const std::string path = prefix + name;
            struct stat info {};
            // lstat reports a link as a link, so a link to a folder is never descended.
            if (::lstat(path.c_str(), &info) != 0) {
                Failed(path, std::strerror(errno));
                continue;
            }
            if (S_ISDIR(info.st_mode)) {
                Walk(path);
                continue;
            }
            if (S_ISLNK(info.st_mode)) {
                // A link is scanned only when its target is a regular file; broken links and links
                // to anything else are passed over without a report.
                if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                    continue;
            } else if (!S_ISREG(info.st_mode)) {
                continue;
            }
            Scan(path);
        }
    }

    void Scan(const std::string& path)
    {
        YaraScanResult result = ScanFileWithYara(rules_, path, cancel_);
        if (result.status == YaraScanStatus::Cancelled) {
            totals.cancelled = true;
            return;  // a file scanned in part is not reported: its list could be short
        }
        // Files that failed to open or map are counted as well, since their ReadFailed results
        // reach the visitor.
        ++totals.filesScanned;
        visit_(path, result);
    }

    const YaraRules& rules_;
    const std::atomic<bool>& cancel_;
    const YaraFileVisitor& visit_;
};

}  // namespace

YaraPathScanTotals ScanPathsWithYara(const YaraRules& rules, const std::vector<std::string>& paths,
                                     const std::atomic<bool>& cancel, const YaraFileVisitor& visit)
{
    PathWalk walk(rules, cancel, visit);
    for (const std::string& path : paths)
        walk.Operand(path);
    return walk.totals;
}

}  // namespace orbvane
