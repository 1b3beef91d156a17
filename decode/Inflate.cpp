// Inflate of a zlib or gzip stream (header recognised automatically), so the size of the result
// need not be known in advance.
//
// The result is defined by a loop over a 4096-byte output window that stops as soon as the input
// is used up: a cut stream ends at the end of the window in which its last byte was read, even if
// more could be decoded from the bits already read. zlib decodes the same bytes however the output
// is divided, so only that stopping point depends on the window. Hence most of the stream goes
// through large windows (zlib's fast path, matches copied from the result itself instead of from
// its private copy of the last 32 KB), and only the last input bytes go through the small window.
#include "decode/DecodeFamilies.h"
#include "decode/ResultMemory.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

namespace orbvane {

namespace {

// Window bits 15 plus 32: detect a zlib or gzip header; raw deflate is refused.
constexpr int kWindowBitsAutoHeader = 47;
constexpr size_t kOutputWindow = 4096;
constexpr size_t kLargeWindow = size_t(1) << 20;
// zlib reads input only as far as the next symbol needs it. So whatever the large windows
// produce from all but the last few bytes, the small window produces too before it reads the
// last byte and stops.
constexpr size_t kHeldBack = 64;
// A result can never be larger than a document.
constexpr size_t kMaxResult = INT32_MAX;
// Deflate cannot expand its input by more than about 1032 to 1.
constexpr size_t kMaxExpansion = 1032;
// Without a stated length: deflated text commonly shrinks to a quarter or less. The first
// guess stays modest; beyond it the result grows by doubling.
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

// A gzip member ends with its length modulo 4 GiB: for the common single member that is the
// exact size of the result. The last bytes may be anything else (a cut stream, bytes after the
// end), so the figure is only believed where the input could yield it. 0: nothing stated.
size_t StatedLength(const uint8_t* in, size_t n)
{
    if (n < 18 || in[0] != 0x1F || in[1] != 0x8B)
        return 0;
    const uint8_t* tail = in + n - 4;
    const size_t stated = size_t(tail[0]) | size_t(tail[1]) << 8 | size_t(tail[2]) << 16 | size_t(tail[3]) << 24;
    return stated <= std::min(n, size_t(UINT_MAX)) * kMaxExpansion && stated <= kMaxResult ? stated : 0;
}

void ReserveExpected(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    if (const size_t stated = StatedLength(in, n)) {
        // Room for the small windows past the last byte, so an exact figure never forces a move.
        try {
            ReserveResult(out, stated + 2 * kOutputWindow);
            return;
        } catch (const std::bad_alloc&) {
            // An untrue figure asked too much; fall back on the guess.
        }
    }
    ReserveResult(out, std::min(kFirstReserveLimit, std::max(n, kOutputWindow) * kExpectedRatio));
}

// One inflate call into the next `window` bytes of the result. The room is grown before the
// call, never after: the stream writes into the result directly.
int InflateWindow(z_stream* stream, std::vector<uint8_t>& out, size_t window)
{
    const size_t produced = out.size();
    if (out.capacity() - produced < window)
        GrowResult(out, std::max(out.capacity() * 2, produced + std::max(window, kLargeWindow)));
    out.resize(produced + window);
    stream->next_out = out.data() + produced;
    stream->avail_out = uInt(window);
    const int ret = inflate(stream, Z_FULL_FLUSH);
    if (ret != Z_OK && ret != Z_STREAM_END) throw CZLibException(ret);
    out.resize(produced + (window - stream->avail_out));
    if (out.size() > kMaxResult) throw CZLibException(Z_MEM_ERROR);
    return ret;
}

// Where a small window would have filled up exactly here, its call would have gone on reading
// input (the next block's header, the next code) until it needed room to write. Reading that
// far with no room is the same: if it used up the input, the result ends here.
int ContinueWithoutRoom(z_stream* stream, std::vector<uint8_t>& out)
{
    stream->next_out = out.data() + out.size();
    stream->avail_out = 0;
    const int ret = inflate(stream, Z_FULL_FLUSH);
    // Nothing could be read before writing: not a failure, the next window goes on from here.
    if (ret == Z_BUF_ERROR) return Z_OK;
    if (ret != Z_OK && ret != Z_STREAM_END) throw CZLibException(ret);
    return ret;
}

// The free room, or a fresh large window where it is nearly used up; never past the first
// size that is too large, where the small window would have stopped too.
size_t LargeWindow(const std::vector<uint8_t>& out)
{
    const size_t room = out.capacity() - out.size();
    const size_t window = room < kOutputWindow ? kLargeWindow : std::min(room, kLargeWindow);
    return std::min(window, kMaxResult + 1 - out.size());
}

void InflateInto(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    InflateStreamHandle handle(in, n);
    z_stream* stream = handle.get();
    out.clear();
    ReserveExpected(in, n, out);
    int ret = Z_OK;
    const uInt offered = stream->avail_in;
    if (offered > kHeldBack) {
        stream->avail_in = offered - uInt(kHeldBack);
        while (stream->avail_in > 0 && ret == Z_OK)
            ret = InflateWindow(stream, out, LargeWindow(out));
        stream->avail_in += uInt(kHeldBack);
        if (ret == Z_OK && !out.empty() && out.size() % kOutputWindow == 0)
            ret = ContinueWithoutRoom(stream, out);
    }
    // Each small window ends where the window of the same rank in the stopping rule ends.
    while (stream->avail_in > 0 && ret == Z_OK)
        ret = InflateWindow(stream, out, kOutputWindow - out.size() % kOutputWindow);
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
    } catch (const std::bad_alloc&) {
        // A stream that expands beyond the memory at hand is the same failure as zlib's own.
        out.clear();
        out.shrink_to_fit();
        error = CZLibException(Z_MEM_ERROR).what();
    }
}

}  // namespace orbvane
