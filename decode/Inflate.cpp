// Inflate of a zlib stream, a gzip file (every member, in order) or raw deflate (what .NET's
// DeflateStream and many droppers write), told apart by their first bytes, so the size of the
// result need not be known in advance.
//
// A stream that stops before its end still gives every byte that its data decodes to, with a
// message saying it was cut: an analyst would rather see the start of a payload than nothing.
// A damaged stream (zlib finds a wrong code) gives nothing, unless whole gzip members came
// before the damage: those are kept, with the message.
#include "decode/DecodeFamilies.h"
#include "decode/ResultMemory.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

namespace orbvane {

namespace {

// Window bits 15 plus 32: a zlib or gzip header, told apart by zlib; negative: raw deflate.
constexpr int kWindowBitsAutoHeader = 47;
constexpr int kWindowBitsRaw = -15;
constexpr size_t kOutputWindow = size_t(1) << 20;
// A result can never be larger than a document.
constexpr size_t kMaxResult = INT32_MAX;
// Deflate cannot expand its input by more than about 1032 to 1.
constexpr size_t kMaxExpansion = 1032;
// Without a stated length: deflated text commonly shrinks to a quarter or less. The first
// guess stays modest; beyond it the result grows by doubling.
constexpr size_t kExpectedRatio = 4;
constexpr size_t kFirstReserveLimit = size_t(256) << 20;

const char* ZlibErrorText(int code)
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

class CZLibException : public std::runtime_error {
public:
    explicit CZLibException(int code) : std::runtime_error(ZlibErrorText(code)), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

bool IsGzipMagic(const uint8_t* in, size_t n) { return n >= 2 && in[0] == 0x1F && in[1] == 0x8B; }

// RFC 1950: method 8, a window of at most 32 KB, and the two bytes a multiple of 31.
bool IsZlibHeader(const uint8_t* in, size_t n)
{
    return n >= 2 && (in[0] & 0x0F) == 8 && (in[0] >> 4) <= 7 && ((unsigned(in[0]) << 8) | in[1]) % 31 == 0;
}

// Owns an inflate stream, released on every path.
class InflateStreamHandle {
public:
    explicit InflateStreamHandle(int windowBits)
    {
        const int ret = inflateInit2(&stream_, windowBits);
        if (ret != Z_OK) throw CZLibException(ret);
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
    if (n < 18 || !IsGzipMagic(in, n))
        return 0;
    const uint8_t* tail = in + n - 4;
    const size_t stated = size_t(tail[0]) | size_t(tail[1]) << 8 | size_t(tail[2]) << 16 | size_t(tail[3]) << 24;
    return stated <= std::min(n, size_t(UINT_MAX)) * kMaxExpansion && stated <= kMaxResult ? stated : 0;
}

void ReserveExpected(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    if (const size_t stated = StatedLength(in, n)) {
        try {
            ReserveResult(out, stated + 1);
            return;
        } catch (const std::bad_alloc&) {
            // An untrue figure asked too much; fall back on the guess.
        }
    }
    ReserveResult(out, std::min(kFirstReserveLimit, std::max(n, size_t(4096)) * kExpectedRatio));
}

enum class StreamEnd { Complete, Cut };

// Inflates one stream (one gzip member) from `in`, appending to `out`. `used` is how many
// input bytes the stream took. Throws on a zlib failure; `out` then holds what came before it.
StreamEnd InflateOne(int windowBits, const uint8_t* in, size_t n, std::vector<uint8_t>& out, size_t& used)
{
    InflateStreamHandle handle(windowBits);
    z_stream* stream = handle.get();
    stream->next_in = const_cast<Bytef*>(in);
    // avail_in is 32 bits; selections are below 2 GiB, larger inputs are cut there.
    stream->avail_in = uInt(std::min(n, size_t(UINT_MAX)));
    for (;;) {
        const size_t produced = out.size();
        const size_t room = out.capacity() - produced;
        if (room < kOutputWindow / 16)
            GrowResult(out, std::max(out.capacity() * 2, produced + kOutputWindow));
        const size_t window = std::min(out.capacity() - produced, kMaxResult + 1 - produced);
        out.resize(produced + window);
        stream->next_out = out.data() + produced;
        stream->avail_out = uInt(std::min(window, size_t(UINT_MAX)));
        const int ret = inflate(stream, Z_NO_FLUSH);
        out.resize(produced + (window - stream->avail_out));
        used = size_t(stream->next_in - in);
        if (out.size() > kMaxResult) throw CZLibException(Z_MEM_ERROR);
        if (ret == Z_STREAM_END) return StreamEnd::Complete;
        // No progress possible: all input taken, and all it decodes to written.
        if (ret == Z_BUF_ERROR || (ret == Z_OK && stream->avail_in == 0 && stream->avail_out > 0))
            return StreamEnd::Cut;
        if (ret != Z_OK) throw CZLibException(ret);
    }
}

std::string CutMessage(size_t produced)
{
    if (produced == 0)
        return "The compressed data ends before anything could be decoded.";
    return "The compressed data ends before the end of its stream: the result holds the " +
           std::to_string(produced) + " bytes decoded up to there.";
}

// Every gzip member in turn; bytes after the last member that are not another member are left
// alone, as gzip itself does with trailing zeros.
void InflateGzipMembers(const uint8_t* in, size_t n, std::vector<uint8_t>& out, std::string& message)
{
    size_t offset = 0;
    int member = 0;
    while (offset < n && IsGzipMagic(in + offset, n - offset)) {
        ++member;
        size_t used = 0;
        const size_t before = out.size();
        try {
            if (InflateOne(kWindowBitsAutoHeader, in + offset, n - offset, out, used) == StreamEnd::Cut) {
                message = CutMessage(out.size());
                return;
            }
        } catch (const CZLibException& e) {
            if (member == 1 || e.Code() == Z_MEM_ERROR) throw;
            out.resize(before);
            message = std::string(e.what()) + " in gzip member " + std::to_string(member) +
                      ": the result holds the " + std::to_string(member - 1) + " members before it (" +
                      std::to_string(before) + " bytes).";
            return;
        }
        offset += used;
    }
}

void InflateInto(const uint8_t* in, size_t n, std::vector<uint8_t>& out, std::string& message)
{
    out.clear();
    ReserveExpected(in, n, out);
    if (IsGzipMagic(in, n)) {
        InflateGzipMembers(in, n, out, message);
        return;
    }
    size_t used = 0;
    if (IsZlibHeader(in, n)) {
        try {
            if (InflateOne(kWindowBitsAutoHeader, in, n, out, used) == StreamEnd::Cut)
                message = CutMessage(out.size());
            return;
        } catch (const CZLibException& e) {
            // Two bytes of raw deflate can pass for a zlib header by chance (about one stream in
            // 500); raw deflate is then the better reading if it gets through the whole stream.
            if (e.Code() == Z_MEM_ERROR) throw;
            out.clear();
            try {
                if (InflateOne(kWindowBitsRaw, in, n, out, used) == StreamEnd::Complete)
                    return;
            } catch (const CZLibException&) {
            }
            throw;
        }
    }
    if (InflateOne(kWindowBitsRaw, in, n, out, used) == StreamEnd::Cut)
        message = CutMessage(out.size());
}

} // namespace

void InflateStream(const uint8_t* in, size_t n, std::vector<uint8_t>& out, std::string& error, std::string& warning)
{
    out.clear();
    warning.clear();
    try {
        InflateInto(in, n, out, warning);
        if (out.empty() && !warning.empty()) {
            // Cut before a single byte came out: nothing to show beside the message.
            error = warning;
            warning.clear();
        }
    } catch (const CZLibException& e) {
        out.clear();
        error = e.what();
    } catch (const std::bad_alloc&) {
        // A stream that expands beyond the memory at hand is the same failure as zlib's own.
        out.clear();
        out.shrink_to_fit();
        error = ZlibErrorText(Z_MEM_ERROR);
    }
}

}  // namespace orbvane
