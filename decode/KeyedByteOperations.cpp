// Add, Sub, And, Or, Xor, shifts, rotations and Invert: one output byte per input byte.
#include "DecodeFamilies.h"

#include <algorithm>

namespace {

// The key is repeated into a block that holds a whole number of keys, so the inner loop reads
// it without a modulo and vectorises.
constexpr size_t kPatternBlock = 16384;

template <typename Op>
void TransformWithKey(const uint8_t* in, size_t n, const std::vector<uint8_t>& key, uint8_t* out, Op op)
{
    const size_t keyLength = key.size();
    const size_t block = keyLength >= kPatternBlock ? keyLength : (kPatternBlock / keyLength) * keyLength;
    std::vector<uint8_t> pattern(block);
    for (size_t i = 0; i < block; ++i)
        pattern[i] = key[i % keyLength];
    for (size_t pos = 0; pos < n; pos += block) {
        const size_t count = std::min(block, n - pos);
        const uint8_t* __restrict src = in + pos;
        const uint8_t* __restrict k = pattern.data();
        uint8_t* __restrict dst = out + pos;
        for (size_t i = 0; i < count; ++i)
            dst[i] = op(src[i], k[i]);
    }
}

} // namespace

void DecodeKeyedBytes(DecodeOperation operation, const uint8_t* in, size_t n, const std::vector<uint8_t>& key,
                      std::vector<uint8_t>& out)
{
    out.resize(n);
    uint8_t* dst = out.data();
    switch (operation) {
    case DecodeAdd:
        TransformWithKey(in, n, key, dst, [](uint8_t b, uint8_t k) { return uint8_t(b + k); });
        break;
    case DecodeSub:
        TransformWithKey(in, n, key, dst, [](uint8_t b, uint8_t k) { return uint8_t(b - k); });
        break;
    case DecodeAnd:
        TransformWithKey(in, n, key, dst, [](uint8_t b, uint8_t k) { return uint8_t(b & k); });
        break;
    case DecodeOr:
        TransformWithKey(in, n, key, dst, [](uint8_t b, uint8_t k) { return uint8_t(b | k); });
        break;
    case DecodeXor:
        TransformWithKey(in, n, key, dst, [](uint8_t b, uint8_t k) { return uint8_t(b ^ k); });
        break;
    case DecodeShiftLeft:
        // Counts of 8..31 shift every bit out of the byte.
        TransformWithKey(in, n, key, dst, [](uint8_t b, uint8_t k) { return uint8_t(uint32_t(b) << (k & 31)); });
        break;
    case DecodeShiftRight:
        // Arithmetic: the byte is signed, so its sign bit is copied in.
        TransformWithKey(in, n, key, dst, [](uint8_t b, uint8_t k) { return uint8_t(int32_t(int8_t(b)) >> (k & 31)); });
        break;
    case DecodeRotateLeft:
        TransformWithKey(in, n, key, dst, [](uint8_t b, uint8_t k) {
            const unsigned r = k & 7;
            return uint8_t((b << r) | (b >> (8 - r)));
        });
        break;
    case DecodeRotateRight:
        TransformWithKey(in, n, key, dst, [](uint8_t b, uint8_t k) {
            const unsigned r = k & 7;
            return uint8_t((b >> r) | (b << (8 - r)));
        });
        break;
    default:
        out.clear();
        break;
    }
}

void InvertBytes(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    // One less, not the bitwise complement: 00 becomes FF, 41 becomes 40.
    out.resize(n);
    uint8_t* __restrict dst = out.data();
    for (size_t i = 0; i < n; ++i)
        dst[i] = uint8_t(in[i] - 1);
}
