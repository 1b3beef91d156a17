#pragma once
// Guards raw access to a document's contiguous buffer and edits made for other threads.
// Recursive, so the UI thread may read the buffer while it already holds the lock.
#include <chrono>
#include <mutex>

namespace orbvane {

class DocumentLock {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool try_lock_for(std::chrono::milliseconds timeout) { return mutex_.try_lock_for(timeout); }

private:
    std::recursive_timed_mutex mutex_;
};

}  // namespace orbvane
