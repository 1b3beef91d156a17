#pragma once
// One find-in-folders run on a worker thread of its own. Each job owns its request and
// results, so two searches never share state. The listener is called on the worker
// thread; a user interface hands the calls on to its own thread.
#include "document/find/FolderSearch.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace orbvane {

class FolderSearchListener {
public:
    virtual ~FolderSearchListener() = default;
    // Before the walk: time to show "Searching files, please wait ...".
    virtual void SearchStarted() {}
    // Now and then while the walk runs (at once for the first match), and once at its end;
    // newMatches carries the matching files not reported before.
    virtual void SearchProgress(const FolderSearchProgress& progress) {}
    // The results text, then the files to open.
    virtual void SearchFinished(const FolderSearchResult& result) = 0;
};

// A search run by the job: any walk that reports as SearchFolder does (the byte search, or the
// YARA rules of analysis/YaraFolderSearch.h).
using FolderSearchFunction =
    std::function<FolderSearchResult(const std::atomic<bool>& cancel, const FolderSearchProgressFunction& progress)>;

class FolderSearchJob {
public:
    explicit FolderSearchJob(std::chrono::milliseconds progressInterval = std::chrono::milliseconds(100));
    // Cancels a running search and waits for its thread.
    ~FolderSearchJob();
    FolderSearchJob(const FolderSearchJob&) = delete;
    FolderSearchJob& operator=(const FolderSearchJob&) = delete;

    // False while a search of this job still runs. The listener must outlive the search.
    bool Start(FolderSearchRequest request, FolderSearchListener& listener);
    bool Start(FolderSearchFunction search, FolderSearchListener& listener);
    void Cancel() { cancel_ = true; }
    // Waits for the search to end (after it reported SearchFinished).
    void Wait();
    bool Running() const { return running_; }

private:
    void Run(FolderSearchListener& listener);

    FolderSearchFunction search_;
    std::chrono::milliseconds progressInterval_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace orbvane
