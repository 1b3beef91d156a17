#pragma once
// A seekable reader over a byte span, behaving like a file: the position may lie past the
// end, reads there return 0 bytes, and a short read fills only what the data holds.
#include <cstdint>
#include <cstring>

namespace orbvane {

class ByteSpanReader {
public:
    ByteSpanReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }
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

    // Copies up to count bytes to out and returns how many were copied.
    size_t Read(void* out, size_t count)
    {
        if (position_ >= size_)
            return 0;
        size_t available = static_cast<size_t>(size_ - position_);
        size_t n = count < available ? count : available;
        std::memcpy(out, data_ + position_, n);
        position_ += n;
        return n;
    }

    // The zero-terminated text at offset, at most limit bytes long and cut by the end of
    // the data; the position does not move.
    size_t TextLength(uint64_t offset, size_t limit, const uint8_t** text) const
    {
        *text = data_;
        if (offset >= size_)
            return 0;
        size_t available = static_cast<size_t>(size_ - offset);
        size_t n = limit < available ? limit : available;
        *text = data_ + offset;
        const void* zero = std::memchr(*text, 0, n);
        return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - *text) : n;
    }

private:
    const uint8_t* data_;
    size_t size_;
    uint64_t position_ = 0;
};

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ReadLe64(const uint8_t* p)
{
    return static_cast<uint64_t>(ReadLe32(p)) | (static_cast<uint64_t>(ReadLe32(p + 4)) << 32);
}

}  // namespace orbvane
