#pragma once
// Bytes read by offset, a window at a time: a document's snapshot, a span in memory. The
// format readers take one of these rather than a pointer to the whole file, so that a summary
// of a file of any size reads only the windows it looks at.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orbvane {

class IByteSource {
public:
    virtual ~IByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to count bytes at offset into out and returns how many; fewer only where
    // the bytes end. Safe to call from any thread the source was handed to.
    virtual size_t ReadAt(uint64_t offset, void* out, size_t count) const = 0;
};

// A span that lives as long as the source (tests, fuzz targets, a buffer already at hand).
class SpanByteSource final : public IByteSource {
public:
    SpanByteSource(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* out, size_t count) const override
    {
        if (offset >= size_)
            return 0;
        const size_t n = count < size_ - offset ? count : size_t(size_ - offset);
        std::memcpy(out, data_ + offset, n);
        return n;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace orbvane
