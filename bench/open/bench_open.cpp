// Opening a file into a document against reading it with plain read(), one process per
// measurement so that each peak resident size is its own.
//   bench_open read FILE   |   bench_open open FILE
// Prints: seconds, peak resident bytes added by the operation.
#include "document/CZqDocument.h"
#include "hexview/CZqView.h"
#include "textview/CZqTextControl.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace orbvane;

namespace {

long PeakResidentBytes()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss * 1024L;
}

struct SilentPrompts : IDocumentPrompts {
    bool AskRemoveWriteProtection(const QString&) override { return false; }
    QString AskSaveAsPath(const QString&) override { return {}; }
    void ShowError(const QString& m) override { std::fprintf(stderr, "%s\n", qPrintable(m)); }
};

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_open read|open FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentPrompts prompts;
    auto document = std::make_unique<CZqDocument>(CreateScintillaByteStore());
    document->SetPrompts(&prompts);
    std::unique_ptr<CZqView> view;
    const long before = PeakResidentBytes();

    double seconds = 0;
    if (std::strcmp(argv[1], "read") == 0) {
        seconds = PlainRead(argv[2]);
    } else {
        const auto start = std::chrono::steady_clock::now();
        if (!document->OnOpenDocument(QString::fromLocal8Bit(argv[2])))
            return 1;
        // The view attaches after the open, as in the program; its set-up counts.
        view = std::make_unique<CZqView>(*document);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("%.4f %ld\n", seconds, PeakResidentBytes() - before);
    return 0;
}
