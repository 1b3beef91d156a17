// Memory of the readers that run beside the user, one process per measurement so that each
// peak resident size is its own (run.sh compares them with their limits).
//   bench_snapshots navigate FILE   open FILE as the program does, show it, build the
//                                   navigation tree; prints seconds, peak resident bytes of the
//                                   process, the tree's first label and its item count
//   bench_snapshots copy FILE       open FILE on the mapped store, change its first byte, select
//                                   everything and Copy (characters); prints the peak resident
//                                   bytes after the open and after the copy, and the bytes copied
#include "bench/support/BenchMemory.h"
#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "document/StoreChoice.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "panes/CZqNavigationPane.h"
#include "panes/NavigationModel.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace orbvane;
using bench::PeakResidentBytes;
using bench::SilentPrompts;

namespace {

std::unique_ptr<CZqDocument> Open(const QString& path, bool mapped, SilentPrompts& prompts)
{
    Offset size = 0;
    ViewMode sniffed = ViewMode::Hex;
    if (!PeekFile(path, &size, &sniffed))
        return nullptr;
    const StoreKind kind = mapped ? StoreKind::Mapped : ChooseStore(size, sniffed);
    std::unique_ptr<IByteStore> store;
    if (kind == StoreKind::Mapped)
        store = std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map);
    else
        store = CreateScintillaByteStore(kind == StoreKind::StyledText);
    auto document = std::make_unique<CZqDocument>(std::move(store));
    document->SetPrompts(&prompts);
    if (!document->OnOpenDocument(path))
        return nullptr;
    return document;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_snapshots navigate|copy FILE\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    SilentPrompts prompts;

    if (mode == "navigate") {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CZqDocument> document = Open(path, false, prompts);
        if (!document)
            return 1;
        CZqView view(*document);
        view.resize(900, 700);
        view.show();
        CZqNavigationPane pane;
        pane.show();
        pane.SetTarget(document.get(), &view);
        QElapsedTimer waited;
        waited.start();
        while (!(pane.BuildCount() >= 1 && pane.IsIdle()) && waited.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        QApplication::processEvents();  // the tree painted
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const NavigationModel* model = pane.Model();
        const QModelIndex root = model->index(0, 0);
        std::printf("%.3f %ld %s %d\n", seconds, PeakResidentBytes(), qPrintable(root.data().toString().replace(' ', '_')),
                    model->rowCount(root));
        return pane.BuildCount() >= 1 ? 0 : 1;
    }
    if (mode == "copy") {
        std::unique_ptr<CZqDocument> document = Open(path, true, prompts);
        if (!document)
            return 1;
        CZqView view(*document);
        IByteStore& store = document->Store();
        store.OverwriteByte(0, uint8_t(store.GetByteAt(0) ^ 0xFF));
        const long opened = PeakResidentBytes();
        CZqByteControl* control = view.HexControl();
        control->SetSelection(0, store.GetLength(), false);
        control->Copy();  // the caret's column: the hex column
        const qsizetype copied = QApplication::clipboard()->mimeData()->data("text/plain").size();
        std::printf("%ld %ld %lld\n", opened, PeakResidentBytes(), static_cast<long long>(copied));
        return 0;
    }
    return 2;
}
