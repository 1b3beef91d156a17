// Base64 with the standard alphabet. Every group of four characters is decoded by itself, so
// padded groups may follow one another; characters outside the alphabet are skipped, and
// counted unless they are line breaks, so that text which is mostly not Base64 is told apart
// from wrapped Base64.
#include "decode/DecodeFamilies.h"
#include "decode/ResultMemory.h"

#include <array>
#include <cstring>

namespace orbvane {

namespace {

constexpr uint8_t kSkip = 0xFF;
constexpr uint8_t kPad = 64;
// A '=' that is not in a pad place of its group counts as this value.
constexpr uint8_t kPadAsValue = 61;

constexpr std::array<uint8_t, 256> MakeValueTable()
{
    std::array<uint8_t, 256> table{};
    for (auto& v : table) v = kSkip;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) table[uint8_t(alphabet[i])] = uint8_t(i);
    table[uint8_t('=')] = kPad;
    return table;
}

constexpr std::array<uint8_t, 256> kValues = MakeValueTable();

// The clean case, four alphabet characters in a row, takes one lookup per character into a
// table of values already moved to their place in the 24 bits of the group; anything else (a
// skipped character, '=') sets a bit above them and sends the group to the general loop.
constexpr uint32_t kNotClean = uint32_t(1) << 24;

constexpr std::array<uint32_t, 256> MakePlacedTable(int shift)
{
    std::array<uint32_t, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = kValues[c] < kPad ? uint32_t(kValues[c]) << shift : kNotClean;
    return table;
}

constexpr std::array<uint32_t, 256> kPlaced0 = MakePlacedTable(18);
constexpr std::array<uint32_t, 256> kPlaced1 = MakePlacedTable(12);
constexpr std::array<uint32_t, 256> kPlaced2 = MakePlacedTable(6);
constexpr std::array<uint32_t, 256> kPlaced3 = MakePlacedTable(0);

inline uint32_t CleanGroup(const uint8_t* p)
{
    return kPlaced0[p[0]] | kPlaced1[p[1]] | kPlaced2[p[2]] | kPlaced3[p[3]];
}

// Writes the three bytes of a group with one four-byte store; the fourth byte is scratch that
// the next group, or the final size, does away with.
inline void StoreGroup(uint32_t bits, uint8_t* dst)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint32_t bytes = __builtin_bswap32(bits << 8);
#else
    const uint32_t bytes = bits << 8;
#endif
    std::memcpy(dst, &bytes, 4);
}

uint8_t* WriteGroup(const uint8_t g[4], uint8_t* dst)
{
    auto value = [](uint8_t v) { return uint32_t(v == kPad ? kPadAsValue : v); };
    const uint32_t bits = value(g[0]) << 18 | value(g[1]) << 12 | value(g[2]) << 6 | value(g[3]);
    *dst++ = uint8_t(bits >> 16);
    if (g[2] == kPad && g[3] == kPad) return dst;
    *dst++ = uint8_t(bits >> 8);
    if (g[3] == kPad) return dst;
    *dst++ = uint8_t(bits);
    return dst;
}

bool IsLineBreak(uint8_t c) { return c == '\r' || c == '\n'; }

} // namespace

void DecodeBase64Groups(const uint8_t* in, size_t n, std::vector<uint8_t>& out, size_t& skipped)
{
    skipped = 0;
    // One byte more than the largest result: room for the scratch byte of the last store.
    ReserveResult(out, n / 4 * 3 + 1);
    out.resize(n / 4 * 3 + 1);
    uint8_t* const begin = out.data();
    uint8_t* dst = begin;
    uint8_t group[4];
    int filled = 0;
    size_t i = 0;
    while (i < n) {
        if (filled == 0) {
            // Two groups per step while both are clean, then one; wrapped text breaks the run
            // only once in every dozen or more groups.
            while (i + 8 <= n) {
                const uint32_t first = CleanGroup(in + i), second = CleanGroup(in + i + 4);
                if ((first | second) & kNotClean) break;
                StoreGroup(first, dst);
                StoreGroup(second, dst + 3);
                dst += 6;
                i += 8;
            }
            if (i + 4 <= n) {
                const uint32_t bits = CleanGroup(in + i);
                if (!(bits & kNotClean)) {
                    StoreGroup(bits, dst);
                    dst += 3;
                    i += 4;
                    continue;
                }
            }
            if (i >= n) break;
        }
        const uint8_t v = kValues[in[i++]];
        if (v == kSkip) {
            skipped += !IsLineBreak(in[i - 1]);
            continue;
        }
        group[filled++] = v;
        if (filled == 4) {
            dst = WriteGroup(group, dst);
            filled = 0;
        }
    }
    // A final group of fewer than four characters is ignored, and counted as skipped.
    skipped += size_t(filled);
    out.resize(size_t(dst - begin));
}

}  // namespace orbvane
