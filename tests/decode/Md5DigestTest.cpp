// MD5 fed in pieces gives the digest of the whole, wherever the pieces are cut.
#include "decode/DecodeOperation.h"
#include "decode/Md5Digest.h"
#include "decode/RunDecode.h"

#include <gtest/gtest.h>

#include <string>

using namespace orbvane;

namespace {

// A fixed-seed linear congruential sequence gives the same bytes on every run; each byte is bits
// 16 to 23 of the state.
std::vector<uint8_t> Sample(size_t size)
{
    std::vector<uint8_t> data(size);
    uint32_t state = 7;
    for (auto& b : data) {
        state = state * 1103515245 + 12345;
        b = uint8_t(state >> 16);
    }
    return data;
}

TEST(Md5Digest, PiecesGiveTheDigestOfTheWhole)
{
    const std::vector<uint8_t> data = Sample(1000);
    // MD5 works in 64-byte blocks and padding needs nine bytes, so sizes around 55, 56, 63, 64 and
    // 65 cover one and two padding blocks.
    for (size_t size : {size_t(1), size_t(55), size_t(56), size_t(63), size_t(64), size_t(65), size_t(1000)}) {
        // The digest that RunDecode gives for the whole input in one call is the reference, as hex
        // text.
        const std::vector<uint8_t> whole = RunDecode(std::vector<uint8_t>(data.begin(), data.begin() + size), {},
                                                     DecodeComputeMd5);
        // Cuts at 0 and at size make one piece empty, which Update must accept.
        for (size_t cut : {size_t(0), size_t(1), size / 2, size}) {
            Md5Digest digest;
            digest.Update(data.data(), cut);
            digest.Update(data.data() + cut, size - cut);
            EXPECT_EQ(digest.HexDigest(), std::string(whole.begin(), whole.end())) << size << " cut at " << cut;
        }
    }
}

TEST(Md5Digest, NothingHashedHasItsOwnDigestAndADigestIsGivenOnce)
{
    Md5Digest digest;
    // This is the well-known MD5 of empty input.
    EXPECT_EQ(digest.HexDigest(), "d41d8cd98f00b204e9800998ecf8427e");
    // After a digest has been given, a second call returns an empty string.
    EXPECT_EQ(digest.HexDigest(), "");

    Md5Digest abc;
    abc.Update(reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_EQ(abc.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
