/*
 * Classifies a document's bytes band by band from byte histograms. EntropyLayout spreads bands
 * evenly over the length, SampleWindows picks each band's byte ranges, and ReadWindows fills those
 * ranges from a store. ScanEntropy gathers the windows of up to 16 bands, has fetch fill them,
 * rebuilds one histogram per band from the flat buffer and delivers the classified bands with the
 * batch's first index.
 */
#include "document/EntropyBands.h"

#include <algorithm>
#include <cmath>

namespace orbvane {

namespace {

// Bands read in one trip to the store: at most about a megabyte of windows.
constexpr int kBandsPerBatch = 16;

bool IsTextByte(int b)
{
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
}

}  // namespace

void ByteHistogram::Add(const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        ++count[bytes[i]];
    total += size;
}

void ByteHistogram::AddZeros(uint64_t n)
{
    count[0] += n;
    total += n;
}

EntropyBand ClassifyHistogram(const ByteHistogram& histogram)
{
    EntropyBand band;
    if (histogram.total == 0) {
        band.kind = BandKind::Zeros;
        return band;
    }
    double entropy = 0;
    uint64_t text = 0;
    for (int b = 0; b < 256; ++b) {
        const uint64_t n = histogram.count[b];
        if (n == 0)
            continue;
        const double p = double(n) / double(histogram.total);
        // Shannon entropy in bits per byte, from 0 for a single value up to 8 when all 256 values
        // are equally common.
        entropy -= p * std::log2(p);
        if (IsTextByte(b))
            text += n;
    }
    band.entropy = float(std::max(0.0, entropy));
    // Checked in this order: all zeros, then high entropy, then text when at least 90 percent are
    // text bytes (90 of 100 gives 900 >= 900), else mixed.
    if (histogram.count[0] == histogram.total)
        band.kind = BandKind::Zeros;
    else if (entropy >= kHighEntropy)
        band.kind = BandKind::High;
    else if (text * 10 >= histogram.total * 9)
        band.kind = BandKind::Text;
    else
        band.kind = BandKind::Mixed;
    return band;
}

EntropyLayout::EntropyLayout(Offset length, int maxBands, Offset minBandBytes) : length_(std::max<Offset>(length, 0))
{
    if (length_ == 0) {
        bands_ = 0;
        return;
    }
    // Bands of at least minBandBytes, between 1 and maxBands of them: length 1000 with minimum 300
    // gives 3, or 2 when maxBands is 2.
    const Offset byMinimum = std::max<Offset>(1, length_ / std::max<Offset>(minBandBytes, 1));
    bands_ = int(std::clamp<Offset>(byMinimum, 1, std::max(maxBands, 1)));
}

Offset EntropyLayout::Start(int band) const
{
    if (bands_ == 0)
        return 0;
    band = std::clamp(band, 0, bands_);
    // The 128-bit product keeps length times band from overflowing; length 10 in 3 bands starts
    // them at 0, 3 and 6, and Start(3) is 10.
    return Offset(static_cast<__int128>(length_) * band / bands_);
}

int EntropyLayout::BandAt(Offset offset) const
{
    if (bands_ == 0)
        return 0;
    offset = std::clamp<Offset>(offset, 0, length_ - 1);
    // An estimate, then corrected both ways: length 10 in 3 bands at offset 3 estimates band 0,
    // and Start(1) = 3 moves it to band 1.
    int band = int(static_cast<__int128>(offset) * bands_ / length_);
    // Start() rounds down: the band found may start just past the offset.
    while (band > 0 && Start(band) > offset)
        --band;
    while (band + 1 < bands_ && Start(band + 1) <= offset)
        ++band;
    return band;
}

std::vector<ByteWindow> SampleWindows(Offset start, Offset end)
{
    // Short bands are read whole; longer ones get kSampleWindows windows of kSampleBytes, the
    // first at start and the last ending at end.
    if (end - start <= kWholeBandBytes)
        return {{start, end}};
    std::vector<ByteWindow> windows;
    const Offset span = end - start - kSampleBytes;
    for (int i = 0; i < kSampleWindows; ++i) {
        const Offset at = start + Offset(static_cast<__int128>(span) * i / (kSampleWindows - 1));
        windows.push_back({at, at + kSampleBytes});
    }
    return windows;
}

void ReadWindows(IByteStore& store, const std::vector<ByteWindow>& windows, WindowBytes& out)
{
    out.bytes.clear();
    out.byteCounts.assign(windows.size(), 0);
    out.holeZeros.assign(windows.size(), 0);
    for (size_t i = 0; i < windows.size(); ++i) {
        store.ForEachRun(windows[i].start, windows[i].end, [&](const IByteStore::ByteRun& run) {
            if (!run.data) {
                out.holeZeros[i] += run.count;
            } else {
                out.bytes.insert(out.bytes.end(), run.data, run.data + run.count);
                out.byteCounts[i] += size_t(run.count);
            }
            return true;
        });
    }
}

void ScanEntropy(const EntropyLayout& layout, const EntropyFetch& fetch, const EntropyDeliver& deliver,
                 const std::atomic<bool>& cancelled)
{
    WindowBytes batch;
    // Cancellation is checked before each batch and again after its fetch, so no band of a
    // cancelled batch is delivered.
    for (int first = 0; first < layout.Bands() && !cancelled; first += kBandsPerBatch) {
        const int last = std::min(layout.Bands(), first + kBandsPerBatch);
        std::vector<ByteWindow> windows;
        std::vector<size_t> windowsOfBand;
        for (int band = first; band < last; ++band) {
            const std::vector<ByteWindow> sample = SampleWindows(layout.Start(band), layout.Start(band + 1));
            windows.insert(windows.end(), sample.begin(), sample.end());
            windowsOfBand.push_back(sample.size());
        }
        if (!fetch(windows, batch) || cancelled)
            return;
        std::vector<EntropyBand> bands;
        size_t window = 0, at = 0;
        for (size_t count : windowsOfBand) {
            ByteHistogram histogram;
            for (size_t k = 0; k < count && window < batch.byteCounts.size(); ++k, ++window) {
                // A fetch that filled fewer windows or bytes than asked makes the band's histogram
                // stop short instead of reading past the buffer.
                const size_t n = std::min(batch.byteCounts[window], batch.bytes.size() - at);
                histogram.Add(batch.bytes.data() + at, n);
                at += n;
                histogram.AddZeros(uint64_t(batch.holeZeros[window]));
            }
            bands.push_back(ClassifyHistogram(histogram));
        }
        deliver(first, std::move(bands));
    }
}

}  // namespace orbvane
