// Inflate over streams made here with zlib's own deflate: gzip, zlib and raw framing, streams
// larger than the output window, the error texts, and cut or damaged streams against the plain
// loop over a 4096-byte window that defines where a partial result ends.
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

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& input, std::string& error)
{
    return RunDecode(input, {}, DecodeInflate, &error);
}

// The defining loop, kept as plain as it can be: the whole input offered, a 4096-byte window,
// stop when the input is used up, the stream ends or zlib fails.
std::vector<uint8_t> WindowLoop(const std::vector<uint8_t>& input, std::string& error)
{
    z_stream s{};
    s.next_in = const_cast<Bytef*>(input.data());
    EXPECT_EQ(inflateInit2(&s, 47), Z_OK);
    s.avail_in = uInt(input.size());
    std::vector<uint8_t> out;
    int ret = Z_OK;
    while (s.avail_in > 0 && ret == Z_OK) {
        uint8_t window[4096];
        s.next_out = window;
        s.avail_out = sizeof window;
        ret = inflate(&s, Z_FULL_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) {
            out.clear();
            error = ret == Z_DATA_ERROR ? "ZLib Error: data error" : ret == Z_NEED_DICT ? "ZLib Error: need dict"
                                                                                         : "other " + std::to_string(ret);
            break;
        }
        out.insert(out.end(), window, window + (sizeof window - s.avail_out));
    }
    inflateEnd(&s);
    return out;
}

void ExpectSameAsWindowLoop(const std::vector<uint8_t>& input, const std::string& what)
{
    std::string expectedError, error = "stale";
    const std::vector<uint8_t> expected = WindowLoop(input, expectedError);
    const std::vector<uint8_t> result = Inflate(input, error);
    EXPECT_EQ(error, expectedError) << what;
    EXPECT_EQ(result.size(), expected.size()) << what;
    EXPECT_TRUE(result == expected) << what;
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
    std::vector<uint8_t> input = Deflate(data, kGzipFraming);
    input.insert(input.end(), {'t', 'r', 'a', 'i', 'l'});
    std::string error;
    EXPECT_EQ(Inflate(input, error), data);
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
        {"raw deflate", Deflate(data, kRawFraming), "ZLib Error: data error"},
        {"not compressed", SampleText(100), "ZLib Error: data error"},
        {"corrupt body", corrupt, "ZLib Error: data error"},
        {"preset dictionary", Deflate(data, kZlibFraming, "abcdefgh"), "ZLib Error: need dict"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(Inflate(c.input, error).empty()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(Inflate, EmptyStreamProducesNothingWithoutError)
{
    std::string error;
    EXPECT_TRUE(Inflate(Deflate({}, kGzipFraming), error).empty());
    EXPECT_EQ(error, "");
}

TEST(Inflate, OnlyTheFirstStreamCounts)
{
    const std::vector<uint8_t> first = SampleText(70000);
    const std::vector<uint8_t> second = SampleText(5000);
    std::vector<uint8_t> gzip = Deflate(first, kGzipFraming);
    std::vector<uint8_t> zlib = Deflate(first, kZlibFraming);
    auto followedBy = [](std::vector<uint8_t> stream, const std::vector<uint8_t>& tail) {
        stream.insert(stream.end(), tail.begin(), tail.end());
        return stream;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> input;
    } cases[] = {
        {"second gzip member", followedBy(gzip, Deflate(second, kGzipFraming))},
        {"zlib stream after zlib stream", followedBy(zlib, Deflate(second, kZlibFraming))},
        // A gzip member states its length in its last four bytes; trailing bytes change them.
        {"tail claims 4 GiB", followedBy(gzip, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"tail claims one byte", followedBy(gzip, {0x01, 0x00, 0x00, 0x00})},
        {"tail claims twice the length", followedBy(gzip, {0xE0, 0x22, 0x02, 0x00})},
    };
    for (const auto& c : cases) {
        std::string error = "stale";
        EXPECT_EQ(Inflate(c.input, error), first) << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

// Results far beyond any first guess of their size: a megabyte-scale run of one byte.
TEST(Inflate, ResultsThatExpandManyTimes)
{
    std::vector<uint8_t> data(size_t(6) << 20, 'z');
    data[12345] = 'a';
    data[data.size() - 2] = 'b';
    for (int framing : {kGzipFraming, kZlibFraming}) {
        std::string error;
        EXPECT_TRUE(Inflate(Deflate(data, framing), error) == data) << framing;
        EXPECT_EQ(error, "");
    }
    // The last four bytes state the length of a short second member, not of the first.
    std::vector<uint8_t> twoMembers = Deflate(data, kGzipFraming);
    const std::vector<uint8_t> second = Deflate(std::vector<uint8_t>(100, 'y'), kGzipFraming);
    twoMembers.insert(twoMembers.end(), second.begin(), second.end());
    std::string error;
    EXPECT_TRUE(Inflate(twoMembers, error) == data);
}

// Where a cut or damaged stream stops is defined by the 4096-byte window loop, including the
// partial window at the end: cut at every byte near the start and the end and all along the
// middle, and with bytes flipped.
TEST(Inflate, CutAndDamagedStreamsEndAsTheWindowLoopEnds)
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
        for (size_t cut = 1; cut <= stream.size(); cut += (cut < 300 || stream.size() - cut < 300) ? 1 : 211)
            ExpectSameAsWindowLoop(std::vector<uint8_t>(stream.begin(), stream.begin() + cut),
                                   std::string(c.name) + " cut at " + std::to_string(cut));
        uint32_t state = 5;
        for (int round = 0; round < 100; ++round) {
            std::vector<uint8_t> damaged = stream;
            state = state * 1103515245 + 12345;
            damaged[(state >> 8) % damaged.size()] ^= uint8_t(1 << (state % 8));
            if (round % 2) damaged.resize(damaged.size() - (state >> 4) % (damaged.size() / 2));
            ExpectSameAsWindowLoop(damaged, std::string(c.name) + " damaged, round " + std::to_string(round));
        }
    }
}

// A block that ends exactly at a multiple of 4096 is followed by a long table header. The
// window that filled up there goes on reading that header, and the first code after it, with no
// room left; if the input ends there, the result ends at the block's end.
TEST(Inflate, CutInTheHeaderAfterABlockEndingAtAWindowEdge)
{
    const std::vector<uint8_t> data = VariedBytes(3 * 4096 + 50000, 7);
    for (size_t edge : {size_t(4096), size_t(3 * 4096)}) {
        for (int framing : {kGzipFraming, kZlibFraming}) {
            std::vector<size_t> pieceEnds;
            const std::vector<uint8_t> stream =
                DeflatePieces(data, framing, 8, {{edge, 0, Z_FULL_FLUSH}, {0, 9, Z_FINISH}}, &pieceEnds);
            const size_t headerStart = pieceEnds.front();
            for (size_t cut = headerStart + 1; cut < headerStart + 400; ++cut) {
                const std::vector<uint8_t> input(stream.begin(), stream.begin() + cut);
                const std::string what = "edge " + std::to_string(edge) + " framing " + std::to_string(framing) +
                                         " cut " + std::to_string(cut - headerStart) + " into the header";
                ExpectSameAsWindowLoop(input, what);
                std::string error;
                const std::vector<uint8_t> result = Inflate(input, error);
                ASSERT_GE(result.size(), edge) << what;
                EXPECT_TRUE(std::equal(result.begin(), result.end(), data.begin())) << what;
            }
            // The fixture is what it claims: some cuts end inside the header, right at the edge.
            std::string error;
            EXPECT_EQ(Inflate(std::vector<uint8_t>(stream.begin(), stream.begin() + headerStart + 100), error).size(), edge);
        }
    }
}

// Once the input is used up the loop stops: a cut stream gives what was decoded so far.
TEST(Inflate, TruncatedStreamGivesItsDecodedPrefix)
{
    const std::vector<uint8_t> data = SampleText(200000);
    std::vector<uint8_t> input = Deflate(data, kGzipFraming);
    input.resize(input.size() / 2);
    std::string error;
    const std::vector<uint8_t> result = Inflate(input, error);
    EXPECT_EQ(error, "");
    ASSERT_FALSE(result.empty());
    ASSERT_LT(result.size(), data.size());
    EXPECT_TRUE(std::equal(result.begin(), result.end(), data.begin()));
}

} // namespace
