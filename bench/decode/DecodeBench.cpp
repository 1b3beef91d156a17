// Throughput of the decode operations over 64 MiB, measured in the same run as the reference
// tools on the same data: MD5 against md5sum, Inflate against gzip -dc, Base64 against
// base64 -d, Xor against memcpy of the same bytes. Prints reference time / our time as a ratio
// (above 1: ours is faster) beside the least ratio aimed at.
//
// Like with like: a decode runs over a document already in memory, so ours is RunDecode over an
// in-memory buffer; the tool reads the same bytes from a file in the page cache and writes to
// /dev/null, its start through the shell included (a few milliseconds). Ours writes into a result
// buffer reused from round to round ("warm", as the tool reuses its own buffers) and, in the
// "fresh" rows, into a new result each round as the application does, the first touch of that
// memory included.
#include "decode/DecodeKey.h"
#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orbvane;

namespace {

constexpr size_t kSize = size_t(64) << 20;
// The machine may be shared: rounds alternate between the two sides so that a busy spell
// slows both, and the best round of each side counts.
constexpr int kToolRounds = 7;
constexpr int kMemoryRounds = 31;

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Comparison {
    const char* operation;
    const char* result;  // warm or fresh
    const char* reference;
    double target;
    size_t bytes;  // counted the same for both sides
    double ours = 1e9, theirs = 1e9;
};

Comparison Compare(Comparison row, int rounds, const std::function<void()>& ours, const std::function<void()>& theirs)
{
    ours();  // warm up: result buffer, page cache
    for (int round = 0; round < rounds; ++round) {
        row.ours = std::min(row.ours, Seconds(ours));
        row.theirs = std::min(row.theirs, Seconds(theirs));
    }
    return row;
}

std::vector<uint8_t> RandomBytes(size_t size)
{
    std::vector<uint8_t> data(size);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(&data[i], &state, std::min<size_t>(8, size - i));
    }
    return data;
}

// Log-like text: compresses about as well as typical documents do.
std::vector<uint8_t> CompressibleText(size_t size)
{
    static const char* words[] = {"GET ", "/index.html ", "HTTP/1.1 ", "200 ", "404 ", "Mozilla/5.0 ", "\n",
                                  "user=", "session ", "0x4f3a ", "error ", "ok "};
    std::vector<uint8_t> data;
    data.reserve(size);
    uint32_t state = 1;
    while (data.size() < size) {
        state = state * 1664525u + 1013904223u;
        const char* w = words[(state >> 24) % 12];
        data.insert(data.end(), w, w + std::strlen(w));
        if ((state & 0xFF) < 40) data.push_back(uint8_t('0' + (state >> 8) % 10));
    }
    data.resize(size);
    return data;
}

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data)
{
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&s, uLong(data.size())));
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = uInt(data.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Encoded the way base64(1) writes it: 76 characters a line.
std::vector<uint8_t> Base64Lines(size_t encodedSize)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::vector<uint8_t> raw = RandomBytes(encodedSize / 4 * 3);
    std::vector<uint8_t> text;
    text.reserve(encodedSize + encodedSize / 76 + 1);
    size_t column = 0;
    for (size_t i = 0; i + 3 <= raw.size(); i += 3) {
        const uint32_t bits = uint32_t(raw[i]) << 16 | uint32_t(raw[i + 1]) << 8 | raw[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            text.push_back(uint8_t(alphabet[(bits >> shift) & 63]));
            if (++column == 76) {
                text.push_back('\n');
                column = 0;
            }
        }
    }
    text.push_back('\n');
    return text;
}

std::string WriteFile(const std::string& dir, const char* name, const std::vector<uint8_t>& data)
{
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

void RunTool(const std::string& command)
{
    if (std::system((command + " > /dev/null").c_str()) != 0) {
        std::fprintf(stderr, "reference failed: %s\n", command.c_str());
        std::exit(1);
    }
}

void Report(const std::vector<Comparison>& rows)
{
    std::printf("ours: RunDecode over bytes in memory into a reused (warm) or new (fresh) result; reference: the\n"
                "tool reading a file in the page cache and writing to /dev/null. ratio = reference time / our time.\n");
    std::printf("%-8s %-7s %-12s %10s %10s %7s %7s\n", "decode", "result", "reference", "ours MB/s", "ref MB/s", "ratio",
                "target");
    for (const auto& r : rows) {
        const double mb = double(r.bytes) / 1e6;
        const double ratio = r.theirs / r.ours;
        std::printf("%-8s %-7s %-12s %10.0f %10.0f %7.2f %7.2f%s\n", r.operation, r.result, r.reference, mb / r.ours,
                    mb / r.theirs, ratio, r.target, ratio >= r.target ? "" : "  below target");
    }
}

} // namespace

int main()
{
    char dirTemplate[] = "/tmp/orbvane-decode-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = dirTemplate;

    const std::vector<uint8_t> random = RandomBytes(kSize);
    const std::vector<uint8_t> text = CompressibleText(kSize);
    const std::vector<uint8_t> gzipped = Gzip(text);
    const std::vector<uint8_t> base64 = Base64Lines(kSize);
    const std::string randomFile = WriteFile(dir, "random.bin", random);
    const std::string gzipFile = WriteFile(dir, "text.gz", gzipped);
    const std::string base64File = WriteFile(dir, "random.b64", base64);

    std::vector<uint8_t> result;
    std::string error;
    auto decode = [&](const std::vector<uint8_t>& input, const std::vector<uint8_t>& key, int operation) {
        return [&, key, operation] {
            if (!RunDecode(input.data(), input.size(), key, operation, result, error)) {
                std::fprintf(stderr, "decode %s failed: %s\n", DecodeOperationShortName(operation), error.c_str());
                std::exit(1);
            }
        };
    };
    auto decodeFresh = [&](const std::vector<uint8_t>& input, int operation) {
        return [&, operation] {
            std::vector<uint8_t> fresh;
            if (!RunDecode(input.data(), input.size(), {}, operation, fresh, error)) {
                std::fprintf(stderr, "decode %s failed: %s\n", DecodeOperationShortName(operation), error.c_str());
                std::exit(1);
            }
        };
    };

    // Inflate within 1.1 times the tool's time, Base64 within 1.5 times.
    constexpr double kInflateTarget = 1 / 1.1;
    constexpr double kBase64Target = 1 / 1.5;
    std::vector<uint8_t> copy(kSize, 1);
    const std::vector<Comparison> rows = {
        Compare({"md5", "warm", "md5sum", 0.9, kSize}, kToolRounds, decode(random, {}, DecodeComputeMd5),
                [&] { RunTool("md5sum " + randomFile); }),
        Compare({"inflate", "warm", "gzip -dc", kInflateTarget, kSize}, kToolRounds, decode(gzipped, {}, DecodeInflate),
                [&] { RunTool("gzip -dc " + gzipFile); }),
        Compare({"inflate", "fresh", "gzip -dc", kInflateTarget, kSize}, kToolRounds, decodeFresh(gzipped, DecodeInflate),
                [&] { RunTool("gzip -dc " + gzipFile); }),
        Compare({"base64", "warm", "base64 -d", kBase64Target, base64.size()}, kToolRounds, decode(base64, {}, DecodeBase64),
                [&] { RunTool("base64 -d " + base64File); }),
        Compare({"base64", "fresh", "base64 -d", kBase64Target, base64.size()}, kToolRounds, decodeFresh(base64, DecodeBase64),
                [&] { RunTool("base64 -d " + base64File); }),
        Compare({"xor", "warm", "memcpy", 0.9, kSize}, kMemoryRounds, decode(random, ParseDecodeKey("0x1A2B3C4D"), DecodeXor),
                [&] { std::memcpy(copy.data(), random.data(), kSize); }),
    };
    Report(rows);

    for (const char* name : {"random.bin", "text.gz", "random.b64"})
        std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
    return 0;
}
