// Saving a document, and inserting a byte at its start then undoing it, one process per
// measurement so that each peak resident size is its own.
//   bench_save save text|mapped FILE OUT        opens FILE on the store, then saves it to OUT
//   bench_save edit-save text|mapped FILE OUT   inserts a byte at the start, then saves
//   bench_save insert-undo text|mapped FILE     inserts a byte at the start and undoes it
// Prints: seconds of the measured step, peak resident bytes added by it.
#include "bench/support/BenchMemory.h"
#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

using namespace orbvane;
using bench::PeakResidentBytes;

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_save save|edit-save|insert-undo text|mapped FILE [OUT]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argv[1], kind = argv[2];
    std::unique_ptr<IByteStore> store;
    if (kind == "mapped")
        store = std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map);
    else
        store = CreateScintillaByteStore(false);
    CZqDocument document(std::move(store));
    if (!document.OnOpenDocument(QString::fromLocal8Bit(argv[3])))
        return 1;
    IByteStore& bytes = document.Store();
    const uint8_t mark = '!';
    if (mode == "edit-save")
        bytes.InsertBytes(0, &mark, 1);
    const long before = PeakResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    if (mode == "save" || mode == "edit-save") {
        if (argc < 5 || !document.DoSave(QString::fromLocal8Bit(argv[4])))
            return 1;
    } else if (mode == "insert-undo") {
        bytes.InsertBytes(0, &mark, 1);
        bytes.Undo();
    } else {
        return 2;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.4f %ld\n", seconds, PeakResidentBytes() - before);
    return 0;
}
