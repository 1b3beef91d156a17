#pragma once
// Reads an IByteSource through a few cached windows, so that parsers may look at bytes one
// at a time, or jump back a little, without a read per byte and without holding more than
// kWindows * kWindowSize bytes of the source. A long scan is stopped through its source (see
// WatchedSource.h), which throws ReadStopped out of the parser.
#include "formats/ByteSource.h"

#include <array>
#include <memory>

namespace orbvane {

// Thrown by WindowReader when its stop flag was set: the parser's work is abandoned.
struct ReadStopped {};

class WindowReader {
public:
    static constexpr size_t kWindowSize = size_t(64) << 10;
    static constexpr size_t kWindows = 4;

    explicit WindowReader(const IByteSource& source) : source_(source), size_(source.Size()) {}
    WindowReader(const WindowReader&) = delete;
    WindowReader& operator=(const WindowReader&) = delete;

    uint64_t Size() const { return size_; }

    // The byte at offset; 0 past the end.
    uint8_t At(uint64_t offset)
    {
        const Window& w = windows_[current_];
        if (offset - w.start < w.length && offset >= w.start)
            return w.bytes[offset - w.start];
        return offset < size_ ? Load(offset)->bytes[offset - windows_[current_].start] : 0;
    }

    // Copies up to count bytes at offset into out and returns how many (fewer at the end).
    size_t Read(uint64_t offset, void* out, size_t count);

    // count bytes at offset (count at most kWindowSize) in one piece, valid until the next
    // call; *available says how many of them the source has (fewer at the end).
    const uint8_t* Bytes(uint64_t offset, size_t count, size_t* available);

private:
    struct Window {
        std::unique_ptr<uint8_t[]> bytes;
        uint64_t start = 0;
        size_t length = 0;
        uint64_t used = 0;
    };
    // The window holding offset (< size_), read when none does; it becomes the current one.
    Window* Load(uint64_t offset);
    void Fill(Window& w, uint64_t start);

    const IByteSource& source_;
    uint64_t size_;
    std::array<Window, kWindows> windows_;
    size_t current_ = 0;
    uint64_t clock_ = 0;
    std::unique_ptr<uint8_t[]> straddle_;  // for Bytes across a window's end
};

}  // namespace orbvane
