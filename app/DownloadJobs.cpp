#include "app/DownloadJobs.h"

#include "net/FileDownload.h"

#include <algorithm>

namespace orbvane {

DownloadJobs::DownloadJobs(Finished onFinished, QObject* parent) : QObject(parent), onFinished_(std::move(onFinished))
{
}

DownloadJobs::~DownloadJobs()
{
    // While this object is whole: a worker's last act posts to it.
    jobs_.clear();
}

void DownloadJobs::Start(DownloadRequest request)
{
    // The worker's last act hands the job back to this thread; a job whose owner is gone
    // was cancelled and joined by then.
    auto holder = std::make_shared<CFileDownloadJob*>(nullptr);
    auto started = std::make_shared<CFileDownloadJob>(std::move(request), [this, holder] {
        CFileDownloadJob* done = *holder;
        QMetaObject::invokeMethod(this, [this, done] { OnFinished(done); }, Qt::QueuedConnection);
    });
    *holder = started.get();
    jobs_.push_back(started);
    started->Start();
}

void DownloadJobs::Cancel()
{
    for (const auto& job : jobs_)
        job->Cancel();
}

int64_t DownloadJobs::Received() const
{
    int64_t received = 0;
    for (const auto& job : jobs_)
        received += job->Received();
    return received;
}

void DownloadJobs::OnFinished(CFileDownloadJob* job)
{
    const auto it = std::find_if(jobs_.begin(), jobs_.end(),
                                 [job](const std::shared_ptr<CFileDownloadJob>& j) { return j.get() == job; });
    if (it == jobs_.end())
        return;
    const std::shared_ptr<CFileDownloadJob> finished = *it;
    jobs_.erase(it);
    onFinished_(finished);
}

}  // namespace orbvane
