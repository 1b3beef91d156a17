// From pressing "Find" in the Find in Folders dialog to the first matching file shown in the
// output pane, and to the whole list shown, through the real frame (offscreen), against
// grep -rlF over the same tree in the same run: its first line and its whole run.
#include "app/CMainFrame.h"
#include "bench/find/BenchTiming.h"
#include "bench/find/BenchTree.h"
#include "commands/CommandId.h"
#include "dialogs/CZqFindDirDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace orbvane;

namespace {

struct GrepTimes {
    double firstLine = 0;
    double total = 0;
};

GrepTimes RunGrep(const std::string& pattern, const std::string& tree)
{
    // Line-buffered, or a pipe would hold grep's first line back until its buffer fills.
    const std::string command = "LC_ALL=C grep --line-buffered -rlF '" + pattern + "' " + tree;
    const auto start = std::chrono::steady_clock::now();
    auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    GrepTimes t;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return t;
    char line[4096];
    bool first = true;
    while (std::fgets(line, sizeof line, pipe)) {
        if (first) {
            t.firstLine = since();
            first = false;
        }
    }
    ::pclose(pipe);
    t.total = since();
    if (first)
        t.firstLine = t.total;
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The frame reads and writes the user's settings; this run keeps to its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    const std::string root = argc > 1 ? argv[1] : "/tmp/orbvane-find-bench";
    const std::string tree = root + "/tree";
    MakeTree(tree);
    QApplication app(argc, argv);

    CMainFrame frame;
    frame.resize(1200, 800);
    frame.show();
    frame.ExecuteCommand(CommandId::FindInFolders);
    CZqFindDirDialog* dialog = frame.FindDirDialog();
    dialog->FolderEdit()->setText(QString::fromStdString(tree));
    dialog->SearchEdit()->setText(QString::fromLatin1(kSignature));
    dialog->MatchCaseBox()->setChecked(true);
    dialog->OpenMatchingBox()->setChecked(false);

    // The frame's own connections come first, so the pane holds the text when these run.
    QElapsedTimer clock;
    double firstShown = 0;
    QObject::connect(dialog, &CZqFindDirDialog::ResultsGrew, [&] {
        if (firstShown == 0)
            firstShown = clock.nsecsElapsed() / 1e9;
    });
    double bestFirst = 1e30;
    auto pressFind = [&] {
        QEventLoop loop;
        QObject::connect(dialog, &CZqFindDirDialog::SearchEnded, &loop, &QEventLoop::quit);
        firstShown = 0;
        clock.start();
        dialog->FindButton()->click();
        loop.exec();
        QApplication::processEvents();  // the pane paints its new text
        if (firstShown > 0)
            bestFirst = std::min(bestFirst, firstShown);
    };
    pressFind();  // warm the cache
    if (!frame.GetOutputText().startsWith("Results:\n/")) {
        std::printf("the dialog found nothing: %s\n", frame.GetOutputText().left(200).constData());
        return 1;
    }
    GrepTimes grep;
    const BestTimes best = Alternate(3, pressFind, [&] {
        const GrepTimes t = RunGrep(kSignature, tree);
        if (grep.total == 0 || t.total < grep.total)
            grep = t;
    });
    std::printf("%-40s %8s %8s %7s\n", "press Find to results shown", "ours s", "grep s", "ratio");
    std::printf("%-40s %8.3f %8.3f %7.2f\n", "first result vs grep -rlF first line", bestFirst, grep.firstLine,
                bestFirst / grep.firstLine);
    std::printf("%-40s %8.3f %8.3f %7.2f\n", "all results vs grep -rlF whole run", best.ours, grep.total,
                best.ours / grep.total);
    return 0;
}
