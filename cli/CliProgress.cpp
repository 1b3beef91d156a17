/*
 * Draws a progress line on standard error and formats byte counts. When standard error is a
 * terminal, a painter thread repaints the line every 250 ms. Set changes the text under the same
 * mutex, and the destructor stops and joins the thread before clearing the line.
 */
#include "cli/CliProgress.h"

#include "cli/CliOutput.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orbvane {

std::string ByteCountText(uint64_t bytes)
{
    char text[32];
    // Example: 1023 gives "1023 bytes", 1536 gives "1.5 KiB", and 3 << 20 gives "3.0 MiB".
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (bytes < (uint64_t(1) << 20))
        std::snprintf(text, sizeof text, "%.1f KiB", double(bytes) / 1024);
    else if (bytes < (uint64_t(1) << 30))
        std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / (1 << 20));
    else
        std::snprintf(text, sizeof text, "%.1f GiB", double(bytes) / (1 << 30));
    return text;
}

ProgressLine::ProgressLine(const std::string& command)
    : command_(command), enabled_(::isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now())
{
    // The thread exists only when enabled_ is set, so the destructor joins it only in that case.
    if (enabled_)
        painter_ = std::thread([this] { Run(); });
}

ProgressLine::~ProgressLine()
{
    if (!enabled_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so Run cannot test stopping_ and then miss the notify before it
        // waits.
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined before clearing, so no repaint can land after the clear.
    painter_.join();
    if (!painted_.empty()) {
        static const char kClear[] = "\r\033[K";
        std::string ignored;
        WriteAll(STDERR_FILENO, kClear, sizeof kClear - 1, ignored);
    }
}

void ProgressLine::Set(const std::string& text)
{
    if (!enabled_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
    if (painted_.empty())
        PaintLocked();  // at once: what is being done shows even if it is soon done
}

void ProgressLine::PaintLocked()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count();
    std::string line = "orbvane-cli " + command_ + ": " + std::to_string(seconds) + "s " + text_;
    winsize size {};
    // Falls back to 80 columns when the ioctl fails or reports a width of 1 or less.
    const size_t columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col : 80;
    if (line.size() > columns - 1) {  // a wrapped line could not be rewritten in place
        size_t cut = columns - 1;
        // Backs off over continuation bytes (10xxxxxx), so the cut never splits a UTF-8 sequence.
        // Example: with 80 columns the line keeps at most 79 bytes.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line.resize(cut);
    }
    if (line == painted_)  // the same line again would only flicker
        return;
    painted_ = line;
    line = "\r" + line + "\033[K";
    std::string ignored;
    WriteAll(STDERR_FILENO, line.data(), line.size(), ignored);
}

void ProgressLine::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (!text_.empty())
            PaintLocked();
        // Wakes every 250 ms to advance the seconds count, or at once when the destructor
        // notifies.
        wake_.wait_for(lock, std::chrono::milliseconds(250));
    }
}

}  // namespace orbvane
