// The frame's parts on their own, without a frame: how a file is stored, loads in the
// background, the plugin catalogue and its watch, transfers handed back when they end.
#include "app/BackgroundLoads.h"
#include "app/DocumentStores.h"
#include "app/DownloadJobs.h"
#include "app/PluginCatalogue.h"
#include "document/CZqDocument.h"
#include "net/FileDownload.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace orbvane;
using orbvane::test::PollUntil;

namespace {

// Text lines up to size bytes: "line 000001\n"...
QString WriteTextFile(const TempDir& dir, const QString& name, qint64 size)
{
    QByteArray text;
    text.reserve(size);
    for (int line = 0; text.size() < size; ++line)
        text += QByteArray("line ") + QByteArray::number(line).rightJustified(6, '0') + '\n';
    text.truncate(size);
    return dir.write(name, text);
}

// Processes pending Qt events before each check, so results delivered through the event loop can
// arrive between polls.
bool PollWithEvents(const std::function<bool()>& condition)
{
    return PollUntil([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

// An int constant; 17 * kMiB still fits in an int before it widens to qint64.
constexpr qint64 kMiB = 1 << 20;

}  // namespace

TEST(DocumentStores, TheFileSizeAndHeadChooseTheStoreAndWhetherItLoadsInTheBackground)
{
    TempDir dir;
    // Thresholds: the text store loads on a thread above 16 MiB, colours text up to 32 MiB;
    // a binary file above 64 MiB and any file above 256 MiB is mapped.
    const OpenPlan small = PlanOpen(WriteTextFile(dir, "small.txt", 4096));
    EXPECT_EQ(small.kind, StoreKind::StyledText);
    EXPECT_FALSE(small.inBackground);
    // At 17 MiB the file is above 16 MiB but under 32 MiB: it keeps the styled text store and
    // loads on a thread.
    const OpenPlan large = PlanOpen(WriteTextFile(dir, "large.txt", 17 * kMiB));
    EXPECT_EQ(large.kind, StoreKind::StyledText);
    EXPECT_TRUE(large.inBackground);
    const QString binaryPath = dir.write("tool.exe", QByteArray("MZ\x90\0\3\0\0\0", 8) + QByteArray(4000, '\0'));
    // The file is far below 64 MiB and contains zero bytes; it still gets the plain text store.
    // Only the kind is checked here.
    EXPECT_EQ(PlanOpen(binaryPath).kind, StoreKind::PlainText);

    // A relative path is made absolute; an unreadable one gets the text store and fails later.
    QDir::setCurrent(dir.path());
    // The relative name is resolved against the current directory. setCurrent changes it for the
    // whole process, beyond this test.
    EXPECT_EQ(PlanOpen("small.txt").path, dir.path() + "/small.txt");
    const OpenPlan missing = PlanOpen(dir.path() + "/missing.bin");
    // A missing file has no size or head to judge, so it gets the small-file plan.
    EXPECT_EQ(missing.kind, StoreKind::StyledText);
    EXPECT_FALSE(missing.inBackground);
}

TEST(BackgroundLoads, ALoadHandsOverTheWholeDocumentAndACancelHandsOverNothing)
{
    TempDir dir;
    const QString path = WriteTextFile(dir, "large.txt", 17 * kMiB);
    // Records each handover; length stays -1 when no document came.
    struct Ended {
        QString path, error;
        Offset length = -1;
        bool document = false;
    };
    std::vector<Ended> ended;
    // The callback takes ownership of the document; here it is dropped once its length has been
    // read.
    BackgroundLoads loads([&ended](const QString& p, std::unique_ptr<CZqDocument> document, const QString& error) {
        ended.push_back({p, error, document ? document->Store().GetLength() : -1, bool(document)});
    });

    QString error;
    // The test loads into the plain text store directly, whatever PlanOpen would pick.
    ASSERT_TRUE(loads.Start(MakeDocument(StoreKind::PlainText, nullptr), path, &error)) << error.toStdString();
    EXPECT_TRUE(loads.IsLoading(path));
    EXPECT_EQ(loads.CurrentProgress().firstPath, path);
    ASSERT_TRUE(PollWithEvents([&] { return !ended.empty(); }));
    // The load is already off the count when its callback runs.
    EXPECT_EQ(loads.Count(), 0);
    EXPECT_TRUE(ended[0].document);
    EXPECT_EQ(ended[0].length, 17 * kMiB);
    EXPECT_EQ(ended[0].path, path);

    ended.clear();
    ASSERT_TRUE(loads.Start(MakeDocument(StoreKind::PlainText, nullptr), path, &error));
    // A cancel straight after Start still yields exactly one handover: a null document with an
    // empty error.
    loads.Cancel();
    ASSERT_TRUE(PollWithEvents([&] { return !ended.empty(); }));
    EXPECT_FALSE(ended[0].document);
    EXPECT_TRUE(ended[0].error.isEmpty()) << "a cancel is not a failure to report";

    // A missing file fails inside Start, fills the error and is never counted, so no callback is
    // expected.
    EXPECT_FALSE(loads.Start(MakeDocument(StoreKind::PlainText, nullptr), dir.path() + "/missing.txt", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(loads.Count(), 0);
}

TEST(PluginCatalogue, ListsThePluginFoldersFollowsTheWatchAndOffersNoneWithoutPython)
{
    TempDir dir;
    QDir(dir.path()).mkpath("Strings");
    dir.write("Strings/main.py", "print('x')\n");
    PluginCatalogue catalogue;
    QSignalSpy listed(&catalogue, &PluginCatalogue::PluginsListed);
    // The list is filled at once when the folder is set; only later changes wait for the watch.
    catalogue.SetPluginsFolder(dir.path());
    EXPECT_EQ(catalogue.Plugins(), QStringList{"Strings"});
    EXPECT_EQ(catalogue.ScriptOf("Strings"), dir.path() + "/Strings/main.py");
    EXPECT_TRUE(catalogue.ScriptOf("Other").isEmpty());

    // A plugin copied in later is listed once the watch has seen it.
    QDir(dir.path()).mkpath("Hashes");
    dir.write("Hashes/main.py", "print('y')\n");
    ASSERT_TRUE(PollWithEvents([&] { return catalogue.Plugins().size() == 2; }));
    // Names come back sorted, so Hashes precedes Strings.
    EXPECT_EQ(catalogue.Plugins(), (QStringList{"Hashes", "Strings"}));

    // After SetAvailable(false), Refresh lists nothing and ScriptOf finds nothing, even though the
    // folders remain.
    catalogue.SetAvailable(false);
    catalogue.Refresh();
    EXPECT_TRUE(catalogue.Plugins().isEmpty());
    EXPECT_TRUE(catalogue.ScriptOf("Strings").isEmpty());
}

TEST(DownloadJobs, AFailedTransferIsHandedBackOnThisThread)
{
    std::shared_ptr<CFileDownloadJob> ended;
    DownloadJobs jobs([&ended](const std::shared_ptr<CFileDownloadJob>& job) { ended = job; });
    DownloadRequest request;
    // Nothing is expected to accept on port 1 of the loopback address. Direct skips any proxy, so
    // the transfer fails quickly.
    request.url = "http://127.0.0.1:1/nothing-listens-here";
    request.access = ProxyAccess::Direct;
    jobs.Start(std::move(request));
    // A job counts while it runs and is removed before the callback gets it.
    EXPECT_EQ(jobs.Count(), 1);
    ASSERT_TRUE(PollWithEvents([&] { return ended != nullptr; }));
    EXPECT_EQ(jobs.Count(), 0);
    EXPECT_FALSE(ended->Result().ok);
    // A failure is reported as not ok and not cancelled, with an error text.
    EXPECT_FALSE(ended->Result().cancelled);
    EXPECT_FALSE(ended->Result().error.empty());
}
