// Another program changes a file the user has open: the window notices through its file
// watch and says so at once, before the user's next save could throw either version away.
#include "app/CMainFrame.h"
#include "commands/CommandId.h"
#include "document/CZqDocument.h"
#include "docview/CZqView.h"
#include "document/PathBytes.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/ShownFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orbvane;
using orbvane::test::WaitUntil;

namespace {

QByteArray Content(CZqDocument* document)
{
    const auto bytes = document->Store().GetBytes(0, document->Store().GetLength());
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// As editors and most tools save: a new file renamed over the old one.
void ReplaceByRename(const TempDir& dir, const QString& path, const QByteArray& bytes)
{
    const QString fresh = dir.write("fresh.tmp", bytes);
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
}

}  // namespace

TEST(FrameDiskChanges, AnUnchangedDocumentOffersToReloadAndDoesSo)
{
    TempDir dir;
    ShownFrame f;
    const QString path = dir.write("notes.txt", "first version\n");
    CZqDocument* document = f.frame.OpenDocument(path);
    ASSERT_TRUE(document);

    ModalAnswer yes(QMessageBox::Yes);
    ReplaceByRename(dir, path, "second version, from another program\n");
    ASSERT_TRUE(WaitUntil([&] { return yes.count() == 1; })) << "the watch told of the change";
    EXPECT_TRUE(yes.text().contains("Reload")) << yes.text().toStdString();
    EXPECT_EQ(Content(document), "second version, from another program\n");
    EXPECT_FALSE(document->IsModified());

    // The watch follows the new file: a second change is told too.
    ReplaceByRename(dir, path, "third\n");
    ASSERT_TRUE(WaitUntil([&] { return yes.count() == 2; }));
    EXPECT_EQ(Content(document), "third\n");
}

// The watch follows a file by its name's bytes (the toolkit's watch takes names as text and
// cannot watch this one), and the question shows the name escaped.
TEST(FrameDiskChanges, AFileWhoseNameIsNotUtf8IsWatchedToo)
{
    TempDir dir;
    ShownFrame f;
    const auto writeInPlace = [&dir](const QByteArray& bytes) { return dir.writeByName("notes\xff.txt", bytes); };
    const QByteArray name = writeInPlace("first\n");
    CZqDocument* document = f.frame.OpenDocument(PathFromBytes(name));
    ASSERT_TRUE(document);
    EXPECT_EQ(f.frame.windowTitle(), QStringLiteral("notes\\xff.txt - Orbvane"));

    ModalAnswer yes(QMessageBox::Yes);
    writeInPlace("second, longer\n");
    ASSERT_TRUE(WaitUntil([&] { return yes.count() == 1; })) << "the watch told of the change";
    EXPECT_TRUE(yes.text().contains(QStringLiteral("notes\\xff.txt"))) << yes.text().toStdString();
    EXPECT_EQ(Content(document), "second, longer\n");

    // Long after the window became active: only the watch can tell of this one.
    writeInPlace("third\n");
    ASSERT_TRUE(WaitUntil([&] { return yes.count() == 2; })) << "the watch told of the second change";
    EXPECT_EQ(Content(document), "third\n");
}

TEST(FrameDiskChanges, UnsavedChangesAreKeptAndSaveAsksBeforeWritingOverTheirs)
{
    TempDir dir;
    ShownFrame f;
    const QString path = dir.write("notes.txt", "old text\n");
    CZqDocument* document = f.frame.OpenDocument(path);
    ASSERT_TRUE(document);
    document->Store().OverwriteByte(0, 'O');
    ASSERT_TRUE(document->IsModified());

    {
        ModalAnswer ok(QMessageBox::Ok);
        ReplaceByRename(dir, path, "their text\n");
        ASSERT_TRUE(WaitUntil([&] { return ok.count() == 1; }));
        EXPECT_TRUE(ok.text().contains("Your changes in Orbvane are kept")) << ok.text().toStdString();
        EXPECT_EQ(Content(document), "Old text\n") << "nothing reloaded over the user's edit";
    }

    ModalAnswer yes(QMessageBox::Yes);
    f.Run(CommandId::Save);
    ASSERT_EQ(yes.count(), 1) << "Save asked before writing over their version";
    EXPECT_TRUE(yes.text().contains("Another program changed")) << yes.text().toStdString();
    EXPECT_EQ(Read(path), "Old text\n");
    EXPECT_FALSE(document->IsModified());
}

TEST(FrameDiskChanges, AMappedFileCutShortIsReportedWhenItHappens)
{
    TempDir dir;
    ShownFrame f;
    // Past the size where binary files open in place (sparse: costs no disk).
    const QString path = dir.write("big.bin", QByteArray("MZ\x90\0", 4));
    constexpr qint64 kSize = qint64(80) << 20;
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), kSize), 0);
    CZqDocument* document = f.frame.OpenDocument(path);
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->Store().LoadsFilesInPlace());

    ModalAnswer ok(QMessageBox::Ok);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 4096), 0);
    ASSERT_TRUE(WaitUntil([&] { return ok.count() == 1; })) << "told before any save";
    EXPECT_TRUE(ok.text().contains("cut")) << ok.text().toStdString();
    EXPECT_EQ(document->Store().GetLength(), kSize);
    EXPECT_EQ(QFileInfo(path).size(), 4096);
}
