// Inflate over streams made here with zlib's own deflate (gzip, zlib and raw framing, streams
// larger than the output window), streams recorded from Python's zlib and gzip modules with
// their results, the error texts, and cut or damaged streams against everything a plain zlib
// loop decodes from them.
#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>

using namespace orbvane;

namespace {

constexpr int kZlibFraming = 15;
constexpr int kGzipFraming = 31;
constexpr int kRawFraming = -15;

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int windowBits, const std::string& dictionary = "")
{
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (!dictionary.empty())
        deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(dictionary.data()), uInt(dictionary.size()));
    std::vector<uint8_t> out(deflateBound(&s, uLong(data.size())));
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = uInt(data.size());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::vector<uint8_t> SampleText(size_t size)
{
    std::vector<uint8_t> data(size);
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245 + 12345;
        data[i] = uint8_t("abcdefgh \n"[(state >> 16) % 10]);
    }
    return data;
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& input, std::string& error, std::string* warning = nullptr)
{
    return RunDecode(input, {}, DecodeInflate, &error, warning);
}

std::vector<uint8_t> Bytes(const char* text, size_t size)
{
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(text), reinterpret_cast<const uint8_t*>(text) + size);
}

const std::string kCut = "The compressed data ends before the end of its stream";

// Everything zlib decodes from the bytes given, written as plainly as it can be: a small
// window, and calls until the stream ends, zlib fails, or a call leaves room unused with no
// input left (then nothing more can come out). Python's zlib.decompressobj().decompress()
// gives the same bytes.
struct Decoded {
    std::vector<uint8_t> out;
    std::string error;
    bool ended = false;
};

Decoded EverythingZlibDecodes(const std::vector<uint8_t>& input)
{
    Decoded d;
    z_stream s{};
    EXPECT_EQ(inflateInit2(&s, 47), Z_OK);
    s.next_in = const_cast<Bytef*>(input.data());
    s.avail_in = uInt(input.size());
    for (;;) {
        uint8_t window[4096];
        s.next_out = window;
        s.avail_out = sizeof window;
        const int ret = inflate(&s, Z_NO_FLUSH);
        d.out.insert(d.out.end(), window, window + (sizeof window - s.avail_out));
        if (ret == Z_STREAM_END) {
            d.ended = true;
            break;
        }
        if (ret == Z_BUF_ERROR || (ret == Z_OK && s.avail_in == 0 && s.avail_out > 0))
            break;
        if (ret != Z_OK) {
            d.out.clear();
            d.error = ret == Z_DATA_ERROR ? "ZLib Error: data error" : ret == Z_NEED_DICT ? "ZLib Error: need dict"
                                                                                         : "other " + std::to_string(ret);
            break;
        }
    }
    inflateEnd(&s);
    return d;
}

void ExpectEverythingDecoded(const std::vector<uint8_t>& input, const std::string& what)
{
    const Decoded expected = EverythingZlibDecodes(input);
    std::string error = "stale", warning = "stale";
    const std::vector<uint8_t> result = Inflate(input, error, &warning);
    EXPECT_EQ(result.size(), expected.out.size()) << what;
    EXPECT_TRUE(result == expected.out) << what;
    if (!expected.error.empty()) {
        EXPECT_EQ(error, expected.error) << what;
    } else if (!expected.ended && expected.out.empty()) {
        EXPECT_EQ(error, "The compressed data ends before anything could be decoded.") << what;
    } else if (!expected.ended) {
        EXPECT_EQ(error, "") << what;
        EXPECT_EQ(warning.rfind(kCut, 0), 0u) << what << ": " << warning;
    } else {
        EXPECT_EQ(error, "") << what;
        EXPECT_EQ(warning, "") << what;
    }
}

// A stream built piece by piece: each piece ends with its own flush mode and may change the
// level, so blocks of every kind (stored, fixed, dynamic, empty markers) start all over the
// stream instead of only where deflate's buffers fill.
struct Piece {
    size_t size;
    int level;
    int flush;
};

std::vector<uint8_t> DeflatePieces(const std::vector<uint8_t>& data, int windowBits, int memLevel,
                                   const std::vector<Piece>& pieces, std::vector<size_t>* pieceEnds = nullptr)
{
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, pieces.front().level, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&s, uLong(data.size())) * 2 + 4096 * pieces.size());
    s.next_in = const_cast<Bytef*>(data.data());
    s.next_out = out.data();
    s.avail_out = uInt(out.size());
    size_t used = 0;
    for (size_t i = 0; i < pieces.size() && used < data.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(deflateParams(&s, pieces[i].level, Z_DEFAULT_STRATEGY), Z_OK);
        }
        const bool last = i + 1 == pieces.size();
        const size_t take = last ? data.size() - used : std::min(pieces[i].size, data.size() - used);
        s.avail_in = uInt(take);
        EXPECT_NE(deflate(&s, last ? Z_FINISH : pieces[i].flush), Z_STREAM_ERROR);
        used += take;
        if (pieceEnds) pieceEnds->push_back(s.total_out);
    }
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Bytes that deflate codes with large dynamic tables: most of the 256 values, skewed, with
// repeats at many distances. With long repeats, a byte or two of input can stand for hundreds
// of output bytes, so where a cut stream stops depends on the window much more often.
std::vector<uint8_t> VariedBytes(size_t size, uint32_t seed, size_t longestRepeat = 62)
{
    std::vector<uint8_t> data;
    data.reserve(size);
    uint32_t state = seed;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    while (data.size() < size) {
        if (data.size() > 300 && next() % 4 == 0) {
            const size_t back = 1 + next() % std::min<size_t>(data.size() - 1, 20000);
            const size_t length = 3 + next() % (longestRepeat - 2);
            for (size_t i = 0; i < length && data.size() < size; ++i) data.push_back(data[data.size() - back]);
        } else {
            data.push_back(uint8_t(std::min(next() >> 24, next() >> 24)));
        }
    }
    return data;
}

TEST(Inflate, RecognisesGzipAndZlibHeaders)
{
    for (size_t size : {size_t(1), size_t(4095), size_t(4096), size_t(4097), size_t(300000)}) {
        const std::vector<uint8_t> data = SampleText(size);
        for (int framing : {kGzipFraming, kZlibFraming}) {
            std::string error = "stale";
            EXPECT_EQ(Inflate(Deflate(data, framing), error), data) << size << " framing " << framing;
            EXPECT_EQ(error, "");
        }
    }
}

TEST(Inflate, IgnoresBytesAfterTheStreamEnd)
{
    const std::vector<uint8_t> data = SampleText(10000);
    for (int framing : {kGzipFraming, kZlibFraming}) {
        std::vector<uint8_t> input = Deflate(data, framing);
        input.insert(input.end(), {'t', 'r', 'a', 'i', 'l', 0, 0});
        std::string error, warning;
        EXPECT_EQ(Inflate(input, error, &warning), data) << framing;
        EXPECT_EQ(error + warning, "") << framing;
    }
}

// Streams recorded from Python 3.11, with what its zlib and gzip modules give for them.
TEST(Inflate, AgreesWithPythonOnRawDeflateMembersAndCutStreams)
{
    // c = zlib.compressobj(9, zlib.DEFLATED, -15); raw = c.compress(text) + c.flush()
    // with text = b"PowerShell dropper payload: " + b"ABCD" * 10
    const std::vector<uint8_t> raw = Bytes(
        "\x0B\xC8\x2F\x4F\x2D\x0A\xCE\x48\xCD\xC9\x51\x48\x29\xCA\x2F\x28\x48\x2D\x52\x28\x48\xAC\xCC\xC9\x4F"
        "\x4C\xB1\x52\x70\x74\x72\x76\x21\x06\x03\x00", 36);
    std::string error = "stale", warning = "stale";
    std::vector<uint8_t> expected = Bytes("PowerShell dropper payload: ", 28);
    for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {'A', 'B', 'C', 'D'});
    EXPECT_EQ(Inflate(raw, error, &warning), expected);
    EXPECT_EQ(error + warning, "");

    // gzip.compress(b"first member, ", mtime=0) + gzip.compress(b"second member", mtime=0);
    // gzip.decompress gives b"first member, second member".
    const std::vector<uint8_t> members = Bytes(
        "\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\x4B\xCB\x2C\x2A\x2E\x51\xC8\x4D\xCD\x4D\x4A\x2D\xD2\x51\x00"
        "\x00\xDE\xFF\x0A\x62\x0E\x00\x00\x00\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03\x2B\x4E\x4D\xCE\xCF\x4B"
        "\x51\xC8\x4D\xCD\x4D\x4A\x2D\x02\x00\x24\x74\xFA\x9F\x0D\x00\x00\x00", 67);
    EXPECT_EQ(Inflate(members, error, &warning), Bytes("first member, second member", 27));
    EXPECT_EQ(error + warning, "");
    // Cut inside the second member: the first whole, the second as far as it goes, and the message.
    std::vector<uint8_t> cutMembers(members.begin(), members.end() - 6);
    const std::vector<uint8_t> partial = Inflate(cutMembers, error, &warning);
    EXPECT_EQ(error, "");
    EXPECT_EQ(warning.rfind(kCut, 0), 0u) << warning;
    ASSERT_GE(partial.size(), 14u);
    EXPECT_EQ(std::string(partial.begin(), partial.begin() + 14), "first member, ");
    // A damaged second member keeps the first, and says so.
    std::vector<uint8_t> damaged = members;
    damaged[60] ^= 0xFF;   // in the second member's CRC
    EXPECT_EQ(Inflate(damaged, error, &warning), Bytes("first member, ", 14));
    EXPECT_EQ(error, "");
    EXPECT_EQ(warning, "ZLib Error: data error in gzip member 2: the result holds the 1 members before it (14 bytes).");

    // z = zlib.compress(b"The quick brown fox jumps over the lazy dog. " * 4, 9), 55 bytes;
    // zlib.decompressobj().decompress(z[:cut]) gives 180, 43 and 9 bytes for these cuts.
    const std::vector<uint8_t> z = Bytes(
        "\x78\xDA\x0B\xC9\x48\x55\x28\x2C\xCD\x4C\xCE\x56\x48\x2A\xCA\x2F\xCF\x53\x48\xCB\xAF\x50\xC8\x2A\xCD"
        "\x2D\x28\x56\xC8\x2F\x4B\x2D\x52\x28\x01\x4A\xE7\x24\x56\x55\x2A\xA4\xE4\xA7\xEB\x29\x84\x0C\x0E\xC5"
        "\x00\xFA\x60\x40\x9D", 55);
    std::string sentence;
    for (int i = 0; i < 4; ++i) sentence += "The quick brown fox jumps over the lazy dog. ";
    const struct {
        size_t cut;
        size_t produced;
    } cuts[] = {{51, 180}, {45, 43}, {12, 9}};
    for (const auto& c : cuts) {
        const std::vector<uint8_t> result = Inflate(std::vector<uint8_t>(z.begin(), z.begin() + c.cut), error, &warning);
        EXPECT_EQ(std::string(result.begin(), result.end()), sentence.substr(0, c.produced)) << c.cut;
        EXPECT_EQ(error, "") << c.cut;
        EXPECT_EQ(warning, kCut + ": the result holds the " + std::to_string(c.produced) +
                               " bytes decoded up to there.") << c.cut;
    }
    EXPECT_TRUE(Inflate(std::vector<uint8_t>(z.begin(), z.begin() + 2), error, &warning).empty());
    EXPECT_EQ(error, "The compressed data ends before anything could be decoded.");
}

TEST(Inflate, ReportsZlibErrorsAndProducesNothing)
{
    const std::vector<uint8_t> data = SampleText(20000);
    std::vector<uint8_t> corrupt = Deflate(data, kZlibFraming);
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() / 2 + 1] ^= 0xAA;
    const struct {
        const char* name;
        std::vector<uint8_t> input;
        const char* error;
    } cases[] = {
        // 'n' is 0x6E: a raw stored block whose two lengths disagree.
        {"not compressed", Bytes("not compressed at all", 21), "ZLib Error: data error"},
        {"corrupt body", corrupt, "ZLib Error: data error"},
        {"preset dictionary", Deflate(data, kZlibFraming, "abcdefgh"), "ZLib Error: need dict"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(Inflate(c.input, error).empty()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(Inflate, RawDeflateIsTriedWhenNoHeaderFits)
{
    for (size_t size : {size_t(1), size_t(5000), size_t(300000)}) {
        const std::vector<uint8_t> data = SampleText(size);
        std::string error = "stale", warning = "stale";
        EXPECT_EQ(Inflate(Deflate(data, kRawFraming), error, &warning), data) << size;
        EXPECT_EQ(error + warning, "") << size;
    }
}

TEST(Inflate, EmptyStreamProducesNothingWithoutError)
{
    std::string error;
    EXPECT_TRUE(Inflate(Deflate({}, kGzipFraming), error).empty());
    EXPECT_EQ(error, "");
}

TEST(Inflate, EveryGzipMemberCountsAndOneZlibStream)
{
    const std::vector<uint8_t> first = SampleText(70000);
    const std::vector<uint8_t> second = SampleText(5000);
    std::vector<uint8_t> gzip = Deflate(first, kGzipFraming);
    std::vector<uint8_t> zlib = Deflate(first, kZlibFraming);
    auto followedBy = [](std::vector<uint8_t> stream, const std::vector<uint8_t>& tail) {
        stream.insert(stream.end(), tail.begin(), tail.end());
        return stream;
    };
    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    const struct {
        const char* name;
        std::vector<uint8_t> input;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"second gzip member", followedBy(gzip, Deflate(second, kGzipFraming)), both},
        {"a zlib stream ends the result", followedBy(zlib, Deflate(second, kZlibFraming)), first},
        // A gzip member states its length in its last four bytes; trailing bytes change them.
        {"tail claims 4 GiB", followedBy(gzip, {0xFF, 0xFF, 0xFF, 0xFF}), first},
        {"tail claims one byte", followedBy(gzip, {0x01, 0x00, 0x00, 0x00}), first},
        {"tail claims twice the length", followedBy(gzip, {0xE0, 0x22, 0x02, 0x00}), first},
    };
    for (const auto& c : cases) {
        std::string error = "stale";
        EXPECT_TRUE(Inflate(c.input, error) == c.expected) << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

// Results far beyond any first guess of their size: a megabyte-scale run of one byte.
TEST(Inflate, ResultsThatExpandManyTimes)
{
    std::vector<uint8_t> data(size_t(6) << 20, 'z');
    data[12345] = 'a';
    data[data.size() - 2] = 'b';
    for (int framing : {kGzipFraming, kZlibFraming, kRawFraming}) {
        std::string error;
        EXPECT_TRUE(Inflate(Deflate(data, framing), error) == data) << framing;
        EXPECT_EQ(error, "");
    }
    // The last four bytes state the length of a short second member, not of the first.
    std::vector<uint8_t> twoMembers = Deflate(data, kGzipFraming);
    const std::vector<uint8_t> second = Deflate(std::vector<uint8_t>(100, 'y'), kGzipFraming);
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    std::vector<uint8_t> expected = data;
    expected.insert(expected.end(), 100, 'y');
    std::string error;
    EXPECT_TRUE(Inflate(twoMembers, error) == expected);
}

// A cut or damaged stream gives everything its bytes decode to: cut at every byte near the
// start and the end and all along the middle, and with bytes flipped (the two header bytes
// aside: without them the bytes are read as raw deflate).
TEST(Inflate, CutAndDamagedStreamsGiveEverythingTheirBytesDecodeTo)
{
    const std::vector<uint8_t> text = SampleText(60000);
    const std::vector<uint8_t> varied = VariedBytes(60000, 99);
    const std::vector<uint8_t> repeats = VariedBytes(400000, 3, 3000);
    const std::vector<Piece> manyBlocks = {{9000, 9, Z_BLOCK},       {7000, 0, Z_FULL_FLUSH}, {9000, 1, Z_SYNC_FLUSH},
                                           {4096, 0, Z_PARTIAL_FLUSH}, {10000, 9, Z_NO_FLUSH},  {0, 6, Z_FINISH}};
    const struct {
        const char* name;
        std::vector<uint8_t> stream;
    } streams[] = {
        {"gzip text", Deflate(text, kGzipFraming)},
        {"zlib varied", Deflate(varied, kZlibFraming)},
        {"gzip varied in many blocks", DeflatePieces(varied, kGzipFraming, 1, manyBlocks)},
        {"zlib text in many blocks", DeflatePieces(text, kZlibFraming, 9, manyBlocks)},
        {"stored only", DeflatePieces(varied, kZlibFraming, 8, {{0, 0, Z_FINISH}})},
        {"gzip long repeats", Deflate(repeats, kGzipFraming)},
    };
    for (const auto& c : streams) {
        const std::vector<uint8_t>& stream = c.stream;
        for (size_t cut = 2; cut <= stream.size(); cut += (cut < 300 || stream.size() - cut < 300) ? 1 : 211)
            ExpectEverythingDecoded(std::vector<uint8_t>(stream.begin(), stream.begin() + cut),
                                    std::string(c.name) + " cut at " + std::to_string(cut));
        uint32_t state = 5;
        for (int round = 0; round < 100; ++round) {
            std::vector<uint8_t> damaged = stream;
            state = state * 1103515245 + 12345;
            damaged[2 + (state >> 8) % (damaged.size() - 2)] ^= uint8_t(1 << (state % 8));
            if (round % 2) damaged.resize(damaged.size() - (state >> 4) % (damaged.size() / 2));
            ExpectEverythingDecoded(damaged, std::string(c.name) + " damaged, round " + std::to_string(round));
        }
    }
}

} // namespace
