// The picture of a whole document: entropy and class of byte counts (expected entropies
// from Python: -sum(c/t * math.log2(c/t))), how a document is cut into bands and sampled,
// holes of sparse files counted without being read, and a scan that stops when told.
#include "document/EntropyBands.h"
#include "document/HeadlessByteStore.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <string>

using namespace orbvane;

namespace {

// An xorshift step with shifts 13, 17 and 5, keeping the top byte of each state: the same seed
// always gives the same bytes. A seed of 0 keeps the state at 0 and gives only zeros.
std::vector<uint8_t> Noise(size_t size, uint32_t seed)
{
    std::vector<uint8_t> out(size);
    uint32_t x = seed;
    for (uint8_t& b : out) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = uint8_t(x >> 24);
    }
    return out;
}

// Counts the bytes of a string into a histogram so expected entropies can be checked against
// literals.
ByteHistogram Histogram(const std::string& bytes)
{
    ByteHistogram h;
    h.Add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return h;
}

}  // namespace

TEST(EntropyBands, EntropyAndClassOfByteCounts)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    // Each case pairs bytes with their expected entropy and class. For example all+all holds every
    // byte value twice, giving exactly 8 bits and High, and two different bytes once each give 1
    // bit and Mixed.
    const struct {
        std::string bytes;
        double entropy;
        BandKind kind;
    } cases[] = {
        {std::string(4096, '\0'), 0.0, BandKind::Zeros},
        {"aaab", 0.8112781244591328, BandKind::Text},
        {all + all, 8.0, BandKind::High},
        {std::string("\x01\x02", 2), 1.0, BandKind::Mixed},
        {std::string("\x00\x00\x00\x00\x00\x01\x01\x01\x02\x02", 10), 1.4854752972273344, BandKind::Mixed},
        {"Sub AutoOpen()\r\n    MsgBox \"Hello\"\r\nEnd Sub\r\n", 4.36583010826174, BandKind::Text},
    };
    for (const auto& c : cases) {
        const EntropyBand band = ClassifyHistogram(Histogram(c.bytes));
        EXPECT_NEAR(band.entropy, c.entropy, 1e-5) << c.bytes.size();
        EXPECT_EQ(int(band.kind), int(c.kind)) << c.bytes.size();
    }
    // AddZeros counts 2^34 zero bytes without a buffer, so a hole of any size can be classed as
    // Zeros.
    ByteHistogram holes;
    holes.AddZeros(uint64_t(1) << 34);
    EXPECT_EQ(int(ClassifyHistogram(holes).kind), int(BandKind::Zeros));
}

TEST(EntropyBands, LayoutCoversEveryByteOnceAtAnySize)
{
    // The lengths fall below, at and above 256 and 1024, and up to 16 GiB plus 7, so uneven
    // divisions are covered as well.
    for (Offset length : {Offset(1), Offset(255), Offset(256), Offset(1000), Offset(1) << 20, (Offset(16) << 30) + 7}) {
        const EntropyLayout layout(length);
        ASSERT_GE(layout.Bands(), 1);
        EXPECT_LE(layout.Bands(), 1024);
        EXPECT_EQ(layout.Start(0), 0);
        // Start(Bands()) equals the length, so the bands cover the whole document; the first,
        // middle and last bands are checked to be non-empty and to map back from both of their
        // ends.
        EXPECT_EQ(layout.Start(layout.Bands()), length);
        for (int band : {0, layout.Bands() / 2, layout.Bands() - 1}) {
            EXPECT_LT(layout.Start(band), layout.Start(band + 1)) << length;
            EXPECT_EQ(layout.BandAt(layout.Start(band)), band) << length;
            EXPECT_EQ(layout.BandAt(layout.Start(band + 1) - 1), band) << length;
        }
        // Offsets past the end fall in the last band.
        EXPECT_EQ(layout.BandAt(length + 5), layout.Bands() - 1);
    }
    EXPECT_EQ(EntropyLayout(0).Bands(), 0);
    // Windows lie inside their band; a long band is judged from a bounded sample.
    const Offset start = Offset(5) << 30, end = start + (Offset(16) << 20);
    // A 16 MiB band at 5 GiB: the windows stay inside it, begin at its start, end at its end, and
    // add up to exactly kSampleWindows * kSampleBytes. A 290-byte band yields a single window.
    const auto windows = SampleWindows(start, end);
    Offset sampled = 0;
    for (const ByteWindow& w : windows) {
        EXPECT_GE(w.start, start);
        EXPECT_LE(w.end, end);
        sampled += w.end - w.start;
    }
    EXPECT_EQ(windows.front().start, start);
    EXPECT_EQ(windows.back().end, end);
    EXPECT_EQ(sampled, kSampleWindows * kSampleBytes);
    EXPECT_EQ(SampleWindows(10, 300).size(), 1u);
}

TEST(EntropyBands, ScanTellsZerosTextAndNoiseApartAndHolesAreNotRead)
{
    // A sparse file: a 1 GiB hole, then text, then noise, then a hole to the end.
    TempDir dir;
    const QString path = dir.file("sparse.bin");
    // Writing at offsets and then extending with ftruncate leaves the unwritten ranges as holes on
    // file systems that keep files sparse.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // The layout: a hole up to 1 GiB, 8 MiB of text, 8 MiB of noise, then a hole up to 2 GiB.
    const Offset textAt = Offset(1) << 30, noiseAt = textAt + (Offset(8) << 20), length = Offset(2) << 30;
    std::string text;
    while (text.size() < (size_t(8) << 20))
        text += "Dim shell As Object: Set shell = CreateObject(\"WScript.Shell\")\r\n";
    text.resize(size_t(8) << 20);
    const std::vector<uint8_t> noise = Noise(size_t(8) << 20, 7);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), off_t(textAt)), ssize_t(text.size()));
    ASSERT_EQ(::pwrite(fd, noise.data(), noise.size(), off_t(noiseAt)), ssize_t(noise.size()));
    ASSERT_EQ(::ftruncate(fd, off_t(length)), 0);
    HeadlessByteStore store(HeadlessByteStore::FileLoading::Map);
    std::string error;
    ASSERT_TRUE(store.LoadFile(fd, length, &error)) << error;
    ::close(fd);

    WindowBytes hole;
    // The first window lies wholly inside the leading hole; the second covers 100 bytes on each
    // side of where the text starts.
    ReadWindows(store, {{0, 65536}, {textAt - 100, textAt + 100}}, hole);
    EXPECT_EQ(hole.holeZeros[0], 65536) << "a hole is counted";
    EXPECT_EQ(hole.byteCounts[0], 0u) << "and not read";
    // Every byte of the second window is either read or counted as hole, and at least the 100 text
    // bytes are read.
    EXPECT_EQ(hole.byteCounts[1] + size_t(hole.holeZeros[1]), 200u);
    EXPECT_GE(hole.byteCounts[1], 100u);

    const EntropyLayout layout(length);
    std::vector<EntropyBand> bands(size_t(layout.Bands()));
    std::atomic<bool> cancelled{false};
    size_t read = 0;
    // The reader fills the windows of one batch and returns true; the second callback receives the
    // index of the first band in the batch and that batch's results, which are copied into place.
    ScanEntropy(
        layout,
        [&](const std::vector<ByteWindow>& windows, WindowBytes& out) {
            ReadWindows(store, windows, out);
            read += out.bytes.size();
            return true;
        },
        [&](int first, std::vector<EntropyBand> got) {
            for (size_t i = 0; i < got.size(); ++i)
                bands[size_t(first) + i] = got[i];
        },
        cancelled);
    EXPECT_EQ(int(bands[0].kind), int(BandKind::Zeros));
    EXPECT_EQ(int(bands[size_t(layout.BandAt(textAt + (Offset(4) << 20)))].kind), int(BandKind::Text));
    // Noise from the xorshift stream comes out above 7.9 bits and is classed High.
    const EntropyBand noisy = bands[size_t(layout.BandAt(noiseAt + (Offset(4) << 20)))];
    EXPECT_EQ(int(noisy.kind), int(BandKind::High));
    EXPECT_GT(noisy.entropy, 7.9);
    EXPECT_EQ(int(bands.back().kind), int(BandKind::Zeros));
    // Only the text and noise bands' samples were read: 16 MiB of data, 2 GiB of file.
    EXPECT_LE(read, size_t(layout.BandAt(noiseAt + (Offset(8) << 20)) - layout.BandAt(textAt) + 2) *
                        size_t(kSampleWindows * kSampleBytes));

    // Told to stop after its first batch, a scan delivers nothing more.
    int deliveries = 0;
    // Reset because the first scan used the same flag; the delivery callback sets it, so the scan
    // must stop after its first batch.
    cancelled = false;
    ScanEntropy(
        layout, [&](const std::vector<ByteWindow>& windows, WindowBytes& out) { ReadWindows(store, windows, out); return true; },
        [&](int, std::vector<EntropyBand>) {
            ++deliveries;
            cancelled = true;
        },
        cancelled);
    EXPECT_EQ(deliveries, 1);
}
