// Opening a file into a document against reading it with plain read(), one process per
// measurement so that each peak resident size is its own.
//   bench_open read FILE          plain read() of the whole file into one buffer (the peer)
//   bench_open open FILE          as the program opens it: the store its size and content pick
//   bench_open open-text FILE     on the text store without style bytes, whatever the size
//   bench_open open-styled FILE   on the text store with style bytes
//   bench_open open-mapped FILE   on the mapped store
// Prints: seconds, peak resident bytes added by the operation, the store's name.
#include "bench/support/BenchMemory.h"
#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "document/StoreChoice.h"
#include "docview/CZqView.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace orbvane;
using bench::PeakResidentBytes;
using bench::SilentPrompts;

namespace {

double PlainRead(const char* path)
{
    const auto start = std::chrono::steady_clock::now();
    const int fd = open(path, O_RDONLY);
    const off_t size = lseek(fd, 0, SEEK_END);
    lseek(fd, 0, SEEK_SET);
    std::unique_ptr<char[]> buffer(new char[size_t(size)]);
    off_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, buffer.get() + done, size_t(size - done));
        if (n <= 0) break;
        done += n;
    }
    close(fd);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    volatile char sink = buffer[size_t(size / 2)];
    (void)sink;
    return seconds;
}

const char* KindName(StoreKind kind)
{
    switch (kind) {
    case StoreKind::StyledText: return "text+styles";
    case StoreKind::PlainText: return "text";
    case StoreKind::Mapped: return "mapped";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_open read|open|open-text|open-styled|open-mapped FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);

    if (mode == "read") {
        const long before = PeakResidentBytes();
        const double seconds = PlainRead(argv[2]);
        std::printf("%.4f %ld read\n", seconds, PeakResidentBytes() - before);
        return 0;
    }
    StoreKind kind = StoreKind::PlainText;
    if (mode == "open") {
        Offset size = 0;
        ViewMode sniffed = ViewMode::Text;
        if (!PeekFile(path, &size, &sniffed))
            return 1;
        kind = ChooseStore(size, sniffed);
    } else if (mode == "open-styled") {
        kind = StoreKind::StyledText;
    } else if (mode == "open-mapped") {
        kind = StoreKind::Mapped;
    } else if (mode != "open-text") {
        return 2;
    }
    std::unique_ptr<IByteStore> store;
    if (kind == StoreKind::Mapped)
        store = std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map);
    else
        store = CreateScintillaByteStore(kind == StoreKind::StyledText);
    SilentPrompts prompts;
    auto document = std::make_unique<CZqDocument>(std::move(store));
    document->SetPrompts(&prompts);
    const long before = PeakResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    if (!document->OnOpenDocument(path))
        return 1;
    // The view attaches after the open, as in the program; its set-up counts, and so does
    // reading the first rows it shows.
    auto view = std::make_unique<CZqView>(*document);
    std::vector<uint8_t> firstRows = document->Store().GetBytes(0, 16 * 64);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.4f %ld %s\n", seconds, PeakResidentBytes() - before, KindName(kind));
    return 0;
}
