#pragma once
// Gives the bytes of regular files, one file after the other, for a scan, through one
// reused buffer filled with plain reads. Nothing is memory-mapped, so a file that another
// process truncates during the scan simply ends early instead of raising SIGBUS. Anything
// but a regular file with bytes (folders, devices, pipes, empty or unreadable files) is
// skipped; opening never blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbvane {

class FileLoader {
public:
    FileLoader() = default;
    ~FileLoader();
    FileLoader(const FileLoader&) = delete;
    FileLoader& operator=(const FileLoader&) = delete;

    // Starts on a file; false when it is not a readable regular file with bytes.
    bool Open(const std::string& path);
    // Moves the last `keep` bytes of the current window to its front and fills the rest of
    // a window of at most `capacity` bytes from the file. False at the file's end (or on a
    // read error) when nothing new came in.
    bool NextWindow(size_t keep, size_t capacity);
    const uint8_t* data() const { return buffer_.data(); }
    size_t size() const { return size_; }
    // No more bytes will come after this window.
    bool atEnd() const { return atEnd_; }
    uint64_t bytesRead() const { return bytesRead_; }

private:
    void Close();

    int fd_ = -1;
    std::vector<uint8_t> buffer_;
    size_t size_ = 0;
    bool atEnd_ = true;
    uint64_t bytesRead_ = 0;
};

}  // namespace orbvane
