// Work on large documents opened in place, one process per measurement so that each peak
// resident size is its own (run.sh compares them with their peers).
//   bench_large_documents replace FILE PATTERN REPLACEMENT
//       Replace All over the whole document (match case); prints seconds, the peak resident
//       bytes after the open and after the replace, the matches replaced, and the anonymous
//       resident bytes at the end (what is not the file's pages)
//   bench_large_documents journal FILE EDITS
//       EDITS one-byte changes spread over the document and a 1 MiB insertion, then the
//       recovery journal written; prints the seconds of the write, the peak resident bytes
//       before and after the write, and the bytes the journal holds on disk
#include "bench/support/BenchMemory.h"
#include "document/CZqDocument.h"
#include "document/CZqRecoveryKeeper.h"
#include "document/HeadlessByteStore.h"
#include "document/find/DocumentFind.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace orbvane;
using bench::PeakResidentBytes;

namespace {

// The process's anonymous resident memory now (heap and the like, not the file's pages that
// a mapping shows, which the system can drop at any time); -1 when the system does not say.
long AnonymousResidentBytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib < 0 ? -1 : kib * 1024;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc < 4 || (mode != "replace" && mode != "journal") || (mode == "replace" && argc != 5)) {
        std::fprintf(stderr, "usage: bench_large_documents replace FILE PATTERN REPLACEMENT | journal FILE EDITS\n");
        return 2;
    }
    CZqDocument document(std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map));
    if (!document.OnOpenDocument(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "%s\n", qPrintable(document.LastError()));
        return 1;
    }
    IByteStore& store = document.Store();
    const long opened = PeakResidentBytes();

    if (mode == "replace") {
        FindParameters params;
        params.MatchCase = true;
        params.Pattern = QByteArray(argv[3]);
        const auto start = std::chrono::steady_clock::now();
        const ReplaceAllResult result = ReplaceAll(store, params, ByteRange{}, 0, QByteArray(argv[4]));
        std::printf("%.3f %ld %ld %lld %ld\n", Since(start), opened, PeakResidentBytes(),
                    static_cast<long long>(result.replaced), AnonymousResidentBytes());
        return result.replaced > 0 ? 0 : 1;
    }

    QTemporaryDir folder;
    CZqRecoveryKeeper keeper(folder.path(), CZqRecoveryKeeper::kDefaultSizeLimit, 600000);
    keeper.Watch(&document);
    const long edits = std::atol(argv[3]);
    const Offset length = store.GetLength();
    for (long i = 0; i < edits; ++i) {
        const Offset at = Offset((length / (edits + 1)) * (i + 1));
        store.OverwriteByte(at, uint8_t(store.GetByteAt(at) ^ 0x5A));
    }
    const std::vector<uint8_t> block(size_t(1) << 20, 0xA5);
    store.InsertBytes(length / 3, block.data(), Offset(block.size()));
    const long edited = PeakResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    keeper.FlushPending();
    const double seconds = Since(start);
    qint64 onDisk = 0;
    QDirIterator it(keeper.SessionFolder(), QDir::Files);
    while (it.hasNext()) onDisk += QFileInfo(it.next()).size();
    std::printf("%.3f %ld %ld %lld\n", seconds, edited, PeakResidentBytes(), static_cast<long long>(onDisk));
    return onDisk > 0 ? 0 : 1;
}
