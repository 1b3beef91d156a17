#include "formats/WindowReader.h"

#include <algorithm>
#include <cstring>

namespace orbvane {

void WindowReader::Fill(Window& w, uint64_t start)
{
    if (!w.bytes)
        w.bytes.reset(new uint8_t[kWindowSize]);
    w.start = start;
    w.length = 0;
    const size_t wanted = size_t(std::min<uint64_t>(kWindowSize, size_ - start));
    w.length = source_.ReadAt(start, w.bytes.get(), wanted);
    if (w.length < wanted) {
        // The source ended early (a file cut under it): what is missing reads as zeros.
        std::memset(w.bytes.get() + w.length, 0, wanted - w.length);
        w.length = wanted;
    }
}

WindowReader::Window* WindowReader::Load(uint64_t offset)
{
    for (size_t i = 0; i < kWindows; ++i) {
        Window& w = windows_[i];
        if (w.length && offset >= w.start && offset - w.start < w.length) {
            w.used = ++clock_;
            current_ = i;
            return &w;
        }
    }
    size_t oldest = 0;
    for (size_t i = 1; i < kWindows; ++i)
        if (windows_[i].used < windows_[oldest].used)
            oldest = i;
    Window& w = windows_[oldest];
    Fill(w, offset - offset % kWindowSize);
    w.used = ++clock_;
    current_ = oldest;
    return &w;
}

size_t WindowReader::Read(uint64_t offset, void* out, size_t count)
{
    auto* to = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < count && offset < size_) {
        Window* w = Load(offset);
        const size_t within = size_t(offset - w->start);
        const size_t n = std::min(count - done, w->length - within);
        std::memcpy(to + done, w->bytes.get() + within, n);
        done += n;
        offset += n;
    }
    return done;
}

const uint8_t* WindowReader::Bytes(uint64_t offset, size_t count, size_t* available)
{
    count = std::min(count, kWindowSize);
    *available = offset < size_ ? size_t(std::min<uint64_t>(count, size_ - offset)) : 0;
    if (*available == 0)
        return nullptr;
    Window* w = Load(offset);
    const size_t within = size_t(offset - w->start);
    if (w->length - within >= *available)
        return w->bytes.get() + within;
    if (!straddle_)
        straddle_.reset(new uint8_t[kWindowSize]);
    Read(offset, straddle_.get(), *available);
    return straddle_.get();
}

}  // namespace orbvane
