// Inflate of a zlib or gzip stream (header recognised automatically) through a fixed output
// window, so the size of the result need not be known in advance.
#include "decode/DecodeFamilies.h"
#include "decode/ResultMemory.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace orbvane {

namespace {

// Window bits 15 plus 32: detect a zlib or gzip header; raw deflate is refused.
constexpr int kWindowBitsAutoHeader = 47;
constexpr size_t kOutputWindow = 4096;
// A result can never be larger than a document.
constexpr size_t kMaxResult = INT32_MAX;
// Deflated text commonly shrinks to a quarter or less. The first guess stays modest; beyond
// it the result grows by doubling.
constexpr size_t kExpectedRatio = 4;
constexpr size_t kFirstReserveLimit = size_t(256) << 20;

class CZLibException : public std::runtime_error {
public:
    explicit CZLibException(int code) : std::runtime_error(TextFor(code)) {}

private:
    static const char* TextFor(int code)
    {
        switch (code) {
        case Z_STREAM_END: return "ZLib Error: stream end";
        case Z_NEED_DICT: return "ZLib Error: need dict";
        case Z_ERRNO: return "ZLib Error: errno";
        case Z_STREAM_ERROR: return "ZLib Error: stream error";
        case Z_DATA_ERROR: return "ZLib Error: data error";
        case Z_MEM_ERROR: return "ZLib Error: mem error";
        case Z_BUF_ERROR: return "ZLib Error: buf error";
        case Z_VERSION_ERROR: return "ZLib Error: version error";
        default: return "ZLib Error: unknown error";
        }
    }
};

// Owns an inflate stream, released on every path.
class InflateStreamHandle {
public:
    InflateStreamHandle(const uint8_t* in, size_t n)
    {
        stream_.next_in = const_cast<Bytef*>(in);
        stream_.avail_in = 0;
        const int ret = inflateInit2(&stream_, kWindowBitsAutoHeader);
        if (ret != Z_OK) throw CZLibException(ret);
        // avail_in is 32 bits; selections are below 2 GiB, larger inputs are cut there.
        stream_.avail_in = uInt(n > UINT_MAX ? UINT_MAX : n);
    }
    ~InflateStreamHandle() { inflateEnd(&stream_); }
    InflateStreamHandle(const InflateStreamHandle&) = delete;
    InflateStreamHandle& operator=(const InflateStreamHandle&) = delete;
    z_stream* get() { return &stream_; }

private:
    z_stream stream_{};
};

void InflateInto(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    InflateStreamHandle handle(in, n);
    z_stream* stream = handle.get();
    // The window is the next 4096 bytes of the result itself: nothing is copied after each
    // call. Room for a typical ratio is set aside once, so that the result seldom moves.
    out.clear();
    if (out.capacity() < kOutputWindow)
        ReserveResult(out, std::min(kFirstReserveLimit, std::max(n, kOutputWindow) * kExpectedRatio));
    int ret = Z_OK;
    while (stream->avail_in > 0 && ret == Z_OK) {
        const size_t produced = out.size();
        out.resize(produced + kOutputWindow);
        stream->next_out = out.data() + produced;
        stream->avail_out = kOutputWindow;
        ret = inflate(stream, Z_FULL_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) throw CZLibException(ret);
        out.resize(produced + (kOutputWindow - stream->avail_out));
        if (out.size() > kMaxResult) throw CZLibException(Z_MEM_ERROR);
    }
}

} // namespace

void InflateStream(const uint8_t* in, size_t n, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    try {
        InflateInto(in, n, out);
    } catch (const CZLibException& e) {
        out.clear();
        error = e.what();
    }
}

}  // namespace orbvane
