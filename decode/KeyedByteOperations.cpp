// Add, Sub, And, Or, Xor, shifts, rotations and Invert: one output byte per input byte.
#include "decode/DecodeFamilies.h"
#include "decode/ResultMemory.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

namespace orbvane {

#endif

namespace {

// The key is repeated into a block that holds a whole number of keys, so the loops read it
// without a modulo. The pattern runs on past the block by one vector, so that a vector read
// starting anywhere in the block sees the key continue.
constexpr size_t kPatternBlock = 16384;
constexpr size_t kLongestVector = 32;

struct KeyPattern {
    explicit KeyPattern(const std::vector<uint8_t>& key)
        : block(key.size() >= kPatternBlock ? key.size() : (kPatternBlock / key.size()) * key.size()),
          bytes(block + kLongestVector)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = key[i % key.size()];
    }
    size_t block;
    std::vector<uint8_t> bytes;
};

template <typename Op>
void TransformWithKey(const uint8_t* in, size_t n, const std::vector<uint8_t>& key, uint8_t* out, Op op)
{
    const KeyPattern pattern(key);
    for (size_t pos = 0; pos < n; pos += pattern.block) {
        const size_t count = std::min(pattern.block, n - pos);
        const uint8_t* __restrict src = in + pos;
        const uint8_t* __restrict k = pattern.bytes.data();
        uint8_t* __restrict dst = out + pos;
        for (size_t i = 0; i < count; ++i)
            dst[i] = op(src[i], k[i]);
    }
}

// Byte arithmetic that vector units do directly. Large results of these are written with
// streaming stores: they are not read again soon, and going around the cache spares reading
// every destination line before it is overwritten.
enum class LaneOp { Add, Sub, And, Or, Xor };

// For single bytes and for GCC vectors of bytes alike. Always inlined, so the 32-byte vector
// form only ever lives inside the AVX2 loop.
template <LaneOp Op, typename V>
__attribute__((always_inline)) inline V Combine(V b, V k)
{
    if constexpr (Op == LaneOp::Add) return V(b + k);
    if constexpr (Op == LaneOp::Sub) return V(b - k);
    if constexpr (Op == LaneOp::And) return V(b & k);
    if constexpr (Op == LaneOp::Or) return V(b | k);
    if constexpr (Op == LaneOp::Xor) return V(b ^ k);
}

#if defined(__x86_64__)
constexpr size_t kStreamingThreshold = size_t(1) << 20;

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint8_t Bytes32 __attribute__((vector_size(32)));

template <LaneOp Op>
void StreamVectorsSse2(const uint8_t* src, const uint8_t* k, uint8_t* dst, size_t vectors)
{
#pragma GCC unroll 4
    for (size_t v = 0; v < vectors; ++v) {
        Bytes16 b, kv;
        std::memcpy(&b, src + 16 * v, 16);
        std::memcpy(&kv, k + 16 * v, 16);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 16 * v), __m128i(Combine<Op>(b, kv)));
    }
}

template <LaneOp Op>
__attribute__((target("avx2"))) void StreamVectorsAvx2(const uint8_t* src, const uint8_t* k, uint8_t* dst, size_t vectors)
{
#pragma GCC unroll 4
    for (size_t v = 0; v < vectors; ++v) {
        Bytes32 b, kv;
        std::memcpy(&b, src + 32 * v, 32);
        std::memcpy(&kv, k + 32 * v, 32);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + 32 * v), __m256i(Combine<Op>(b, kv)));
    }
}

template <LaneOp Op>
void CombineWithKey(const uint8_t* in, size_t n, const std::vector<uint8_t>& key, uint8_t* out)
{
    if (n < kStreamingThreshold) {
        TransformWithKey(in, n, key, out, Combine<Op, uint8_t>);
        return;
    }
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const size_t width = avx2 ? 32 : 16;
    const KeyPattern pattern(key);
    const uint8_t* k = pattern.bytes.data();
    size_t i = 0, at = 0;  // at: i's place in the pattern block
    auto scalarUpTo = [&](size_t end) {
        for (; i < end; ++i) {
            out[i] = Combine<Op>(in[i], k[at]);
            if (++at == pattern.block) at = 0;
        }
    };
    scalarUpTo(std::min(n, size_t(-reinterpret_cast<uintptr_t>(out) % width)));
    while (n - i >= width) {
        // Whole vectors up to the pattern's wrap, the last one reading into its run-on.
        const size_t vectors = std::min((pattern.block - at + width - 1) / width, (n - i) / width);
        if (avx2)
            StreamVectorsAvx2<Op>(in + i, k + at, out + i, vectors);
        else
            StreamVectorsSse2<Op>(in + i, k + at, out + i, vectors);
        i += vectors * width;
        at += vectors * width;
        if (at >= pattern.block) at -= pattern.block;
    }
    _mm_sfence();
    scalarUpTo(n);
}
#else
template <LaneOp Op>
void CombineWithKey(const uint8_t* in, size_t n, const std::vector<uint8_t>& key, uint8_t* out)
{
    TransformWithKey(in, n, key, out, Combine<Op, uint8_t>);
}
#endif

} // namespace

void DecodeKeyedBytes(DecodeOperation operation, const uint8_t* in, size_t n, const std::vector<uint8_t>& key,
                      std::vector<uint8_t>& out)
{
    ReserveResult(out, n);
    out.resize(n);
    uint8_t* dst = out.data();
    switch (operation) {
    case DecodeAdd:
        CombineWithKey<LaneOp::Add>(in, n, key, dst);
        break;
    case DecodeSub:
        CombineWithKey<LaneOp::Sub>(in, n, key, dst);
        break;
    case DecodeAnd:
        CombineWithKey<LaneOp::And>(in, n, key, dst);
        break;
    case DecodeOr:
        CombineWithKey<LaneOp::Or>(in, n, key, dst);
        break;
    case DecodeXor:
        CombineWithKey<LaneOp::Xor>(in, n, key, dst);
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
    DecodeKeyedBytes(DecodeSub, in, n, {1}, out);
}

}  // namespace orbvane
