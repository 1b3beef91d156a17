#include "document/find/FolderSearchJob.h"

#include <utility>

namespace orbvane {

FolderSearchJob::FolderSearchJob(std::chrono::milliseconds progressInterval) : progressInterval_(progressInterval) {}

FolderSearchJob::~FolderSearchJob()
{
    Cancel();
    Wait();
}

bool FolderSearchJob::Start(FolderSearchRequest request, FolderSearchListener& listener)
{
    return Start(
        [request = std::move(request)](const std::atomic<bool>& cancel, const FolderSearchProgressFunction& progress) {
            return SearchFolder(request, cancel, progress);
        },
        listener);
}

bool FolderSearchJob::Start(FolderSearchFunction search, FolderSearchListener& listener)
{
    if (running_) return false;
    Wait();
    search_ = std::move(search);
    cancel_ = false;
    running_ = true;
    thread_ = std::thread([this, &listener] { Run(listener); });
    return true;
}

void FolderSearchJob::Wait()
{
    if (thread_.joinable()) thread_.join();
}

void FolderSearchJob::Run(FolderSearchListener& listener)
{
    listener.SearchStarted();
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastReport = Clock::now();
    FolderSearchProgress last;
    std::vector<FolderMatch> pending;
    bool anyReported = false;
    const FolderSearchResult result = search_(cancel_, [&](const FolderSearchProgress& progress) {
        if (progress.fileMatch) pending.push_back(*progress.fileMatch);
        last = progress;
        last.fileMatch = nullptr;
        const Clock::time_point now = Clock::now();
        // The first match goes out at once: it is what the user waits for.
        if (now - lastReport >= progressInterval_ || (!anyReported && !pending.empty())) {
            lastReport = now;
            anyReported = anyReported || !pending.empty();
            FolderSearchProgress report = last;
            report.newMatches.swap(pending);
            listener.SearchProgress(report);
        }
    });
    last.newMatches.swap(pending);
    listener.SearchProgress(last);
    listener.SearchFinished(result);
    running_ = false;
}

}  // namespace orbvane
