// Opening, saving and naming documents on the headless store: no widget is involved.
#include "document/CZqDocument.h"
#include "document/HeadlessByteStore.h"
#include "document/PathBytes.h"
#include "tests/support/TempDir.h"

#include <QSignalSpy>

#include <QDir>
#include <QFile>
#include <csignal>
#include <functional>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

using namespace orbvane;

namespace {

// Records each question in asked as a kind prefix and the path, in call order, and each shown
// error in errors, then answers from the preset fields. By default it says yes to removing write
// protection, returns an empty Save As path (the tests treat this as a cancelled dialog), and says
// no to writing over a changed file.
struct FakePrompts : IDocumentPrompts {
    bool removeProtection = true;
    QString saveAsPath;
    QStringList asked;
    QStringList errors;
    bool AskRemoveWriteProtection(const QString& path) override
    {
        asked << "protect:" + path;
        return removeProtection;
    }
    QString AskSaveAsPath(const QString& proposed) override
    {
        asked << "saveas:" + proposed;
        return saveAsPath;
    }
    void ShowError(const QString& message) override { errors << message; }
    bool overwriteChanged = false;
    bool AskSaveOverChangedFile(const QString& path, bool cutShort) override
    {
        // The prefix tells the two questions apart in the expected lists: cutshort when a mapped
        // file shrank under the document, changed for any other change by another program.
        asked << (cutShort ? "cutshort:" : "changed:") + path;
        return overwriteChanged;
    }
};

// The document is given a pointer to prompts, so the caller must keep prompts alive for as long as
// the document is used.
std::unique_ptr<CZqDocument> MakeDocument(IDocumentPrompts& prompts)
{
    auto document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
    document->SetPrompts(&prompts);
    return document;
}

// Members are built in declaration order, so prompts exists before owned is made and store is a
// reference into that document's own store. They are destroyed in reverse, so the document goes
// before the prompts it points at.
struct Fixture : ::testing::Test {
    TempDir dir;
    FakePrompts prompts;
    std::unique_ptr<CZqDocument> owned = MakeDocument(prompts);
    CZqDocument* doc = owned.get();
    IByteStore& store = doc->Store();

    // Copies the whole store into a QByteArray so tests can compare it with literals; the int cast
    // limits this to test-sized documents.
    QByteArray Bytes() const
    {
        const auto b = store.GetBytes(0, store.GetLength());
        return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
    }
    // Reads a file back from disk; the result of open is not checked, so a file that cannot be
    // opened reads as an empty array.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

}  // namespace

// Each case gets a new document and its own file (f0, f1, f2 from the counter), so nothing left by
// one open can affect the next.
TEST_F(Fixture, OpeningPicksTheViewByContent)
{
    struct Case {
        QByteArray bytes;
        ViewMode mode;
    } cases[] = {
        {QByteArray("int main() { return 0; }\n"), ViewMode::Text},
        {QByteArray("MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0", 16), ViewMode::Hex},
        {QByteArray(), ViewMode::Text},
    };
    // The 16 in the second case's constructor keeps the bytes after its first zero byte, which a
    // plain C string would cut off; that case must open in Hex, while the empty file opens in
    // Text.
    int i = 0;
    for (const Case& c : cases) {
        auto d = MakeDocument(prompts);
        const QString path = dir.write(QString("f%1").arg(i++), c.bytes);
        ASSERT_TRUE(d->OnOpenDocument(path));
        EXPECT_EQ(d->InitialViewMode(), c.mode) << path.toStdString();
        EXPECT_EQ(d->Store().GetLength(), c.bytes.size());
        EXPECT_FALSE(d->Store().CanUndo());
        EXPECT_FALSE(d->IsModified());
        EXPECT_EQ(d->GetTitle(), QFileInfo(path).fileName());
        // Only the length of the path hash is checked, for each of the three files.
        EXPECT_EQ(d->GetPathHash().size(), 32);
    }
}

// A failed open must show one error that begins with the quoted path, keep the same text as
// LastError, and leave the document without a path name.
TEST_F(Fixture, MissingFileFailsWithItsMessage)
{
    EXPECT_FALSE(doc->OnOpenDocument(dir.file("missing.bin")));
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith("Failed to open file '" + dir.file("missing.bin") + "'"));
    EXPECT_EQ(doc->LastError(), prompts.errors[0]);
    EXPECT_TRUE(doc->GetPathName().isEmpty()) << "a failed open names nothing";
}

TEST_F(Fixture, OnlyRegularFilesOpenAndFilesWithoutASizeAreReadWhole)
{
    // A pipe without a writer must neither hang nor open as an empty stand-in; nor a folder.
    const QString fifo = dir.file("pipe");
    // A FIFO with no writer: opening it for reading would block, so the document has to refuse it
    // by its file type before it reads.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(doc->OnOpenDocument(fifo));
    EXPECT_FALSE(doc->OnOpenDocument(dir.path()));
    ASSERT_EQ(prompts.errors.size(), 2);
    // The pipe is refused with the document's own wording, and the folder with the system's error
    // text.
    EXPECT_TRUE(prompts.errors[0].endsWith("not a regular file (a named pipe)")) << prompts.errors[0].toStdString();
    EXPECT_TRUE(prompts.errors[1].endsWith("Is a directory")) << prompts.errors[1].toStdString();

    // /proc files say they hold 0 bytes; saving an empty stand-in would destroy real content.
    ASSERT_TRUE(doc->OnOpenDocument("/proc/self/status"));
    // /proc files report a size of 0, so this passes only if the file is read until the end
    // instead of for its stated size.
    EXPECT_TRUE(Bytes().startsWith("Name:")) << Bytes().left(40).toStdString();
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Fixture, ModifiedStateFollowsTheSavePoint)
{
    ASSERT_TRUE(doc->OnOpenDocument(dir.write("a.txt", "hello")));
    // Created after the open, so the spy records only the edits and undos below.
    QSignalSpy modified(doc, &CZqDocument::ModifiedChanged);
    store.OverwriteByte(0, 'J');
    EXPECT_TRUE(doc->IsModified());
    store.OverwriteByte(1, 'E');
    store.Undo();
    store.Undo();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), "a.txt") << "the title carries no mark";
    // Two edits, then two undos: the flag turns true at the first edit and false at the second
    // undo. The second edit and the first undo leave the state as it was and emit nothing, so
    // exactly two signals are sent.
    ASSERT_EQ(modified.size(), 2) << "told once per change of state";
    EXPECT_TRUE(modified[0][0].toBool());
    EXPECT_FALSE(modified[1][0].toBool());
}

TEST_F(Fixture, ChangesAreToldWithTheirOriginAndMoveBookmarks)
{
    ASSERT_TRUE(doc->OnOpenDocument(dir.write("c.bin", "0123456789")));
    auto bookmark = std::make_unique<CZqBookmark>();
    // The bookmark covers bytes 6 and 7, so an insert before it shifts it and one after it does
    // not.
    bookmark->Offset = 6;
    bookmark->Length = 2;
    doc->Bookmarks().Insert(std::move(bookmark));
    QSignalSpy changes(doc, &CZqDocument::BytesChanged);
    QSignalSpy bookmarks(doc, &CZqDocument::BookmarksChanged);

    // Inserting 2 bytes at offset 2 moves the bookmark from 6 to 8; the undo moves it back to 6.
    store.InsertBytes(2, reinterpret_cast<const uint8_t*>("ab"), 2);
    EXPECT_EQ(doc->Bookmarks().At(0)->Offset, 8u);
    store.Undo();
    EXPECT_EQ(doc->Bookmarks().At(0)->Offset, 6u);
    store.InsertBytes(9, reinterpret_cast<const uint8_t*>("z"), 1);
    EXPECT_EQ(doc->Bookmarks().At(0)->Offset, 6u) << "a change after the bookmark leaves it";

    ASSERT_EQ(changes.size(), 3);
    auto change = [&](int i) {
        return std::make_tuple(changes[i][0].value<Offset>(), changes[i][1].value<Offset>(),
                               changes[i][2].value<Offset>(), changes[i][3].value<ChangeOrigin>());
    };
    // The insert is told as (2, 0, 2, User) and its undo as (2, 2, 0, Undo), so the second and
    // third values swap when a change is reversed. The later insert at 9 comes after the
    // bookmark's start.
    EXPECT_EQ(change(0), std::make_tuple(Offset(2), Offset(0), Offset(2), ChangeOrigin::User));
    EXPECT_EQ(change(1), std::make_tuple(Offset(2), Offset(2), Offset(0), ChangeOrigin::Undo));
    EXPECT_EQ(change(2), std::make_tuple(Offset(9), Offset(0), Offset(1), ChangeOrigin::User));
    // Only the two changes that moved the bookmark emit BookmarksChanged.
    EXPECT_EQ(bookmarks.size(), 2);
}

TEST_F(Fixture, ReopeningIsOneUndoStep)
{
    const QString path = dir.write("a.bin", "version one");
    ASSERT_TRUE(doc->OnOpenDocument(path));
    // The file is rewritten on disk and then opened again under the same path, so the document's
    // content is replaced while it stays open.
    dir.write("a.bin", "version two, longer");
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(Bytes(), "version two, longer");
    store.Undo();
    EXPECT_EQ(Bytes(), "version one");
    // The first open left no undo history, so the reload is the only step that can be undone.
    EXPECT_FALSE(store.CanUndo());
}

TEST_F(Fixture, SaveWritesEveryByteAndClearsTheMark)
{
    // The explicit size keeps the zero byte and everything after it, so line-break bytes and high
    // bytes must all be written out as they are.
    QByteArray binary("\0\r\n\x7f\x80\xff", 6);
    ASSERT_TRUE(doc->OnOpenDocument(dir.write("b.bin", binary)));
    const uint8_t tail[2] = {0, 'Z'};
    store.InsertBytes(6, tail, 2);
    const QString target = dir.file("copy.bin");
    // Saving under a new path also renames the document and clears its modified flag.
    ASSERT_TRUE(doc->DoSave(target));
    EXPECT_EQ(Read(target), binary + QByteArray("\0Z", 2));
    EXPECT_EQ(doc->GetPathName(), target);
    EXPECT_EQ(doc->GetTitle(), "copy.bin");
    EXPECT_FALSE(doc->IsModified());
    // Only the source and the copy may remain, so any temporary file used for the write must be
    // gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
}

TEST_F(Fixture, SavingOverAPipeIsRefusedAndLeavesItAPipe)
{
    ASSERT_TRUE(doc->OnOpenDocument(dir.write("b.bin", "bytes")));
    store.InsertBytes(0, reinterpret_cast<const uint8_t*>("x"), 1);
    const QString pipe = dir.file("a.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The target is refused before any write: it must still be a FIFO afterwards, not replaced by
    // a regular file.
    EXPECT_FALSE(doc->DoSave(pipe));
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains("not a regular file")) << prompts.errors[0].toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // A refused save keeps both the modified flag and the old path.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().endsWith("b.bin"));
}

TEST_F(Fixture, FailedWriteLeavesTargetAndStateUntouched)
{
    const QString path = dir.write("keep.bin", "old contents");
    ASSERT_TRUE(doc->OnOpenDocument(path));
    // 64 KiB of inserted bytes, far beyond the 4 KiB limit set below, so the write must fail
    // partway.
    const QByteArray big(64 * 1024, 'x');
    store.InsertBytes(0, reinterpret_cast<const uint8_t*>(big.constData()), big.size());
    ASSERT_TRUE(doc->IsModified());

    // Let the file system refuse anything past 4 KiB.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    // The old limit is put back straight after DoSave so nothing later in the run writes under the
    // 4 KiB cap.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = doc->DoSave(path);
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    // The original file still holds its old bytes, one error was shown, the document stays
    // modified and keeps its undo history.
    EXPECT_EQ(Read(path), "old contents");
    EXPECT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(store.CanUndo());
    // The folder holds only keep.bin again, so the partly written temporary file was deleted after
    // the failure.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "the temporary file is removed";
}

TEST_F(Fixture, ReadOnlyFileAsksBeforeSavingInPlace)
{
    // Save reaches the document both ways: with no path, and with its own path (the window's Save).
    for (const bool ownPath : {false, true}) {
        // Each round has its own folder, prompts and document, so the answers and the records of
        // one round cannot leak into the other.
        SCOPED_TRACE(ownPath ? "DoSave(own path)" : "DoSave()");
        TempDir scratch;
        const QString path = scratch.write("ro.txt", "abc");
        // The file is left readable by its owner only, so saving in place needs the protection
        // question.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        FakePrompts asked;
        auto owned = MakeDocument(asked);
        ASSERT_TRUE(owned->OnOpenDocument(path));
        owned->Store().OverwriteByte(0, 'X');
        const QString target = ownPath ? path : QString();

        asked.removeProtection = false;
        // No leads to Save As, which is proposed with just the file name; the empty answer cancels
        // it and DoSave returns false.
        EXPECT_FALSE(owned->DoSave(target)) << "No leads to Save As, here cancelled";
        EXPECT_EQ(asked.asked, QStringList({"protect:" + path, "saveas:ro.txt"}));
        EXPECT_EQ(Read(path), "abc") << "nothing written to the protected file";
        EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::WriteOwner) << "its mode kept";
        EXPECT_TRUE(owned->IsModified());

        asked.asked.clear();
        // removeProtection is still false, so this round answers No again and then gives a Save As
        // path.
        asked.saveAsPath = scratch.file("copy.txt");
        EXPECT_TRUE(owned->DoSave(target)) << "No, then a Save As path, saves there";
        EXPECT_EQ(Read(scratch.file("copy.txt")), "Xbc");
        EXPECT_EQ(Read(path), "abc");
        // Saving through Save As renames the document to the copy and leaves the protected
        // original as it was.
        EXPECT_EQ(owned->GetPathName(), scratch.file("copy.txt"));
    }

    prompts.removeProtection = true;
    const QString path = dir.write("ro.txt", "abc");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    store.OverwriteByte(0, 'X');
    // With Yes, the save writes in place with no Save As question and leaves the owner with write
    // permission on the file.
    EXPECT_TRUE(doc->DoSave(path)) << "Yes saves in place without a dialog";
    EXPECT_EQ(prompts.asked, QStringList({"protect:" + path}));
    EXPECT_EQ(Read(path), "Xbc");
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
}

// Another program writes the file: replaced by a rename (a new file, as editors and tools
// save) or written in place with another length (same file, new size and time).
void ReplaceByRename(const TempDir& dir, const QString& path, const QByteArray& bytes)
{
    // The new bytes are written to a separate file and renamed over the path, so the path now
    // names a different file than the one that was opened.
    const QString fresh = dir.write("fresh.tmp", bytes);
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
}

TEST_F(Fixture, SavingOverAFileAnotherProgramChangedAsksFirst)
{
    using Change = std::function<void(const TempDir&, const QString&)>;
    // The second change is longer than "old text", so a write in place changes the file's size as
    // well as its contents.
    const std::pair<const char*, Change> changes[] = {
        {"replaced", [](const TempDir& d, const QString& p) { ReplaceByRename(d, p, "their version"); }},
        {"written in place", [](const TempDir& d, const QString& p) { d.write(QFileInfo(p).fileName(), "their longer version"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TempDir scratch;
        const QString path = scratch.write("notes.txt", "old text");
        FakePrompts asked;
        auto owned = MakeDocument(asked);
        ASSERT_TRUE(owned->OnOpenDocument(path));
        owned->Store().OverwriteByte(0, 'O');
        change(scratch, path);

        // TakeDiskChange reports a change once and then clears it, so the second call returns
        // None.
        EXPECT_EQ(owned->TakeDiskChange(), DiskChange::Changed);
        EXPECT_EQ(owned->TakeDiskChange(), DiskChange::None) << "told once";

        // No to writing over it leads to Save As (cancelled here): their version stays.
        EXPECT_FALSE(owned->DoSave(path));
        // The document asks about the changed file first; answering No leads to Save As with the
        // file name proposed, which is cancelled here.
        EXPECT_EQ(asked.asked, QStringList({"changed:" + path, "saveas:notes.txt"}));
        EXPECT_EQ(Read(path).left(5), "their");
        EXPECT_TRUE(owned->IsModified());

        // Asked again at the next save (the answer was about that save), and Yes writes.
        asked.asked.clear();
        // The earlier No is not remembered: the next save asks again, and this time Yes lets it
        // write.
        asked.overwriteChanged = true;
        EXPECT_TRUE(owned->DoSave(path));
        EXPECT_EQ(asked.asked, QStringList({"changed:" + path}));
        // Byte 0 was overwritten with 'O', so the file now holds the document's text and the other
        // program's text is gone.
        EXPECT_EQ(Read(path), "Old text");

        // Our own save is not another program's change.
        asked.asked.clear();
        // The document's own save must not count as a change on disk, so the next save asks
        // nothing; 'L' at index 1 gives "OLd text".
        EXPECT_EQ(owned->TakeDiskChange(), DiskChange::None);
        owned->Store().OverwriteByte(1, 'L');
        EXPECT_TRUE(owned->DoSave(path));
        EXPECT_TRUE(asked.asked.isEmpty()) << asked.asked.join(',').toStdString();
        EXPECT_EQ(Read(path), "OLd text");
    }
}

TEST_F(Fixture, WithoutPromptsAChangedFileIsNotWrittenOver)
{
    // As orbvane-cli script --save runs: nobody to ask, so nothing is written over their change.
    const QString path = dir.write("notes.txt", "old text");
    // No prompts are set, so there is nobody to ask: the save must fail with the reason in
    // LastError and leave the other program's file untouched.
    CZqDocument headless(std::make_unique<HeadlessByteStore>());
    ASSERT_TRUE(headless.OnOpenDocument(path));
    headless.Store().OverwriteByte(0, 'O');
    ReplaceByRename(dir, path, "their version");
    EXPECT_FALSE(headless.DoSave(path));
    EXPECT_EQ(Read(path), "their version");
    EXPECT_TRUE(headless.LastError().contains("Another program changed the file")) << headless.LastError().toStdString();
    EXPECT_TRUE(headless.IsModified());
}

TEST_F(Fixture, AMappedFileCutShortIsToldAtOnceAndSaveAsksBeforeWritingZeros)
{
    // Each byte is the low byte of i*7, a pattern that repeats every 256 bytes, so every 4 KiB
    // page holds nonzero data rather than zeros.
    QByteArray bytes(256 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    const QString path = dir.write("big.bin", bytes);
    FakePrompts asked;
    // Map loading serves the bytes straight from the file, which is why a truncation can affect
    // bytes the document has not read yet.
    CZqDocument mapped(std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map));
    mapped.SetPrompts(&asked);
    ASSERT_TRUE(mapped.OnOpenDocument(path));
    ASSERT_TRUE(mapped.Store().LoadsFilesInPlace());
    EXPECT_EQ(mapped.TakeDiskChange(), DiskChange::None);

    // Truncated to one 4 KiB page: the change must show up as CutShort at once, and the store
    // keeps reporting its full 256 KiB length.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 4096), 0);
    EXPECT_EQ(mapped.TakeDiskChange(), DiskChange::CutShort) << "before any page of the lost part was read";
    EXPECT_EQ(mapped.Store().GetLength(), bytes.size()) << "what is shown is not cut behind the user's back";

    // The cut-short question replaces the changed-file question; No and a cancelled Save As leave
    // the file at 4096 bytes, with no zeros written back and no extra error shown.
    EXPECT_FALSE(mapped.DoSave(path)) << "No, then Save As cancelled";
    EXPECT_EQ(asked.asked, QStringList({"cutshort:" + path, "saveas:big.bin"}));
    EXPECT_EQ(QFileInfo(path).size(), 4096) << "not blown back up with zeros";
    EXPECT_TRUE(asked.errors.isEmpty()) << "the question said it all";
}

TEST_F(Fixture, ARemovedFileIsToldAndSaveWritesItAgain)
{
    const QString path = dir.write("gone.txt", "text");
    ASSERT_TRUE(doc->OnOpenDocument(path));
    ASSERT_TRUE(QFile::remove(path));
    // Removal is reported once, as Removed.
    EXPECT_EQ(doc->TakeDiskChange(), DiskChange::Removed);
    EXPECT_EQ(doc->TakeDiskChange(), DiskChange::None);
    // Nothing on disk can be lost, so the save recreates the file without asking anything.
    EXPECT_TRUE(doc->DoSave(path)) << "nothing of theirs to lose: written without a question";
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.asked.join(',').toStdString();
    EXPECT_EQ(Read(path), "text");
}

TEST_F(Fixture, NewDocumentIsTextAndNamedByItsCaller)
{
    // A new document takes its title from the caller and opens in the Text view.
    doc->OnNewDocument("Untitled 1");
    EXPECT_EQ(doc->InitialViewMode(), ViewMode::Text);
    EXPECT_EQ(doc->GetTitle(), "Untitled 1");
    store.InsertBytes(0, reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_TRUE(doc->IsModified());
    // Editing sets the modified flag but leaves the title as it was.
    EXPECT_EQ(doc->GetTitle(), "Untitled 1");
}

// A relative name that is not UTF-8 opens, and saves to, its own file, not the file whose name
// spells its bytes as U+FFFD (made here beside it, so a wrong open shows).
TEST_F(Fixture, NameThatIsNotUtf8OpensAndSavesItsOwnFile)
{
    const QByteArray folder = QFile::encodeName(dir.path());
    // The name contains a line-break byte and bytes that are not valid UTF-8; the lookalike next
    // to it holds other content, so opening the wrong file would show.
    const QByteArray name = "we\nird\xff\xfe.exe";
    const QByteArray lookalike = "we\nird\xef\xbf\xbd\xef\xbf\xbd.exe";
    dir.write(QString::fromUtf8(lookalike), "other");
    const QByteArray full = folder + "/" + name;
    // The file is created through fopen with the raw bytes so its name on disk is exactly name,
    // without passing through QString.
    FILE* f = fopen(full.constData(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("sample", f);
    fclose(f);

    const QString previous = QDir::currentPath();
    // The working directory is changed so the relative name resolves inside the test folder; it is
    // put back before the ASSERT so a failed open cannot leave it changed.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const bool opened = doc->OnOpenDocument(PathFromBytes(name));
    QDir::setCurrent(previous);
    ASSERT_TRUE(opened);
    const std::vector<uint8_t> bytes = store.GetBytes(0, store.GetLength());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "sample");
    // The stored path name is absolute and converts back to the exact bytes of the real file's
    // path.
    EXPECT_EQ(PathToBytes(doc->GetPathName()), full);

    const uint8_t more[] = {'!'};
    store.InsertBytes(store.GetLength(), more, 1);
    ASSERT_TRUE(doc->DoSave(doc->GetPathName()));
    QFile saved(QString::fromUtf8(folder) + "/" + QString::fromUtf8(lookalike));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("other")) << "the lookalike is left alone";
    f = fopen(full.constData(), "rb");
    ASSERT_NE(f, nullptr);
    // Zeroed and larger than the 7 bytes expected, so the bytes read form a terminated string for
    // EXPECT_STREQ.
    char back[16] = {};
    EXPECT_EQ(fread(back, 1, sizeof back, f), 7u);
    fclose(f);
    EXPECT_STREQ(back, "sample!");
}
