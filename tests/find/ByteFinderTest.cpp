// The vectorised scan against a plain byte-by-byte search.
#include "document/find/ByteFinder.h"
#include "document/find/WordBoundary.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace orbvane;

namespace {

size_t NaiveFind(const std::string& data, size_t end, size_t from, const std::string& pattern, bool fold)
{
    const size_t n = pattern.size();
    for (size_t m = from; n > 0 && m + n <= end; ++m) {
        bool same = true;
        for (size_t i = 0; i < n && same; ++i) {
            uint8_t a = uint8_t(data[m + i]), b = uint8_t(pattern[i]);
            same = fold ? FoldAscii(a) == FoldAscii(b) : a == b;
        }
        if (same) return m;
    }
    return ByteFinder::NotFound;
}

TEST(ByteFinder, AgreesWithPlainSearchOnRandomBuffers)
{
    std::mt19937 rng(7);
    const std::string alphabets[] = {"ab", "aAbB", std::string("\x00\xff\x4d\x5a", 4), "xyzXYZ0_ \xe9\xc9"};
    for (int round = 0; round < 4000; ++round) {
        const std::string& alphabet = alphabets[round % 4];
        auto pick = [&] { return alphabet[rng() % alphabet.size()]; };
        std::string data(rng() % 70, '\0');
        for (char& c : data) c = pick();
        std::string pattern(1 + rng() % 5, '\0');
        for (char& c : pattern) c = pick();
        const bool fold = rng() % 2;
        const size_t end = data.empty() ? 0 : rng() % (data.size() + 1);
        const size_t from = rng() % (end + 2);
        const ByteFinder finder(QByteArray(pattern.data(), qsizetype(pattern.size())), fold);
        ASSERT_EQ(finder.Find(reinterpret_cast<const uint8_t*>(data.data()), end, from),
                  NaiveFind(data, end, from, pattern, fold))
            << "data '" << data << "' pattern '" << pattern << "' end " << end << " from " << from;
    }
}

TEST(ByteFinder, FindsAtBothEndsOfALongBufferAndNeverBeyondItsEnd)
{
    std::string data(1000, 'e');
    data.replace(0, 3, "MZ\x90");
    data.replace(997, 3, "MZ\x90");
    const ByteFinder finder("MZ\x90", false);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    EXPECT_EQ(finder.Find(bytes, data.size(), 0), 0u);
    EXPECT_EQ(finder.Find(bytes, data.size(), 1), 997u);
    EXPECT_EQ(finder.Find(bytes, 999, 1), ByteFinder::NotFound);
}

}  // namespace
