#pragma once
// A picture of a whole document: its bytes cut into bands, each described by the entropy of
// its bytes (0 to 8 bits per byte) and a class (zeros, text, high entropy, other). A band
// longer than a few windows is judged from windows spread over it, so a document of any
// size costs the same reading. Holes of sparse files count as zeros without being read.
#include "document/ByteStore.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace orbvane {

enum class BandKind : uint8_t { Pending, Zeros, Text, Mixed, High };

struct EntropyBand {
    float entropy = 0;  // bits per byte
    BandKind kind = BandKind::Pending;
};

// Entropy at or above this, in bits per byte, is what compressed or encrypted data shows.
constexpr double kHighEntropy = 7.2;

struct ByteHistogram {
    uint64_t count[256] = {};
    uint64_t total = 0;
    void Add(const uint8_t* bytes, size_t size);
    void AddZeros(uint64_t n);
};

// Shannon entropy of the counts, and the class: all zeros; text (nine in ten bytes
// printable ASCII or tab and line breaks); high entropy; otherwise mixed.
EntropyBand ClassifyHistogram(const ByteHistogram& histogram);

// How a document of a length is cut: at most maxBands bands of at least minBandBytes (one
// band for shorter documents), band i covering [Start(i), Start(i + 1)).
class EntropyLayout {
public:
    EntropyLayout() = default;
    EntropyLayout(Offset length, int maxBands = 1024, Offset minBandBytes = 256);
    Offset Length() const { return length_; }
    int Bands() const { return bands_; }
    Offset Start(int band) const;
    // The band holding offset (the last for offsets at or past the end).
    int BandAt(Offset offset) const;

private:
    Offset length_ = 0;
    int bands_ = 0;
};

struct ByteWindow {
    Offset start = 0;
    Offset end = 0;
};

// The windows a band is judged from: the whole band up to kWholeBandBytes, else
// kSampleWindows windows of kSampleBytes spread evenly, the first at its start and the
// last at its end.
constexpr Offset kWholeBandBytes = 64 * 1024;
constexpr int kSampleWindows = 4;
constexpr Offset kSampleBytes = 16 * 1024;
std::vector<ByteWindow> SampleWindows(Offset start, Offset end);

// What a batch of windows holds: the bytes of every window's data one after the other, and
// for each window how many of those bytes are its own and how many zeros its holes hold.
struct WindowBytes {
    std::vector<uint8_t> bytes;
    std::vector<size_t> byteCounts;
    std::vector<Offset> holeZeros;
};
// Reads the windows from a store, through its runs, so that holes are counted and not
// read. Runs where the store may be read (the thread that edits it).
void ReadWindows(IByteStore& store, const std::vector<ByteWindow>& windows, WindowBytes& out);

// Judges every band of a layout, a batch of bands at a time: fetch reads a batch's windows
// (false: stop), deliver takes each batch's bands in order. Stops soon after cancelled is
// set. Runs on a worker; fetch and deliver decide how to reach the store and the display.
using EntropyFetch = std::function<bool(const std::vector<ByteWindow>& windows, WindowBytes& out)>;
using EntropyDeliver = std::function<void(int firstBand, std::vector<EntropyBand> bands)>;
void ScanEntropy(const EntropyLayout& layout, const EntropyFetch& fetch, const EntropyDeliver& deliver,
                 const std::atomic<bool>& cancelled);

}  // namespace orbvane
