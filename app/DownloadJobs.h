#pragma once
// The transfers that are running, each on a worker thread of its own. A transfer that ends
// (done, failed or cancelled) is handed back to the callback on this object's thread.
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orbvane {

class CFileDownloadJob;
struct DownloadRequest;

class DownloadJobs : public QObject {
    Q_OBJECT
public:
    using Finished = std::function<void(const std::shared_ptr<CFileDownloadJob>& job)>;

    explicit DownloadJobs(Finished onFinished, QObject* parent = nullptr);
    ~DownloadJobs() override;  // cancels what is running and waits for the threads

    void Start(DownloadRequest request);
    void Cancel();
    int Count() const { return int(jobs_.size()); }
    // Bytes received so far by all the running transfers.
    int64_t Received() const;

private:
    void OnFinished(CFileDownloadJob* job);

    Finished onFinished_;
    std::vector<std::shared_ptr<CFileDownloadJob>> jobs_;
};

}  // namespace orbvane
