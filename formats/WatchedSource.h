#pragma once
// A source that a long read can be stopped through: every read first checks the stop flag
// (and throws ReadStopped out of the parser when it is set) and tells how far it has got.
#include "formats/ByteSource.h"
#include "formats/WindowReader.h"

#include <atomic>
#include <functional>

namespace orbvane {

class WatchedSource final : public IByteSource {
public:
    // stop may be null; progress is told (offset read, size) from the reading thread.
    WatchedSource(const IByteSource& source, const std::atomic<bool>* stop,
                  std::function<void(uint64_t, uint64_t)> progress = {})
        : source_(source), stop_(stop), progress_(std::move(progress)) {}
    uint64_t Size() const override { return source_.Size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t count) const override
    {
        if (stop_ && stop_->load(std::memory_order_relaxed))
            throw ReadStopped{};
        if (progress_)
            progress_(offset, source_.Size());
        return source_.ReadAt(offset, out, count);
    }

private:
    const IByteSource& source_;
    const std::atomic<bool>* stop_;
    std::function<void(uint64_t, uint64_t)> progress_;
};

}  // namespace orbvane
