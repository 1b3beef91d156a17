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
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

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
    ASSERT_TRUE(edited->OnOpenDocument(file));
    edited->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("new "), 4);
    auto untitled = std::make_unique<CZqDocument>(std::make_unique<HeadlessByteStore>());
    untitled->OnNewDocument(QStringLiteral("Untitled 7"));
    keeper->Watch(edited.get());
    keeper->Watch(untitled.get());
    untitled->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("scratch"), 7);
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
    EXPECT_EQ(OfferRecovery(&frame, folder), 2);
    EXPECT_EQ(restore.count(), 1);
    EXPECT_TRUE(restore.text().contains(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));

    const QList<CZqView*> views = frame.Views();
    ASSERT_EQ(views.size(), 2);
    CZqDocument* edited = views[0]->Document();
    EXPECT_EQ(edited->GetPathName(), QFileInfo(file).absoluteFilePath());
    EXPECT_TRUE(edited->IsModified());
    EXPECT_EQ(Content(edited), QByteArray("new text on disk"));
    // Undo goes back to what is on disk.
    edited->Store().Undo();
    EXPECT_EQ(Content(edited), QByteArray("text on disk"));

    CZqDocument* untitled = views[1]->Document();
    EXPECT_TRUE(untitled->GetPathName().isEmpty());
    EXPECT_EQ(Content(untitled), QByteArray("scratch"));
    EXPECT_TRUE(untitled->IsModified());

    EXPECT_TRUE(CZqRecoveryKeeper::FindAbandoned(folder).isEmpty());
    for (CZqView* view : frame.Views())
        view->Document()->SetAskBeforeClose(false);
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
    EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(AppRecovery, NothingKeptAsksNothing)
{
    TempDir dir;
    CMainFrame frame;
    ModalAnswer answer(QMessageBox::Yes);
    EXPECT_EQ(OfferRecovery(&frame, dir.file(QStringLiteral("recovery"))), 0);
    QApplication::processEvents();  // a question put off to the event loop would show now
    EXPECT_EQ(answer.count(), 0);
}

TEST(AppRecovery, SizeLimitSetting)
{
    TempDir dir;
    QSettings store(dir.file(QStringLiteral("s.ini")), QSettings::IniFormat);
    EXPECT_EQ(RecoverySizeLimit(store), qint64(64) << 20);
    store.setValue(QStringLiteral("Recovery/SizeLimitMiB"), 2);
    EXPECT_EQ(RecoverySizeLimit(store), qint64(2) << 20);
    store.setValue(QStringLiteral("Recovery/SizeLimitMiB"), QStringLiteral("lots"));
    EXPECT_EQ(RecoverySizeLimit(store), qint64(64) << 20);
}

}  // namespace
