#include "FolderSearchJob.h"

#include <utility>

FolderSearchJob::FolderSearchJob(std::chrono::milliseconds progressInterval) : progressInterval_(progressInterval) {}

FolderSearchJob::~FolderSearchJob()
{
    Cancel();
    Wait();
}

bool FolderSearchJob::Start(FolderSearchRequest request, FolderSearchListener& listener)
{
    if (running_) return false;
    Wait();
    request_ = std::move(request);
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
    const FolderSearchResult result = SearchFolder(request_, cancel_, [&](const FolderSearchProgress& progress) {
        last = progress;
        const Clock::time_point now = Clock::now();
        if (now - lastReport >= progressInterval_) {
            lastReport = now;
            listener.SearchProgress(progress);
        }
    });
    listener.SearchProgress(last);
    listener.SearchFinished(result);
    running_ = false;
}
