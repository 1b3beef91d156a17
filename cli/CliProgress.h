#pragma once
// The progress line orbvane-cli shows on a terminal while a long step runs.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace orbvane {

// One line on standard error, rewritten in place while a long step runs, cleared when the
// step ends. Only when standard error is a terminal; otherwise it does nothing at all.
class ProgressLine {
public:
    explicit ProgressLine(const std::string& command);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool Enabled() const { return enabled_; }
    // Any thread; the line shows it with the time taken so far at the next repaint.
    void Set(const std::string& text);

private:
    void PaintLocked();
    void Run();

    const std::string command_;
    const bool enabled_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string text_;
    std::string painted_;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point start_;
    std::thread painter_;
};

// "12.5 MiB"
std::string ByteCountText(uint64_t bytes);

}  // namespace orbvane
