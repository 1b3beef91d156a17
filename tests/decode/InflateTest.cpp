// Inflate over streams made here with zlib's own deflate: gzip, zlib and raw framing, streams
// larger than the output window, and the error texts.
#include "decode/DecodeOperation.h"
#include "decode/RunDecode.h"

#include <gtest/gtest.h>
#include <zlib.h>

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
