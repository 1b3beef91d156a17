/*
 * SearchFolder builds a FolderWalker whose Run walks the tree recursively. Each regular file is
 * read through one shared FileLoader and scanned window by window with one ByteFinder built from
 * the pattern. Each matching file adds a FolderMatch to the result and its FolderMatchText to the
 * growing results text. The number of hits listed over the whole search is capped through
 * hitsKept_. The walker keeps a stack of folder identities on the current path, and one progress
 * record that it fills anew for each file.
 */
#include "document/find/FolderSearch.h"

#include "document/find/ByteFinder.h"
#include "document/find/FileLoader.h"
#include "document/find/WordBoundary.h"
#include "document/ContentSniffer.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>

namespace orbvane {

namespace {

// Files are read and scanned this much at a time, so a match near the start costs little,
// memory stays small and a cancel is seen quickly.
constexpr size_t ChunkSize = size_t(4) << 20;

// type is the entry's d_type, which may be DT_UNKNOWN on some file systems.
struct DirEntry {
    std::string name;
    unsigned char type;
};

class FolderWalker {
public:
    FolderWalker(const FolderSearchRequest& request, const std::atomic<bool>& cancel,
                 const FolderSearchProgressFunction& progress)
        : request_(request), cancel_(cancel), progress_(progress),
          finder_(request.pattern, !request.isHex && !request.matchCase)
    {
    }

    FolderSearchResult Run()
    {
        std::string root = request_.folder;
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        // An empty pattern skips the walk, and the results read "nothing found".
        if (finder_.length() > 0) WalkFolder(root);
        result_.cancelled = cancel_.load();
        result_.resultsText = "Results:\n" + (matches_.empty() ? std::string("nothing found") : matches_);
        // Moving result_ out leaves the walker's copy emptied, so Run gives its result once.
        return std::move(result_);
    }

private:
    void WalkFolder(const std::string& path)
    {
        // Stays a zero pair when the folder cannot be opened; its entry list is then empty.
        std::pair<dev_t, ino_t> id{};
        const std::vector<DirEntry> entries = ListFolder(path, id);
        // A folder already on the current path is skipped even when reached under another name.
        if (std::find(openFolders_.begin(), openFolders_.end(), id) != openFolders_.end()) return;
        openFolders_.push_back(id);
        // Avoids a double slash below the root.
        const std::string prefix = path == "/" ? path : path + "/";
        for (const DirEntry& entry : entries) {
            // Cancelling stops the walk between entries; the files already searched keep their
            // results.
            if (cancel_.load(std::memory_order_relaxed)) break;
            const std::string child = prefix + entry.name;
            switch (KindOf(child, entry.type)) {
            case Kind::Folder: WalkFolder(child); break;
            case Kind::File: SearchFile(child); break;
            case Kind::Other: break;
            }
        }
        // Only the folders on the current path block a visit, so the same folder can be searched
        // again from another branch.
        openFolders_.pop_back();
    }

    // The entries in byte order of their names, and the folder's identity.
    static std::vector<DirEntry> ListFolder(const std::string& path, std::pair<dev_t, ino_t>& id)
    {
        std::vector<DirEntry> entries;
        DIR* dir = ::opendir(path.c_str());
        if (!dir) return entries;
        struct stat st {};
        ::fstat(::dirfd(dir), &st);
        // A failed fstat leaves st zeroed, so the identity becomes a zero pair.
        id = {st.st_dev, st.st_ino};
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") entries.push_back({name, e->d_type});
        }
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
        return entries;
    }

    enum class Kind { Folder, File, Other };

    // Links are followed to files but not to folders, so the walk cannot run in circles.
    static Kind KindOf(const std::string& path, unsigned char type)
    {
        if (type == DT_DIR) return Kind::Folder;
        if (type == DT_REG) return Kind::File;
        struct stat st {};
        // lstat does not follow links, so a link to a folder with unknown type stays Other.
        if (type == DT_UNKNOWN && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Kind::Folder;
        // stat follows links, so a link to a regular file is searched; a broken link fails stat
        // and is passed over.
        if ((type == DT_LNK || type == DT_UNKNOWN) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return Kind::File;
        return Kind::Other;
    }

    void SearchFile(const std::string& path)
    {
        // Open refuses folders, devices, pipes, empty files and unreadable files, and these are
        // not counted in progress.
        if (!loader_.Open(path)) return;
        FolderMatch match;
        match.path = path;
        if (FindHits(match)) {
            ++result_.matchCount;
            matches_ += FolderMatchText(match, finder_.length(), request_.listHits);
            // Only the first MaxFilesToOpen matching files are kept, with firstHitsToOpen parallel
            // to filesToOpen.
            if (request_.openMatching && result_.matchCount <= uint64_t(MaxFilesToOpen)) {
                result_.filesToOpen.push_back(path);
                // FindHits returns true only with at least one hit, so front() exists.
                result_.firstHitsToOpen.push_back(match.hits.front());
            }
            hitsKept_ += match.hits.size();
            result_.matches.push_back(std::move(match));
        }
        ++progressState_.filesSearched;
        progressState_.bytesSearched += loader_.bytesRead();
        if (progress_) {
            progressState_.matchCount = result_.matchCount;
            progressState_.currentPath = path;
            // Points into result_.matches only for this call; it is reset afterwards because a
            // later push_back may move the vector.
            progressState_.fileMatch = result_.matches.empty() || result_.matches.back().path != path
                                           ? nullptr : &result_.matches.back();
            progress_(progressState_);
            progressState_.fileMatch = nullptr;
        }
    }

    // Scans the file window by window. Each window repeats the last n + 1 bytes of the one
    // before, so a match across the seam is found, with the byte before it for the word rule;
    // a match that ends a window waits for the next one, which finds it again with the byte
    // after it. Lines are counted with a cursor that follows the matches through each window.
    bool FindHits(FolderMatch& match)
    {
        const size_t n = finder_.length();
        // The number of hits to collect is 1 when not listing or when the whole-search cap is used
        // up. Otherwise it is maxHitsPerFile clipped to the hits left, at least 1: with 199990
        // kept and 1000 per file, 10.
        const size_t wanted = !request_.listHits ? 1
                              : hitsKept_ >= MaxHitsKept ? 1
                                                         : std::max<size_t>(1, std::min(request_.maxHitsPerFile,
                                                                                        MaxHitsKept - hitsKept_));
        size_t from = 0;
        size_t keep = 0;
        uint64_t windowStart = 0;   // the file offset of the window's first byte
        uint64_t linesBefore = 0;   // line breaks in the file before the window's new bytes
        bool first = true;
        bool text = false;
        // Capacity leaves room for the n + 1 kept bytes, so each window brings up to ChunkSize new
        // bytes.
        while (loader_.NextWindow(keep, ChunkSize + n + 1)) {
            if (!first && cancel_.load(std::memory_order_relaxed)) return false;
            const uint8_t* data = loader_.data();
            const size_t size = loader_.size();
            const bool last = loader_.atEnd();
            // Only the first 2048 bytes decide whether lines are counted at all.
            if (first) text = SniffViewMode(data, int64_t(std::min<size_t>(size, 2048))) == ViewMode::Text;
            first = false;
            // lines counts the breaks before data[cursor], so it starts at linesBefore with the
            // cursor at the first new byte.
            size_t cursor = keep;
            uint64_t lines = linesBefore;
            // Moves the cursor forward or back to at, adjusting the count, and gives the 1-based
            // line of at; matches come in rising order, so each window costs about one pass.
            auto lineAt = [&](size_t at) {
                for (; cursor < at; ++cursor) lines += data[cursor] == '\n';
                for (; cursor > at; --cursor) lines -= data[cursor - 1] == '\n';
                return lines + 1;
            };
            // Searching again from m + 1 lets overlapping matches count.
            for (size_t m = finder_.Find(data, size, from); m != ByteFinder::NotFound; m = finder_.Find(data, size, m + 1)) {
                // With n 3, a match at the last 3 bytes is skipped here; the next window keeps 4
                // bytes and starts at index 1, where it is found again with its following byte.
                if (m + n == size && !last) break;
                if (request_.matchWord && !IsAlnumBounded(data, size, m, m + n)) continue;
                // A match beyond the wanted count only marks that more exist.
                if (match.hits.size() == wanted) {
                    match.moreHits = request_.listHits;
                    return true;
                }
                FolderHit hit;
                hit.offset = windowStart + m;
                hit.line = text ? lineAt(m) : 0;
                match.hits.push_back(std::move(hit));
                if (!request_.listHits) return true;
            }
            // The last window ends the scan without carrying bytes over.
            if (last) break;
            // Counts the breaks through the window's end so linesBefore covers all of it.
            if (text) lineAt(size);
            linesBefore = lines;
            keep = std::min(size, n + 1);
            windowStart += size - keep;
            // Index 0 of the next window only supplies the byte before a match; matches starting
            // there were already examined.
            from = keep >= n ? keep - n : 0;
        }
        // Reached at the file's end or on a read error with fewer hits than wanted.
        return !match.hits.empty();
    }

    const FolderSearchRequest& request_;
    const std::atomic<bool>& cancel_;
    const FolderSearchProgressFunction& progress_;
    ByteFinder finder_;
    FileLoader loader_;
    FolderSearchResult result_;
    FolderSearchProgress progressState_;
    std::string matches_;
    size_t hitsKept_ = 0;
    std::vector<std::pair<dev_t, ino_t>> openFolders_;
};

}  // namespace

std::string FolderMatchText(const FolderMatch& match, size_t patternLength, bool withHits)
{
    std::string text = match.path + "\n";
    if (!withHits) return text;
    // Room for 16 hexadecimal digits, the 'h' and the terminating null.
    char hex[24];
    for (const FolderHit& hit : match.hits) {
        if (hit.wholeFile) {
            text += "    whole file, " + hit.what + "\n";
            continue;
        }
        const uint64_t length = FolderHitLength(hit, patternLength);
        // Offset 1234 prints as "4D2h".
        std::snprintf(hex, sizeof hex, "%llXh", static_cast<unsigned long long>(hit.offset));
        text += "    offset " + std::to_string(hit.offset) + " (" + hex + "), " + std::to_string(length) +
                (length == 1 ? " byte" : " bytes");
        if (hit.line > 0) text += ", line " + std::to_string(hit.line);
        if (!hit.what.empty()) text += ", " + hit.what;
        text += "\n";
    }
    if (match.moreHits)
        text += "    ... more matches; the first " + std::to_string(match.hits.size()) + " are listed\n";
    return text;
}

FolderSearchResult SearchFolder(const FolderSearchRequest& request, const std::atomic<bool>& cancel,
                                const FolderSearchProgressFunction& progress)
{
    return FolderWalker(request, cancel, progress).Run();
}

}  // namespace orbvane
