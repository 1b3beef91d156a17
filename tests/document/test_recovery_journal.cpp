// Recovery of documents shown in place: a journal of runs and added bytes instead of a copy.
// The expectations are read from the original file and the literal edits, never from the
// store that made the journal.
#include "document/CZqDocument.h"
#include "document/CZqRecoveryKeeper.h"
#include "document/HeadlessByteStore.h"
#include "document/PathBytes.h"
#include "document/RecoveryJournal.h"
#include "tests/support/TempDir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace orbvane;

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// A sparse file of `size` bytes with a few marked places, so a wrong offset shows.
QString SparseFile(const TempDir& dir, const QString& name, qint64 size, const QList<QPair<qint64, QByteArray>>& marks)
{
    const QString path = dir.file(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_TRUE(f.resize(size));
    for (const auto& mark : marks) {
        EXPECT_TRUE(f.seek(mark.first));
        EXPECT_EQ(f.write(mark.second), mark.second.size());
    }
    return path;
}

std::unique_ptr<CZqDocument> OpenMapped(const QString& path)
{
    auto document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map));
    EXPECT_TRUE(document->OnOpenDocument(path));
    EXPECT_TRUE(document->Store().LoadsFilesInPlace());
    return document;
}

void Insert(CZqDocument& document, Offset at, const QByteArray& bytes)
{
    document.Store().InsertBytes(at, reinterpret_cast<const uint8_t*>(bytes.constData()), Offset(bytes.size()));
}

// What a document should hold: stretches of a file and literal bytes, in order.
struct Part {
    qint64 fileOffset = -1;  // -1: the literal bytes
    qint64 length = 0;
    QByteArray bytes;
};
Part FromFile(qint64 offset, qint64 length) { return Part{offset, length, {}}; }
Part Bytes(const QByteArray& bytes) { return Part{-1, bytes.size(), bytes}; }

// Compares the store with the parts window by window; the first difference is reported.
void ExpectContent(IByteStore& store, const QString& file, const QList<Part>& parts)
{
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    qint64 total = 0;
    for (const Part& part : parts) total += part.length;
    ASSERT_EQ(store.GetLength(), total);
    qint64 at = 0;
    for (const Part& part : parts) {
        for (qint64 done = 0; done < part.length;) {
            const qint64 n = qMin(4 * kMiB, part.length - done);
            QByteArray want;
            if (part.fileOffset >= 0) {
                ASSERT_TRUE(original.seek(part.fileOffset + done));
                want = original.read(n);
            } else {
                want = part.bytes.mid(done, n);
            }
            ASSERT_EQ(want.size(), n);
            const std::vector<uint8_t> got = store.GetBytes(at + done, at + done + n);
            ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(got.data()), qsizetype(got.size())), want)
                << "differs in the window at " << at + done;
            done += n;
        }
        at += part.length;
    }
}

qint64 FolderBytes(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) bytes += QFileInfo(it.next()).size();
    return bytes;
}

QString JournalBase(const CZqRecoveryKeeper& keeper)
{
    const QStringList journals = QDir(keeper.SessionFolder()).entryList({QStringLiteral("*.journal")}, QDir::Files);
    EXPECT_EQ(journals.size(), 1);
    return journals.isEmpty() ? QString() : QDir(keeper.SessionFolder()).filePath(journals[0].chopped(8));
}

// The program dies: no clean exit, and the document's closing is never seen.
void Crash(std::unique_ptr<CZqRecoveryKeeper>& keeper, std::unique_ptr<CZqDocument>& document)
{
    CZqDocument* survivor = document.release();
    keeper.reset();
    delete survivor;
}

TEST(RecoveryJournal, LargeSparseDocumentIsRestoredFromItsRunsAndAddedBytes)
{
    TempDir dir;
    const qint64 size = 160 * kMiB;
    const QString file = SparseFile(dir, QStringLiteral("large.bin"), size,
                                    {{0, "HEAD"}, {100 * kMiB - 3, "MIDDLE"}, {120 * kMiB - 2, "CUT-THIS"}, {size - 4, "TAIL"}});
    const QString folder = dir.file(QStringLiteral("recovery"));
    // The limit of whole copies stays far below the document: only a journal can keep it.
    auto keeper = std::make_unique<CZqRecoveryKeeper>(folder, 1 * kMiB, 60000);
    auto document = OpenMapped(file);
    keeper->Watch(document.get());

    // Edits from the end backwards, so each offset below is one of the original file.
    Insert(*document, size, "end");
    document->Store().DeleteRange(120 * kMiB, kMiB);
    Insert(*document, 100 * kMiB, "inserted");
    document->Store().OverwriteByte(1, 'X');
    keeper->FlushPending();
    const QString base = JournalBase(*keeper);
    ASSERT_FALSE(base.isEmpty());
    const qint64 addedFirst = QFileInfo(RecoveryJournalWriter::AddedPath(base)).size();
    EXPECT_EQ(addedFirst, 3 + 8 + 1) << "only the added bytes are kept";
    EXPECT_TRUE(QDir(keeper->SessionFolder()).entryList({QStringLiteral("*.bin")}, QDir::Files).isEmpty());

    // A large insertion and more typing: only the new bytes are appended.
    QByteArray block(3 * int(kMiB), Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i) block[i] = char(i * 7 + 3);
    Insert(*document, 10 * kMiB, block);
    Insert(*document, 2, "ab");
    keeper->FlushPending();
    EXPECT_EQ(QFileInfo(RecoveryJournalWriter::AddedPath(base)).size(), addedFirst + block.size() + 2);
    EXPECT_LT(FolderBytes(folder), block.size() + 64 * 1024) << "disk use grows with the edits, not the file";

    Crash(keeper, document);
    const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(folder);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].kind, RecoveredDocument::Kind::Journal);
    EXPECT_TRUE(found[0].problem.isEmpty()) << found[0].problem.toStdString();
    EXPECT_EQ(found[0].originalPath, QFileInfo(file).absoluteFilePath());
    const qint64 expectedSize = size + 3 - kMiB + 8 + block.size() + 2;
    EXPECT_EQ(found[0].size, expectedSize);

    auto restored = OpenMapped(file);
    QString problem;
    ASSERT_TRUE(ApplyJournal(base, file, restored->Store(), &problem)) << problem.toStdString();
    ExpectContent(restored->Store(), file,
                  {FromFile(0, 1), Bytes("X"), Bytes("ab"), FromFile(2, 10 * kMiB - 2), Bytes(block),
                   FromFile(10 * kMiB, 90 * kMiB), Bytes("inserted"), FromFile(100 * kMiB, 20 * kMiB),
                   FromFile(121 * kMiB, size - 121 * kMiB), Bytes("end")});
    // The file's stretches are referred to, not copied: a few runs, not the file in memory.
    EXPECT_LT(static_cast<HeadlessByteStore&>(restored->Store()).RunCount(), 20u);
    // One undo step back to the file.
    restored->Store().Undo();
    ExpectContent(restored->Store(), file, {FromFile(0, size)});
}

// A save replaces the file the store showed; the edits after it must be kept by reference to
// the saved file, which is the one a later start finds.
TEST(RecoveryJournal, EditsAfterASaveAreJournalledOverTheSavedFile)
{
    TempDir dir;
    const QString file = SparseFile(dir, QStringLiteral("sample.bin"), 4 * kMiB, {{0, "first"}});
    const QString folder = dir.file(QStringLiteral("recovery"));
    auto keeper = std::make_unique<CZqRecoveryKeeper>(folder, 0, 60000);  // no whole copies at all
    auto document = OpenMapped(file);
    keeper->Watch(document.get());
    Insert(*document, 0, "saved ");
    ASSERT_TRUE(document->DoSave(file));
    Insert(*document, 2 * kMiB, "later");
    keeper->FlushPending();
    const QString base = JournalBase(*keeper);
    ASSERT_FALSE(base.isEmpty()) << "kept by reference to the saved file";
    EXPECT_EQ(QFileInfo(RecoveryJournalWriter::AddedPath(base)).size(), 5);
    Crash(keeper, document);

    const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(folder);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].problem.isEmpty()) << found[0].problem.toStdString();
    auto restored = OpenMapped(file);
    QString problem;
    ASSERT_TRUE(ApplyJournal(base, file, restored->Store(), &problem)) << problem.toStdString();
    // The saved file is "saved " + the original 4 MiB; "later" went in 2 MiB into it.
    ExpectContent(restored->Store(), file, {FromFile(0, 2 * kMiB), Bytes("later"), FromFile(2 * kMiB, 4 * kMiB + 6 - 2 * kMiB)});
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.read(11), QByteArray("saved first"));
}

TEST(RecoveryJournal, UndoAfterASaveStillReachesTheOriginalBytes)
{
    TempDir dir;
    const QString file = SparseFile(dir, QStringLiteral("sample.bin"), kMiB, {{0, "abc"}});
    auto document = OpenMapped(file);
    Insert(*document, 1, "XY");
    ASSERT_TRUE(document->DoSave(file));
    Insert(*document, 0, "Z");
    document->Store().Undo();
    document->Store().Undo();
    EXPECT_EQ(document->Store().GetBytes(0, 4), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
    EXPECT_EQ(document->Store().GetLength(), kMiB);
    document->Store().Redo();
    EXPECT_EQ(document->Store().GetBytes(0, 6), (std::vector<uint8_t>{'a', 'X', 'Y', 'b', 'c', 0}));
}

// With the whole file's digest in the journal, a file whose times changed but whose bytes did
// not (touched, or copied back over itself) is still restored; without it, it is refused.
TEST(RecoveryJournal, ATouchedFileWithTheSameBytesIsAcceptedByItsDigest)
{
    TempDir dir;
    const QString file = SparseFile(dir, QStringLiteral("sample.bin"), 8 * kMiB, {{4 * kMiB, "data"}});
    const QString folder = dir.file(QStringLiteral("recovery"));
    auto keeper = std::make_unique<CZqRecoveryKeeper>(folder, 0, 60000);
    auto document = OpenMapped(file);
    keeper->Watch(document.get());
    Insert(*document, 5, "edit");
    keeper->FlushPending();
    const QString base = JournalBase(*keeper);
    JournalIndex index;
    QString problem;
    // The digest is computed on its own thread and the journal written again with it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QString p;
            return CheckJournal(base, file, &index, &p) && index.originalDigestKnown;
        },
        60000));
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(index.originalDigest.data()), 32),
              QCryptographicHash::hash(original.readAll(), QCryptographicHash::Sha256));
    original.close();
    Crash(keeper, document);

    // New times (and a new change time) over the same bytes.
    ASSERT_TRUE(original.open(QIODevice::ReadWrite));
    ASSERT_TRUE(original.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    original.close();
    const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(folder);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].problem.isEmpty()) << found[0].problem.toStdString();
    auto restored = OpenMapped(file);
    ASSERT_TRUE(ApplyJournal(base, file, restored->Store(), &problem)) << problem.toStdString();
    ExpectContent(restored->Store(), file, {FromFile(0, 5), Bytes("edit"), FromFile(5, 8 * kMiB - 5)});
}

// A file whose name is not UTF-8 beside a lookalike whose name spells those bytes as U+FFFD: the
// kept state names the very file, so recovery checks and rebuilds over it, not the lookalike.
TEST(RecoveryJournal, AFileNamedByBytesThatAreNotUtf8IsKeptAndRestoredAsItself)
{
    TempDir dir;
    QByteArray original(64 * 1024, 'o');
    original.replace(0, 8, "original");
    const QByteArray nameBytes = dir.writeByName("s\xff\xfe.bin", original);
    dir.writeByName("s\xef\xbf\xbd\xef\xbf\xbd.bin", QByteArray(64 * 1024, 'd'));
    const QString file = PathFromBytes(nameBytes);
    for (const bool inPlace : {true, false}) {  // a journal over the file, then a whole copy
        SCOPED_TRACE(inPlace);
        const QString folder = dir.file(QStringLiteral("recovery-%1").arg(inPlace));
        auto keeper = std::make_unique<CZqRecoveryKeeper>(folder, 8 * kMiB, 60000);
        auto document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>(
            inPlace ? HeadlessByteStore::FileLoading::Map : HeadlessByteStore::FileLoading::Copy));
        ASSERT_TRUE(document->OnOpenDocument(file));
        keeper->Watch(document.get());
        Insert(*document, 3, "EDIT");
        keeper->FlushPending();
        Crash(keeper, document);

        const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(folder);
        ASSERT_EQ(found.size(), 1);
        EXPECT_TRUE(found[0].problem.isEmpty()) << found[0].problem.toStdString();
        EXPECT_EQ(PathToBytes(found[0].originalPath), nameBytes);
        EXPECT_EQ(found[0].kind, inPlace ? RecoveredDocument::Kind::Journal : RecoveredDocument::Kind::Copy);
        if (found[0].kind != RecoveredDocument::Kind::Journal)
            continue;  // a copy is restored by the window, tested with it
        auto restored = OpenMapped(found[0].originalPath);
        QString problem;
        ASSERT_TRUE(ApplyJournal(found[0].dataPath.chopped(8), found[0].originalPath, restored->Store(), &problem))
            << problem.toStdString();
        const std::vector<uint8_t> got = restored->Store().GetBytes(0, restored->Store().GetLength());
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(got.data()), qsizetype(got.size())),
                  QByteArray(original).insert(3, "EDIT"));
    }
}

struct ChangeCase {
    const char* name;
    void (*change)(const QString& file);
};

class JournalOriginalChanged : public ::testing::TestWithParam<ChangeCase> {};

// A journal holds only changes: over a file that changed since, it would make bytes the user
// never had. It is refused, said why, and kept aside for the user.
TEST_P(JournalOriginalChanged, IsRefusedAndKept)
{
    TempDir dir;
    const QString file = SparseFile(dir, QStringLiteral("sample.bin"), 8 * kMiB, {{4 * kMiB, "data"}});
    const QString folder = dir.file(QStringLiteral("recovery"));
    auto keeper = std::make_unique<CZqRecoveryKeeper>(folder, 0, 60000);
    auto document = OpenMapped(file);
    keeper->Watch(document.get());
    Insert(*document, 5, "edit");
    keeper->FlushPending();
    const QString base = JournalBase(*keeper);
    Crash(keeper, document);
    ASSERT_TRUE(CZqRecoveryKeeper::FindAbandoned(folder).value(0).problem.isEmpty());

    GetParam().change(file);
    const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(folder);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].problem.contains(QStringLiteral("changed since"))) << found[0].problem.toStdString();

    auto reopened = OpenMapped(file);
    const qint64 length = reopened->Store().GetLength();
    QString problem;
    EXPECT_FALSE(ApplyJournal(base, file, reopened->Store(), &problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(reopened->Store().GetLength(), length);
    EXPECT_FALSE(reopened->Store().CanUndo()) << "nothing was applied";

    ASSERT_TRUE(CZqRecoveryKeeper::KeepUnrestored(folder, found[0]));
    CZqRecoveryKeeper::DiscardAbandoned(folder);
    EXPECT_TRUE(CZqRecoveryKeeper::FindAbandoned(folder).isEmpty());
    const QStringList kept = QDir(CZqRecoveryKeeper::UnrestoredFolder(folder)).entryList(QDir::Files);
    EXPECT_EQ(kept.size(), 3) << kept.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, JournalOriginalChanged,
    ::testing::Values(
        // One byte written in place, the modification time put back as `touch -r` would.
        ChangeCase{"WrittenInPlaceTimeRestored",
                   [](const QString& f) {
                       struct stat before {};
                       ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &before), 0);
                       QFile file(f);
                       ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                       ASSERT_TRUE(file.seek(6));
                       ASSERT_EQ(file.write("!"), 1);
                       file.close();
                       const struct timespec times[2] = {before.st_atim, before.st_mtim};
                       ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(f).constData(), times, 0), 0);
                   }},
        ChangeCase{"Grown",
                   [](const QString& f) {
                       QFile file(f);
                       ASSERT_TRUE(file.open(QIODevice::Append));
                       ASSERT_EQ(file.write("more"), 4);
                   }},
        // Another file of the same size in its place, as a program that saves by renaming leaves.
        ChangeCase{"Replaced",
                   [](const QString& f) {
                       QFile other(f + QStringLiteral(".new"));
                       ASSERT_TRUE(other.open(QIODevice::WriteOnly));
                       ASSERT_TRUE(other.resize(QFileInfo(f).size()));
                       other.close();
                       ASSERT_EQ(::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(f).constData()), 0);
                   }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

struct DamageCase {
    const char* name;
    bool mapped;          // kept as a journal, else as a copy
    const char* suffix;   // the kept file that is damaged
    qint64 offset;        // from its end when negative
    bool cut;             // cut one byte short instead of flipping one
};

class DamagedKeptState : public ::testing::TestWithParam<DamageCase> {};

// A damaged copy or journal is reported with why, never offered as if it were right.
TEST_P(DamagedKeptState, IsReportedNotOffered)
{
    const DamageCase& c = GetParam();
    TempDir dir;
    const QString file = SparseFile(dir, QStringLiteral("sample.bin"), 64 * 1024, {{0, "original"}});
    const QString folder = dir.file(QStringLiteral("recovery"));
    auto keeper = std::make_unique<CZqRecoveryKeeper>(folder, CZqRecoveryKeeper::kDefaultSizeLimit, 60000);
    std::unique_ptr<CZqDocument> document;
    if (c.mapped) {
        document = OpenMapped(file);
    } else {
        document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
        ASSERT_TRUE(document->OnOpenDocument(file));
    }
    keeper->Watch(document.get());
    Insert(*document, 3, "some edit");
    keeper->FlushPending();
    const QStringList kept = QDir(keeper->SessionFolder()).entryList({QStringLiteral("*") + c.suffix}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    const QString damaged = QDir(keeper->SessionFolder()).filePath(kept[0]);
    Crash(keeper, document);
    ASSERT_TRUE(CZqRecoveryKeeper::FindAbandoned(folder).value(0).problem.isEmpty()) << "sound before the damage";

    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    if (c.cut) {
        ASSERT_TRUE(f.resize(f.size() - 1));
    } else {
        const qint64 at = c.offset < 0 ? f.size() + c.offset : c.offset;
        ASSERT_TRUE(f.seek(at));
        const char byte = f.read(1).at(0);
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write(QByteArray(1, char(byte ^ 0x01))), 1);
    }
    f.close();

    const QList<RecoveredDocument> found = CZqRecoveryKeeper::FindAbandoned(folder);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].problem.contains(QStringLiteral("damaged"))) << found[0].problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DamagedKeptState,
    ::testing::Values(DamageCase{"CopyByteFlipped", false, ".bin", 5, false},
                      DamageCase{"CopyDigestFlipped", false, ".bin", -1, false},
                      DamageCase{"CopyCutShort", false, ".bin", 0, true},
                      DamageCase{"JournalAddedByteFlipped", true, ".added", 2, false},
                      DamageCase{"JournalAddedCutShort", true, ".added", 0, true},
                      DamageCase{"JournalIndexByteFlipped", true, ".journal", 20, false},
                      DamageCase{"JournalIndexDigestFlipped", true, ".journal", -1, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
