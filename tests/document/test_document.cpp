// Opening, saving and naming documents through a real view and its byte store.
#include "CZqDocument.h"
#include "CZqTextControl.h"
#include "CZqView.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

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
};

struct Fixture : ::testing::Test {
    TempDir dir;
    FakePrompts prompts;
    CZqView view;
    CZqDocument* doc = view.CreateDocument(prompts);

    QByteArray Bytes() const
    {
        const auto b = view.TextControl()->GetBytes(0, view.TextControl()->GetLength());
        return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

}  // namespace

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
    int i = 0;
    for (const Case& c : cases) {
        CZqView v;
        CZqDocument* d = v.CreateDocument(prompts);
        const QString path = dir.write(QString("f%1").arg(i++), c.bytes);
        ASSERT_TRUE(d->OnOpenDocument(path));
        EXPECT_EQ(v.GetViewMode(), c.mode) << path.toStdString();
        EXPECT_EQ(v.TextControl()->GetLength(), c.bytes.size());
        EXPECT_FALSE(v.TextControl()->CanUndo());
        EXPECT_FALSE(d->IsModified());
        EXPECT_EQ(d->GetTitle(), QFileInfo(path).fileName());
        EXPECT_EQ(d->GetPathHash().size(), 32);
    }
}

TEST_F(Fixture, MissingFileFailsWithItsMessage)
{
    EXPECT_FALSE(doc->OnOpenDocument(dir.file("missing.bin")));
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith("Failed to open file '" + dir.file("missing.bin") + "'"));
}

TEST_F(Fixture, TitleMarkFollowsTheSavePoint)
{
    ASSERT_TRUE(doc->OnOpenDocument(dir.write("a.txt", "hello")));
    view.TextControl()->OverwriteByte(0, 'J');
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), "a.txt*");
    view.TextControl()->OverwriteByte(1, 'E');
    EXPECT_EQ(doc->GetTitle(), "a.txt*") << "one mark only";
    view.TextControl()->Undo();
    view.TextControl()->Undo();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), "a.txt");
}

TEST_F(Fixture, ReopeningIsOneUndoStep)
{
    const QString path = dir.write("a.bin", "version one");
    ASSERT_TRUE(doc->OnOpenDocument(path));
    dir.write("a.bin", "version two, longer");
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(Bytes(), "version two, longer");
    view.TextControl()->Undo();
    EXPECT_EQ(Bytes(), "version one");
    EXPECT_FALSE(view.TextControl()->CanUndo());
}

TEST_F(Fixture, SaveWritesEveryByteAndClearsTheMark)
{
    QByteArray binary("\0\r\n\x7f\x80\xff", 6);
    ASSERT_TRUE(doc->OnOpenDocument(dir.write("b.bin", binary)));
    const uint8_t tail[2] = {0, 'Z'};
    view.TextControl()->InsertBytes(6, tail, 2);
    const QString target = dir.file("copy.bin");
    ASSERT_TRUE(doc->DoSave(target));
    EXPECT_EQ(Read(target), binary + QByteArray("\0Z", 2));
    EXPECT_EQ(doc->GetPathName(), target);
    EXPECT_EQ(doc->GetTitle(), "copy.bin");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left";
}

TEST_F(Fixture, FailedWriteLeavesTargetAndStateUntouched)
{
    const QString path = dir.write("keep.bin", "old contents");
    ASSERT_TRUE(doc->OnOpenDocument(path));
    const QByteArray big(64 * 1024, 'x');
    view.TextControl()->InsertBytes(0, reinterpret_cast<const uint8_t*>(big.constData()), big.size());
    ASSERT_EQ(doc->GetTitle(), "keep.bin*");

    // Let the file system refuse anything past 4 KiB.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = doc->DoSave(path);
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    EXPECT_EQ(Read(path), "old contents");
    EXPECT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), "keep.bin*");
    EXPECT_TRUE(view.TextControl()->CanUndo());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "the temporary file is removed";
}

TEST_F(Fixture, ReadOnlyFileAsksBeforeSavingInPlace)
{
    const QString path = dir.write("ro.txt", "abc");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    view.TextControl()->OverwriteByte(0, 'X');

    prompts.removeProtection = false;
    prompts.saveAsPath.clear();
    EXPECT_FALSE(doc->DoSave(QString())) << "No leads to Save As, here cancelled";
    EXPECT_EQ(prompts.asked, QStringList({"protect:" + path, "saveas:ro.txt"}));
    EXPECT_EQ(doc->GetTitle(), "ro.txt*");

    prompts.asked.clear();
    prompts.removeProtection = true;
    EXPECT_TRUE(doc->DoSave(QString())) << "Yes saves in place without a dialog";
    EXPECT_EQ(prompts.asked, QStringList({"protect:" + path}));
    EXPECT_EQ(Read(path), "Xbc");
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
}

TEST_F(Fixture, NewDocumentIsTextAndNamedByItsCaller)
{
    doc->OnNewDocument("Untitled 1");
    EXPECT_EQ(view.GetViewMode(), ViewMode::Text);
    EXPECT_EQ(doc->GetTitle(), "Untitled 1");
    view.TextControl()->InsertBytes(0, reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_EQ(doc->GetTitle(), "Untitled 1*");
}
