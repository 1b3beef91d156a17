// Base64 with the standard alphabet. Every group of four characters is decoded by itself, so
// padded groups may follow one another; characters outside the alphabet and '=' are skipped.
#include "decode/DecodeFamilies.h"
#include "decode/ResultMemory.h"

#include <array>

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

} // namespace

void DecodeBase64Groups(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    ReserveResult(out, n / 4 * 3);
    out.resize(n / 4 * 3);
    uint8_t* const begin = out.data();
    uint8_t* dst = begin;
    uint8_t group[4];
    int filled = 0;
    size_t i = 0;
    while (i < n) {
        if (filled == 0) {
            // Fast path: four alphabet characters in a row (no '=', nothing to skip).
            while (i + 4 <= n) {
                const uint8_t a = kValues[in[i]], b = kValues[in[i + 1]], c = kValues[in[i + 2]], d = kValues[in[i + 3]];
                if ((a | b | c | d) & 0xC0) break;
                const uint32_t bits = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | d;
                dst[0] = uint8_t(bits >> 16);
                dst[1] = uint8_t(bits >> 8);
                dst[2] = uint8_t(bits);
                dst += 3;
                i += 4;
            }
            if (i >= n) break;
        }
        const uint8_t v = kValues[in[i++]];
        if (v == kSkip) continue;
        group[filled++] = v;
        if (filled == 4) {
            dst = WriteGroup(group, dst);
            filled = 0;
        }
    }
    // A final group of fewer than four characters is ignored.
    out.resize(size_t(dst - begin));
}

}  // namespace orbvane
