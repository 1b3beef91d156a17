// One download opened as a document through the real frame (offscreen): the time from "Get"
// to the document open, and the peak resident memory of the process. bench/net/run.sh
// puts it beside curl -o of the same address in the same run.
#include "app/CMainFrame.h"
#include "app/CZqRibbonBar.h"
#include "commands/CommandId.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/resource.h>

using namespace orbvane;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: open_download_bench URL\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    CMainFrame frame;
    frame.show();
    frame.Ribbon()->ProxyModeBox()->setCurrentIndex(1);
    frame.Ribbon()->UrlBox()->setEditText(QString::fromLocal8Bit(argv[1]));
    QElapsedTimer timer;
    timer.start();
    frame.ExecuteCommand(CommandId::WebGet);
    if (!QTest::qWaitFor([&] { return frame.BusyCount() == 0; }, 600000) || frame.Views().isEmpty()) {
        std::fprintf(stderr, "open_download_bench: nothing opened\n");
        return 1;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %ld %lld\n", ms, usage.ru_maxrss,
                static_cast<long long>(frame.Views().back()->Document()->Store().GetLength()));
    return 0;
}
