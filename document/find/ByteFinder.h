#pragma once
// Forward search for a byte pattern in a contiguous buffer, exact or with ASCII letters
// folded. Candidates are filtered 16 positions at a time on the two rarest pattern bytes,
// then verified, so long runs of common bytes do not slow the scan down.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace orbvane {

class ByteFinder {
public:
    static constexpr size_t NotFound = static_cast<size_t>(-1);

    ByteFinder(const QByteArray& pattern, bool foldAsciiCase);

    size_t length() const { return static_cast<size_t>(pattern_.size()); }

    // The first m with from <= m and m + length() <= end (end <= size of data), or NotFound.
    size_t Find(const uint8_t* data, size_t end, size_t from) const;

private:
    bool MatchesAt(const uint8_t* at) const;
    size_t FindScalar(const uint8_t* data, size_t lastStart, size_t from) const;

    QByteArray pattern_;  // lower-cased when folding
    bool fold_;
    size_t rareA_ = 0, rareB_ = 0;          // positions in the pattern of the two filter bytes
    uint8_t aLow_ = 0, aHigh_ = 0;          // the byte at rareA_ in either case (equal when exact)
    uint8_t bLow_ = 0, bHigh_ = 0;
};

inline uint8_t FoldAscii(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') ? uint8_t(c | 0x20) : c;
}

}  // namespace orbvane
