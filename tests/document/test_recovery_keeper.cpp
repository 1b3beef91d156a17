// Copies of unsaved work: when they are written, what a later start finds, what removes them.
#include "document/CZqDocument.h"
#include "document/CZqRecoveryKeeper.h"
#include "document/HeadlessByteStore.h"
#include "tests/support/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSysInfo>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

std::unique_ptr<CZqDocument> OpenFile(const QString& path)
{
    auto document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
    EXPECT_TRUE(document->OnOpenDocument(path));
    return document;
}

void Type(CZqDocument& document, const QByteArray& bytes, Offset at = 0)
{
    document.Store().InsertBytes(at, reinterpret_cast<const uint8_t*>(bytes.constData()), Offset(bytes.size()));
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QStringList CopiesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.bin")}, QDir::Files);
}

TEST(RecoveryKeeper, AnEditRestartsTheQuietWait)
{
    // A quiet period far longer than the test: the timer's own count shows the restart, with
    // no race against the write.
    TempDir dir;
    const QString file = dir.write(QStringLiteral("sample.bin"), "world");
    constexpr int kQuiet = 60000;
    CZqRecoveryKeeper keeper(dir.file(QStringLiteral("recovery")), CZqRecoveryKeeper::kDefaultSizeLimit, kQuiet);
    auto document = OpenFile(file);
    keeper.Watch(document.get());
    EXPECT_EQ(keeper.QuietMsLeft(document.get()), -1) << "nothing to keep before an edit";

    Type(*document, "hello ");
    ASSERT_GT(keeper.QuietMsLeft(document.get()), 0);
    // Let a second of the wait pass, then edit again: the whole wait starts over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keeper.QuietMsLeft(document.get()) <= kQuiet - 1000; }, 30000));
    Type(*document, "!", 11);
    EXPECT_GT(keeper.QuietMsLeft(document.get()), kQuiet - 1000) << "an edit restarts the wait";
    EXPECT_TRUE(CopiesIn(keeper.SessionFolder()).isEmpty());
}

TEST(RecoveryKeeper, WrittenAfterQuietAndFoundOnceTheSessionIsGone)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("sample.bin"), "world");
    const QString folder = dir.file(QStringLiteral("recovery"));
    auto keeper = std::make_unique<CZqRecoveryKeeper>(folder, CZqRecoveryKeeper::kDefaultSizeLimit, 200);
    auto document = OpenFile(file);
    keeper->Watch(document.get());

    Type(*document, "hello ");
    ASSERT_TRUE(document->IsModified());
    // Not at once: only after the edits pause.
    EXPECT_TRUE(CopiesIn(keeper->SessionFolder()).isEmpty());
    Type(*document, "!", 11);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !CopiesIn(keeper->SessionFolder()).isEmpty(); }, 30000));

    // The running session's copies are not offered to another start.
    EXPECT_TRUE(CZqRecoveryKeeper::FindAbandoned(folder).isEmpty());

    // The program dies: its lock goes, its copies stay.
    CZqDocument* survivor = document.release();  // as in a crash: no close, no destroyed signal
    keeper.reset();
    document.reset(survivor);  // freed only now, with no keeper left to notice
    const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(folder);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].originalPath, QFileInfo(file).absoluteFilePath());
    // The bytes, then a mark and their SHA-256, checked before the copy is offered.
    EXPECT_EQ(ReadAll(found[0].dataPath), QByteArray("hello world!") + "ORBVSHA2" +
                                              QCryptographicHash::hash("hello world!", QCryptographicHash::Sha256));
    EXPECT_EQ(found[0].size, 12);
    EXPECT_TRUE(found[0].problem.isEmpty());

    CZqRecoveryKeeper::DiscardAbandoned(folder);
    EXPECT_TRUE(CZqRecoveryKeeper::FindAbandoned(folder).isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

struct RemovalCase {
    const char* name;
    void (*act)(std::unique_ptr<CZqDocument>& document, CZqRecoveryKeeper& keeper, const QString& file);
};

class RecoveryRemoval : public ::testing::TestWithParam<RemovalCase> {};

// Saving, undoing back to the file, closing and the clean exit each leave no copy, and no
// journal of a document shown in place.
TEST_P(RecoveryRemoval, LeavesNoCopy)
{
    for (const auto loading : {HeadlessByteStore::FileLoading::Copy, HeadlessByteStore::FileLoading::Map}) {
        SCOPED_TRACE(loading == HeadlessByteStore::FileLoading::Map ? "journal" : "copy");
        TempDir dir;
        const QString file = dir.write(QStringLiteral("sample.bin"), "abc");
        const QString folder = dir.file(QStringLiteral("recovery"));
        CZqRecoveryKeeper keeper(folder, CZqRecoveryKeeper::kDefaultSizeLimit, 10000);
        auto document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>(loading));
        ASSERT_TRUE(document->OnOpenDocument(file));
        keeper.Watch(document.get());
        Type(*document, "xyz");
        keeper.FlushPending();
        const QStringList kept = {QStringLiteral("*.bin"), QStringLiteral("*.journal"), QStringLiteral("*.added"),
                                  QStringLiteral("*.ini")};
        ASSERT_EQ(QDir(keeper.SessionFolder()).entryList(kept, QDir::Files).size(), loading == HeadlessByteStore::FileLoading::Map ? 3 : 2);

        GetParam().act(document, keeper, file);
        EXPECT_TRUE(QDir(keeper.SessionFolder()).entryList(kept, QDir::Files).isEmpty());
        keeper.FlushPending();
        EXPECT_TRUE(QDir(keeper.SessionFolder()).entryList(kept, QDir::Files).isEmpty()) << "nothing pending writes it back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RecoveryRemoval,
    ::testing::Values(
        RemovalCase{"Save", [](std::unique_ptr<CZqDocument>& d, CZqRecoveryKeeper&, const QString& f) { ASSERT_TRUE(d->DoSave(f)); }},
        RemovalCase{"UndoToFile", [](std::unique_ptr<CZqDocument>& d, CZqRecoveryKeeper&, const QString&) { d->Store().Undo(); ASSERT_FALSE(d->IsModified()); }},
        RemovalCase{"Close", [](std::unique_ptr<CZqDocument>& d, CZqRecoveryKeeper&, const QString&) { d.reset(); }},
        RemovalCase{"CleanExit", [](std::unique_ptr<CZqDocument>&, CZqRecoveryKeeper& k, const QString&) { k.Clear(); }}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST(RecoveryKeeper, DocumentOverTheLimitIsNotCopied)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("sample.bin"), QByteArray(100, 'a'));
    CZqRecoveryKeeper keeper(dir.file(QStringLiteral("recovery")), 100, 10000);
    auto document = OpenFile(file);
    keeper.Watch(document.get());
    document->Store().OverwriteByte(0, 'b');
    keeper.FlushPending();
    EXPECT_EQ(CopiesIn(keeper.SessionFolder()).size(), 1) << "at the limit is still copied";
    Type(*document, "c");
    keeper.FlushPending();
    EXPECT_TRUE(CopiesIn(keeper.SessionFolder()).isEmpty()) << "an older copy would mislead";
}

TEST(RecoveryKeeper, DeadProcessLockIsAbandonedAndIncompleteCopiesAreSkipped)
{
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("recovery"));
    // A lock naming a process that cannot exist: a number above the system's largest pid
    // (the pid of an ended process could be handed out again meanwhile).
    QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
    ASSERT_TRUE(pidMax.open(QIODevice::ReadOnly));
    const qint64 deadPid = pidMax.readAll().trimmed().toLongLong() + 1;
    ASSERT_GT(deadPid, 1);
    const QString session = QDir(folder).filePath(QString::number(deadPid));
    QDir().mkpath(session);
    {
        QFile lock(QDir(session).filePath(QStringLiteral("session.lock")));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(deadPid) + "\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
    }
    dir.write(QStringLiteral("recovery/%1/document-1.bin").arg(deadPid), "kept");
    QSettings meta(QDir(session).filePath(QStringLiteral("document-1.bin.ini")), QSettings::IniFormat);
    meta.setValue(QStringLiteral("Path"), QString());
    meta.setValue(QStringLiteral("Title"), QStringLiteral("Untitled 3"));
    meta.setValue(QStringLiteral("Size"), 4);
    meta.sync();
    // Written without its description: cut short, not offered.
    dir.write(QStringLiteral("recovery/%1/document-2.bin").arg(deadPid), "half");

    const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(folder);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].title, QStringLiteral("Untitled 3"));
    EXPECT_TRUE(found[0].originalPath.isEmpty());
}

}  // namespace
