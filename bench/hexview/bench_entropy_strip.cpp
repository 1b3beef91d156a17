// The picture of the whole document on a 16 GiB sparse file: how long until every band is
// judged, and how much the peak resident size grows for it beyond the view without it,
// against a limit of 64 MiB (a picture that read the file, or copied it, would grow by
// gigabytes). The view is shown first with the picture hidden, so that only the picture's
// own cost is counted.
//   bench_entropy_strip [SCRATCH_FOLDER]
#include "bench/support/BenchMemory.h"
#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "hexview/CZqEntropyStrip.h"
#include "docview/CZqView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orbvane;
using bench::PeakResidentBytes;
using bench::SilentPrompts;

namespace {

constexpr long kLimitBytes = 64L << 20;

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const std::string path = folder + "/orbvane-bench-sparse-16g.bin";
    const long long length = 16LL << 30;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, off_t(length)) != 0) {
        std::perror(path.c_str());
        return 2;
    }
    // A little data among the holes: noise at 8 GiB, text at 12 GiB.
    std::vector<char> noise(1 << 20);
    uint32_t x = 1;
    for (char& c : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x >> 24);
    }
    std::string text;
    while (text.size() < (1u << 20))
        text += "Sub AutoOpen(): Shell \"calc\": End Sub\r\n";
    if (::pwrite(fd, noise.data(), noise.size(), off_t(8LL << 30)) != ssize_t(noise.size()) ||
        ::pwrite(fd, text.data(), text.size(), off_t(12LL << 30)) != ssize_t(text.size())) {
        std::perror("pwrite");
        return 2;
    }
    ::close(fd);

    SilentPrompts prompts;
    CZqDocument document(std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map));
    document.SetPrompts(&prompts);
    if (!document.OnOpenDocument(QString::fromStdString(path))) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(document.LastError()));
        return 2;
    }
    CZqView view(document);
    view.SetEntropyStripShown(false);
    view.resize(900, 700);
    view.show();
    view.SetViewMode(ViewMode::Hex);
    QTest::qWait(200);  // painted once: fonts and buffers exist before the measurement
    const long before = PeakResidentBytes();
    const long viewCost = before;
    const auto start = std::chrono::steady_clock::now();
    view.SetEntropyStripShown(true);
    CZqEntropyStrip* strip = view.EntropyStrip();
    QElapsedTimer timer;
    timer.start();
    while (!(strip->Complete() && strip->ScansStarted() > 0) && timer.elapsed() < 300000)
        QTest::qWait(5);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long growth = PeakResidentBytes() - before;
    ::unlink(path.c_str());
    if (!strip->Complete()) {
        std::fprintf(stderr, "the picture was not finished within 300 s\n");
        return 1;
    }
    std::printf("16 GiB sparse file, %d bands: picture in %.2f s; peak resident %.1f MiB with the view, growth for "
                "the picture %.1f MiB, limit %.0f MiB, ratio %.3f\n",
                strip->Layout().Bands(), seconds, viewCost / 1048576.0, growth / 1048576.0, kLimitBytes / 1048576.0,
                double(growth) / double(kLimitBytes));
    return growth <= kLimitBytes ? 0 : 1;
}
