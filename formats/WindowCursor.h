#pragma once
// A seekable reader over a WindowReader, behaving like a file (as ByteSpanReader does over a
// span): the position may lie past the end, reads there return 0 bytes, and a short read
// fills only what the source holds.
#include "formats/WindowReader.h"

#include <cstring>

namespace orbvane {

class WindowCursor {
public:
    explicit WindowCursor(WindowReader& reader) : reader_(reader) {}

    uint64_t Size() const { return reader_.Size(); }
    uint64_t Position() const { return position_; }
    void Seek(uint64_t offset) { position_ = offset; }
    // A move before the start fails and leaves the position where it was.
    bool Skip(int64_t delta)
    {
        if (delta < 0 && static_cast<uint64_t>(-delta) > position_)
            return false;
        position_ += delta;
        return true;
    }
    size_t Read(void* out, size_t count)
    {
        const size_t n = reader_.Read(position_, out, count);
        position_ += n;
        return n;
    }
    // The zero-terminated text at offset, at most limit (no more than a window) bytes long and
    // cut by the end of the source; valid until the next read. The position does not move.
    size_t TextLength(uint64_t offset, size_t limit, const uint8_t** text)
    {
        size_t available = 0;
        const uint8_t* p = reader_.Bytes(offset, limit, &available);
        static const uint8_t kNothing = 0;
        *text = p ? p : &kNothing;
        if (!p)
            return 0;
        const void* zero = std::memchr(p, 0, available);
        return zero ? size_t(static_cast<const uint8_t*>(zero) - p) : available;
    }

private:
    WindowReader& reader_;
    uint64_t position_ = 0;
};

}  // namespace orbvane
