// The question after a crash: "Restore" brings back each kept document as modified under
// its own path, "Discard" throws the copies away; both leave no copies of the dead run.
#include "app/CMainFrame.h"
#include "app/Recovery.h"
#include "document/CZqDocument.h"
#include "document/CZqRecoveryKeeper.h"
#include "document/HeadlessByteStore.h"
#include "docview/CZqView.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// GetBytes takes an end offset, not a count, so 0 to GetLength reads the whole store, which is
// copied into a QByteArray to compare with literals.
QByteArray Content(CZqDocument* document)
{
    const auto bytes = document->Store().GetBytes(0, document->Store().GetLength());
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Leaves copies as a crashed run would: a file edited on disk and an untitled buffer.
void LeaveCopies(const QString& folder, const QString& file)
{
    auto keeper = std::make_unique<CZqRecoveryKeeper>(folder, CZqRecoveryKeeper::kDefaultSizeLimit, 10000);
    auto edited = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
    // The file opened from disk gets four bytes in front, giving "new text on disk", the content
    // the restore tests expect.
    ASSERT_TRUE(edited->OnOpenDocument(file));
    edited->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("new "), 4);
    auto untitled = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
    // Untitled 7 has no path, so that title is the name the recovery prompt shows for it.
    untitled->OnNewDocument(QStringLiteral("Untitled 7"));
    // Both documents are watched, and the restore test expects the copy of the edited file to hold
    // its insert.
    keeper->Watch(edited.get());
    keeper->Watch(untitled.get());
    untitled->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("scratch"), 7);
    // Writes both copies now, so they are on disk before the keeper is destroyed.
    keeper->FlushPending();
    // Dies: the keeper goes without its clean exit (no Clear()), and the documents after it, so
    // their closing is never seen as the user's choice and the copies stay as a crash leaves them.
    keeper.reset();
}

TEST(AppRecovery, RestoreReopensModifiedDocuments)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("notes.txt"), "text on disk");
    const QString folder = dir.file(QStringLiteral("recovery"));
    LeaveCopies(folder, file);

    CMainFrame frame;
    ModalAnswer restore(QMessageBox::Yes);
    // OfferRecovery returns how many documents it restored: the edited file and the untitled
    // buffer make 2.
    EXPECT_EQ(OfferRecovery(&frame, folder), 2);
    EXPECT_EQ(restore.count(), 1);
    // The prompt names the edited file by its absolute path in native separators.
    EXPECT_TRUE(restore.text().contains(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));

    const QList<CZqView*> views = frame.Views();
    ASSERT_EQ(views.size(), 2);
    // Views come back in the order asserted here: the edited file first, the untitled buffer
    // second.
    CZqDocument* edited = views[0]->Document();
    EXPECT_EQ(edited->GetPathName(), QFileInfo(file).absoluteFilePath());
    EXPECT_TRUE(edited->IsModified());
    EXPECT_EQ(Content(edited), QByteArray("new text on disk"));
    // Undo goes back to what is on disk.
    edited->Store().Undo();
    EXPECT_EQ(Content(edited), QByteArray("text on disk"));

    CZqDocument* untitled = views[1]->Document();
    // The untitled buffer returns with an empty path, only its seven bytes, and marked modified.
    EXPECT_TRUE(untitled->GetPathName().isEmpty());
    EXPECT_EQ(Content(untitled), QByteArray("scratch"));
    EXPECT_TRUE(untitled->IsModified());

    EXPECT_TRUE(CZqRecoveryKeeper::FindAbandoned(folder).isEmpty());
    // Each document stops asking before close, so the frame's destruction at the end of the test
    // shows no save question.
    for (CZqView* view : frame.Views())
        view->Document()->SetAskBeforeClose(false);
}

// Answers every message box in turn (Yes where it has one, else OK) and keeps their texts.
class AnswerAll {
public:
    // Polling works because a message box runs its own event loop while it is shown, and this
    // timer still fires inside that loop; any modal that is not a QMessageBox is left alone.
    AnswerAll()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

TEST(AppRecovery, PromptNamesSizeAndTimeAndADamagedCopyIsReportedNotRestored)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("notes.txt"), "text on disk");
    const QString folder = dir.file(QStringLiteral("recovery"));
    LeaveCopies(folder, file);
    // The order FindAbandoned returns is not relied on: the copy titled Untitled 7 is picked out
    // by title, and the other one is the edited file.
    const QList<RecoveredDocument> kept = CZqRecoveryKeeper::FindAbandoned(folder);
    ASSERT_EQ(kept.size(), 2);
    const RecoveredDocument& edited = kept[0].title == QStringLiteral("Untitled 7") ? kept[1] : kept[0];
    const RecoveredDocument& untitled = kept[0].title == QStringLiteral("Untitled 7") ? kept[0] : kept[1];
    {
        QFile copy(untitled.dataPath);  // one flipped byte in the untitled buffer's copy
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        // The write keeps the copy's length and changes one byte, so the prompt has to find the
        // damage from the content alone.
        ASSERT_TRUE(copy.seek(2));
        ASSERT_EQ(copy.write("X"), 1);
    }

    // "new text on disk" is 16 bytes; the time is the copy's own.
    const QString when = QFileInfo(edited.dataPath).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    CMainFrame frame;
    AnswerAll answers;
    // Only the intact copy is restored, so the count is 1.
    EXPECT_EQ(OfferRecovery(&frame, folder), 1);
    // Two boxes are expected: the first offers the intact copy, the second reports the damaged
    // one.
    ASSERT_EQ(answers.texts.size(), 2);
    EXPECT_TRUE(answers.texts[0].contains(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) +
                                          QStringLiteral(" (16 bytes, kept ") + when + QStringLiteral(")")))
        << answers.texts[0].toStdString();
    EXPECT_FALSE(answers.texts[0].contains(QStringLiteral("Untitled 7"))) << "a damaged copy is not offered";
    // The damaged copy's size, 7 bytes for "scratch", is still shown in the report.
    EXPECT_TRUE(answers.texts[1].contains(QStringLiteral("Untitled 7 (7 bytes")));
    EXPECT_TRUE(answers.texts[1].contains(QStringLiteral("damaged"))) << answers.texts[1].toStdString();

    ASSERT_EQ(frame.Views().size(), 1);
    EXPECT_EQ(Content(frame.Views()[0]->Document()), QByteArray("new text on disk"));
    EXPECT_TRUE(CZqRecoveryKeeper::FindAbandoned(folder).isEmpty());
    // UnrestoredFolder is derived from the recovery folder, and FindAbandoned no longer lists what
    // was moved there.
    EXPECT_EQ(QDir(CZqRecoveryKeeper::UnrestoredFolder(folder)).entryList(QDir::Files).size(), 2)
        << "the damaged copy and its description are kept for the user";
    for (CZqView* view : frame.Views())
        view->Document()->SetAskBeforeClose(false);
}

TEST(AppRecovery, AJournalIsRestoredOverItsLargeFile)
{
    TempDir dir;
    constexpr qint64 kSize = qint64(80) << 20;  // opened in place, like any binary past 64 MiB
    const QString file = dir.file(QStringLiteral("large.bin"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kSize));
        // resize fills the file with zero bytes and this write puts 0x7f E L F at offset 0, so the
        // edits below have known bytes on both sides.
        ASSERT_EQ(f.write("\x7f" "ELF"), 4);
    }
    const QString folder = dir.file(QStringLiteral("recovery"));
    {
        auto keeper = std::make_unique<CZqRecoveryKeeper>(folder, CZqRecoveryKeeper::kDefaultSizeLimit, 60000);
        // Map loading leaves the file on disk in place; the restored document is checked to load
        // in place too.
        auto document = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>(HeadlessByteStore::FileLoading::Map));
        ASSERT_TRUE(document->OnOpenDocument(file));
        keeper->Watch(document.get());
        // Two bytes go from offset 1, E and L, and the length becomes kSize - 2.
        document->Store().DeleteRange(1, 2);                                                 // "\x7f" "F"
        // With length kSize - 2 the last byte sits at kSize - 3, so inserting there puts "tail" in
        // front of it.
        document->Store().InsertBytes(kSize - 3, reinterpret_cast<const uint8_t*>("tail"), 4);  // before the last byte
        keeper->FlushPending();
        // The document is released so the keeper is destroyed first and the document only
        // afterwards, as LeaveCopies does, and its copy is left as a crash leaves it.
        CZqDocument* survivor = document.release();  // dies without closing
        keeper.reset();
        delete survivor;
    }

    CMainFrame frame;
    AnswerAll answers;
    EXPECT_EQ(OfferRecovery(&frame, folder), 1);
    ASSERT_EQ(answers.texts.size(), 1);
    // 80 << 20 bytes is shown as 80.0 MiB.
    EXPECT_TRUE(answers.texts[0].contains(QStringLiteral("(80.0 MiB, kept "))) << answers.texts[0].toStdString();
    ASSERT_EQ(frame.Views().size(), 1);
    CZqDocument* document = frame.Views()[0]->Document();
    EXPECT_TRUE(document->Store().LoadsFilesInPlace());
    EXPECT_TRUE(document->IsModified());
    // kSize - 2 after the delete plus 4 inserted bytes gives kSize + 2.
    ASSERT_EQ(document->Store().GetLength(), kSize + 2);
    EXPECT_EQ(document->Store().GetBytes(0, 3), (std::vector<uint8_t>{0x7f, 'F', 0}));
    // Offsets kSize - 4 to kSize + 2 cover one original zero, then "tail", then the file's last
    // zero byte.
    EXPECT_EQ(document->Store().GetBytes(kSize - 4, kSize + 2), (std::vector<uint8_t>{0, 't', 'a', 'i', 'l', 0}));
    document->SetAskBeforeClose(false);
}

TEST(AppRecovery, DiscardDeletesTheCopiesAndOpensNothing)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("notes.txt"), "text on disk");
    const QString folder = dir.file(QStringLiteral("recovery"));
    LeaveCopies(folder, file);

    CMainFrame frame;
    ModalAnswer discard(QMessageBox::Discard);
    EXPECT_EQ(OfferRecovery(&frame, folder), 0);
    EXPECT_EQ(discard.count(), 1);
    EXPECT_TRUE(frame.Views().isEmpty());
    // Discarding empties the recovery folder entirely, with no unrestored folder left behind
    // either.
    EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(AppRecovery, NothingKeptAsksNothing)
{
    TempDir dir;
    CMainFrame frame;
    ModalAnswer answer(QMessageBox::Yes);
    // A recovery folder that was never made holds nothing, so 0 is returned and no question is
    // asked.
    EXPECT_EQ(OfferRecovery(&frame, dir.file(QStringLiteral("recovery"))), 0);
    QApplication::processEvents();  // a question put off to the event loop would show now
    EXPECT_EQ(answer.count(), 0);
}

TEST(AppRecovery, SizeLimitSetting)
{
    TempDir dir;
    QSettings store(dir.file(QStringLiteral("s.ini")), QSettings::IniFormat);
    // With no value stored, the limit is 64 MiB.
    EXPECT_EQ(RecoverySizeLimit(store), qint64(64) << 20);
    store.setValue(QStringLiteral("Recovery/SizeLimitMiB"), 2);
    // The setting is read in MiB and shifted by 20: 2 gives 2097152 bytes.
    EXPECT_EQ(RecoverySizeLimit(store), qint64(2) << 20);
    store.setValue(QStringLiteral("Recovery/SizeLimitMiB"), QStringLiteral("lots"));
    // A value that is not a number falls back to the 64 MiB default.
    EXPECT_EQ(RecoverySizeLimit(store), qint64(64) << 20);
}

}  // namespace
