// The cipher of encrypted plugin scripts: RC4 against the published key streams, the key made
// from the pass phrase, and containers made elsewhere.
#include "scripting/PcrCipher.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orbvane;

namespace {

std::string Hex(const uint8_t* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::string Hex(const std::string& bytes) { return Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

}  // namespace

// RFC 6229, the 128-bit key 0x0102...10: the key stream at four offsets. Read through pieces
// of several sizes, the stream must not depend on how the bytes arrive.
TEST(Rc4Stream, PublishedKeyStreamWhateverThePieces)
{
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::pair<size_t, const char*> expected[] = {
        {0, "9ac7cc9a609d1ef7b2932899cde41b97"},
        {16, "5248c4959014126a6e8a84f11d1a9e1c"},
        {240, "065902e4b620f6cc36c8589f66432f2b"},
        {256, "d39d566bc6bce3010768151549f3873f"},
    };
    const std::vector<size_t> pieceSizes[] = {{272}, {1}, {15, 1, 100, 156}, {255, 17}};
    for (const std::vector<size_t>& pieces : pieceSizes) {
        Rc4Stream stream(key, sizeof key);
        std::vector<uint8_t> bytes(272, 0);
        size_t done = 0;
        for (size_t p = 0; done < bytes.size(); ++p) {
            const size_t n = std::min(pieces[p % pieces.size()], bytes.size() - done);
            stream.Apply(bytes.data() + done, n);
            done += n;
        }
        for (const auto& [offset, stream16] : expected)
            EXPECT_EQ(Hex(bytes.data() + offset, 16), stream16) << "offset " << offset << ", first piece " << pieces[0];
    }
}

TEST(PcrCipher, ContainerOfTheBuiltInPassPhrase)
{
    // Made outside the program: RC4 keyed with the MD5 of the built-in pass phrase. Should this
    // fail, containers shipped to users no longer open.
    std::string bytes = "print('hi')\n";
    ASSERT_TRUE(ApplyPcrCipher(bytes, kDefaultPluginPassPhrase));
    EXPECT_EQ(Hex(bytes), "441e37474e9c85e6d379c098");
}

TEST(PcrCipher, RoundTripsAnyBytesAndDependsOnThePassPhrase)
{
    std::string all;
    for (int i = 0; i < 256 * 3; ++i)
        all += char(i * 7);
    const std::string cases[] = {"", std::string("\0", 1), "x", all};
    for (const std::string& plain : cases) {
        std::string bytes = plain;
        ASSERT_TRUE(ApplyPcrCipher(bytes, kDefaultPluginPassPhrase));
        EXPECT_EQ(bytes.size(), plain.size()) << "no header, no padding";
        if (!plain.empty()) {
            EXPECT_NE(bytes, plain);
        }
        std::string other = plain;
        ApplyPcrCipher(other, "another pass phrase");
        if (!plain.empty()) {
            EXPECT_NE(other, bytes);
        }
        ApplyPcrCipher(bytes, kDefaultPluginPassPhrase);
        EXPECT_EQ(bytes, plain) << plain.size() << " bytes";
    }
}
