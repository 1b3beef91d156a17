/*
 * Checks that SniffViewMode picks Text or Hex from a buffer's leading bytes, and that PathHash
 * gives the lowercase hex MD5 of a path's bytes. Repeat and Concat build each case's bytes, and
 * one loop runs all the cases, naming any case that fails.
 */
#include "document/ContentSniffer.h"
#include "document/PathBytes.h"
#include "document/PathHash.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace orbvane;

namespace {

struct SniffCase {
    const char* name;
    std::vector<uint8_t> bytes;
    ViewMode expected;
};

// Concat takes its first vector by value, so it appends to a copy and leaves the caller's vector
// as it was.
std::vector<uint8_t> Repeat(uint8_t b, size_t n) { return std::vector<uint8_t>(n, b); }
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(Sniffing, DecidesByTheFirst2048Bytes)
{
    // The cases pin both limits from each side. 75 text bytes out of 100 stays Text, but 74 turns
    // Hex. Zeros turn the buffer Hex once their whole-number percentage passes 10: 11 of 100 is
    // 11, and 226 of 2048 also rounds down to 11.
    const std::vector<SniffCase> cases = {
        {"empty", {}, ViewMode::Text},
        {"plain text", Repeat('a', 100), ViewMode::Text},
        {"tabs and line ends count", Concat(Repeat('\t', 10), Concat(Repeat('\r', 10), Repeat('\n', 10))), ViewMode::Text},
        {"2048 text bytes then binary", Concat(Repeat('x', 2048), Repeat(0xFF, 100000)), ViewMode::Text},
        {"closing brace is not text", Repeat('}', 100), ViewMode::Hex},
        {"tilde is not text", Repeat('~', 100), ViewMode::Hex},
        {"exactly 75 percent text", Concat(Repeat('a', 75), Repeat(0x80, 25)), ViewMode::Text},
        {"74 percent text", Concat(Repeat('a', 74), Repeat(0x80, 26)), ViewMode::Hex},
        // 225 of 2048 is 10.98 percent: integer division makes it 10, under the limit.
        {"225 zeros in 2048", Concat(Repeat(0, 225), Repeat('a', 1823)), ViewMode::Text},
        {"226 zeros in 2048", Concat(Repeat(0, 226), Repeat('a', 1822)), ViewMode::Hex},
        {"11 zeros in 100", Concat(Repeat(0, 11), Repeat('a', 89)), ViewMode::Hex},
        {"one random byte", {0xE9}, ViewMode::Hex},
    };
    // The empty case passes a length of zero, with a data pointer that may be null, and must still
    // give Text.
    for (const auto& c : cases)
        EXPECT_EQ(SniffViewMode(c.bytes.data(), int64_t(c.bytes.size())), c.expected) << c.name;
}

TEST(PathHashTest, IsLowercaseMd5OfThePath)
{
    EXPECT_EQ(PathHash(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // A null QString hashes as no bytes at all, giving the well-known MD5 of empty input.
    EXPECT_EQ(PathHash(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    // Of the name's bytes (hashlib.md5(b'/s/a\xff') and b'/s/a\xfe'): two names that differ only
    // in bytes that are not UTF-8 keep their bookmarks apart.
    EXPECT_EQ(PathHash(PathFromBytes("/s/a\xff")), QStringLiteral("ee30bc991903b48558cb136e40906bdb"));
    EXPECT_EQ(PathHash(PathFromBytes("/s/a\xfe")), QStringLiteral("0ffb354e4fb62b39181f6318831ed96a"));
}
