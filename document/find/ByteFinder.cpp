#include "document/find/ByteFinder.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>

namespace orbvane {

#endif

namespace {

// Rough commonness of a byte in executables and text: higher is more common.
int Commonness(uint8_t c)
{
    if (c == 0x00) return 255;
    if (c == 0xFF) return 200;
    if (c == ' ' || c == 'e' || c == 't') return 190;
    if (c >= 'a' && c <= 'z') return 150;
    if (c == '\n' || c == '\r' || c == 0x01) return 140;
    if ((c >= '0' && c <= '9') || c == '_') return 120;
    if (c >= 'A' && c <= 'Z') return 110;
    if (c < 0x20) return 100;
    if (c < 0x80) return 90;
    return 60;
}

int CommonnessFolded(uint8_t lower, bool fold)
{
    if (fold && lower >= 'a' && lower <= 'z')
        return Commonness(lower) + Commonness(uint8_t(lower - 0x20));
    return Commonness(lower);
}

uint8_t UpperIfLetter(uint8_t c, bool fold)
{
    return (fold && c >= 'a' && c <= 'z') ? uint8_t(c - 0x20) : c;
}

}  // namespace

ByteFinder::ByteFinder(const QByteArray& pattern, bool foldAsciiCase) : pattern_(pattern), fold_(foldAsciiCase)
{
    if (fold_) {
        for (auto& c : pattern_)
            c = char(FoldAscii(uint8_t(c)));
    }
    const size_t n = length();
    if (n == 0) return;
    auto at = [&](size_t i) { return uint8_t(pattern_[qsizetype(i)]); };
    // The rarest byte, then the rarest at another position (the last one when all tie).
    rareA_ = 0;
    for (size_t i = 1; i < n; ++i)
        if (CommonnessFolded(at(i), fold_) < CommonnessFolded(at(rareA_), fold_)) rareA_ = i;
    rareB_ = rareA_;
    if (n > 1) {
        rareB_ = rareA_ == n - 1 ? 0 : n - 1;
        for (size_t i = 0; i < n; ++i)
            if (i != rareA_ && at(i) != at(rareA_) &&
                CommonnessFolded(at(i), fold_) < CommonnessFolded(at(rareB_), fold_))
                rareB_ = i;
    }
    aLow_ = at(rareA_);
    aHigh_ = UpperIfLetter(aLow_, fold_);
    bLow_ = at(rareB_);
    bHigh_ = UpperIfLetter(bLow_, fold_);
}

bool ByteFinder::MatchesAt(const uint8_t* at) const
{
    const auto* p = reinterpret_cast<const uint8_t*>(pattern_.constData());
    const size_t n = length();
    if (!fold_) return std::memcmp(at, p, n) == 0;
    for (size_t i = 0; i < n; ++i)
        if (FoldAscii(at[i]) != p[i]) return false;
    return true;
}

size_t ByteFinder::FindScalar(const uint8_t* data, size_t lastStart, size_t from) const
{
    for (size_t m = from; m <= lastStart; ++m) {
        const uint8_t a = data[m + rareA_];
        if ((a == aLow_ || a == aHigh_) && MatchesAt(data + m)) return m;
    }
    return NotFound;
}

size_t ByteFinder::Find(const uint8_t* data, size_t end, size_t from) const
{
    const size_t n = length();
    if (n == 0 || end < n || from > end - n) return NotFound;
    const size_t lastStart = end - n;
    size_t m = from;
#if defined(__SSE2__)
    const __m128i aLow = _mm_set1_epi8(char(aLow_)), aHigh = _mm_set1_epi8(char(aHigh_));
    const __m128i bLow = _mm_set1_epi8(char(bLow_)), bHigh = _mm_set1_epi8(char(bHigh_));
    // Every load below stays inside [m, m + 15 + n - 1] <= lastStart + n - 1 < end.
    for (; lastStart >= 15 && m <= lastStart - 15; m += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + m + rareA_));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + m + rareB_));
        const __m128i ea = _mm_or_si128(_mm_cmpeq_epi8(va, aLow), _mm_cmpeq_epi8(va, aHigh));
        const __m128i eb = _mm_or_si128(_mm_cmpeq_epi8(vb, bLow), _mm_cmpeq_epi8(vb, bHigh));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(ea, eb)));
        while (mask) {
            const size_t candidate = m + size_t(__builtin_ctz(mask));
            if (MatchesAt(data + candidate)) return candidate;
            mask &= mask - 1;
        }
    }
#endif
    return FindScalar(data, lastStart, m);
}

}  // namespace orbvane
