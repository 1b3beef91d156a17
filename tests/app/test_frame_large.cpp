// Large files through the whole frame: a file past 4 GiB opens at once in the hex view only,
// scrolls to its end, edits, undoes and saves, and bookmarks past the bookmark file's reach
// are reported; a file the text store holds loads in the background and can be cancelled.
#include "app/CMainFrame.h"
#include "commands/CommandId.h"
#include "document/CZqDocument.h"
#include "document/StoreChoice.h"
#include "document/find/FindParameters.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "settings/Settings.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/ShownFrame.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orbvane;

namespace {

void WriteAt(const QString& path, Offset at, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(at)), ssize_t(bytes.size()));
    ::close(fd);
}

QByteArray ReadAt(const QString& path, Offset at, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(at))
        return {};
    return file.read(count);
}

}  // namespace

TEST(FrameLargeFiles, FilePastFourGibibytesOpensInTheHexViewScrollsEditsAndSaves)
{
    TempDir dir;
    const QString path = dir.file("disk.img");
    const Offset size = (Offset(4) << 30) + 4096;
    WriteAt(path, size - 4, "tail");
    WriteAt(path, 0, "head");
    WriteAt(path, (Offset(1) << 32) + 16, "past4G");

    ShownFrame f;
    CZqDocument* document = f.frame.OpenDocument(path);
    ASSERT_TRUE(document) << "a mapped file opens at once";
    EXPECT_EQ(f.frame.PendingLoads(), 0);
    CZqView* view = f.frame.ActiveView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetViewMode(), ViewMode::Hex);
    EXPECT_FALSE(view->HasTextView());
    EXPECT_EQ(document->Store().GetLength(), size);

    {
        // The text view is refused with the reason, and the hex view stays.
        ModalAnswer answer;
        f.Run(CommandId::ViewAsText);
        EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (answer.count()) == (1); })) << "answer.count() == 1";
        EXPECT_TRUE(answer.text().contains("hex view only")) << answer.text().toStdString();
        EXPECT_EQ(view->GetViewMode(), ViewMode::Hex);
    }

    // To the end and back past 2^32: the rows shown and the selection carry 64-bit offsets.
    CZqByteControl* hex = view->HexControl();
    hex->SetTopRow(size / 16);
    QApplication::processEvents();
    EXPECT_EQ(int64_t(hex->TopRow()) + hex->VisibleRows(), (size / 16) + 2)
        << "the last rows are reachable with the scroll bar";
    hex->viewport()->repaint();
    view->GoTo(GoToFormat::Hex0x, GoToType::Absolute, GoToOrigin::Begin, "0x100000010");
    EXPECT_EQ(hex->GetSelection().Start, (Offset(1) << 32) + 16);
    EXPECT_EQ(hex->Layout().OffsetDigits, 9) << "offsets past 4 GiB need a ninth digit";

    // Find searches on from the caret past 4 GiB (from just before the mark: the holes in
    // between would only cost time).
    hex->MoveCaret(Offset(1) << 32, false);
    FindParameters find;
    find.Pattern = "PAST4g";
    EXPECT_EQ(view->Find(find), (Offset(1) << 32) + 16);
    EXPECT_EQ(hex->GetSelection().End, (Offset(1) << 32) + 22);

    // Typing at 3.5 GiB overwrites there, one undo step per typed byte, and undo restores it.
    const Offset at = Offset(7) << 29;
    hex->GoToOffset(at);
    hex->MoveCaret(at, true);
    QTest::keyClicks(hex, "ab");
    EXPECT_EQ(document->Store().GetByteAt(at), 0xAB);
    EXPECT_EQ(document->Store().GetLength(), size) << "overwrite mode";
    f.Run(CommandId::Undo);
    EXPECT_EQ(document->Store().GetByteAt(at), 0x00);
    EXPECT_EQ(hex->CaretOffset(), at) << "the caret stays at the change";
    EXPECT_FALSE(document->IsModified());
    f.Run(CommandId::Redo);
    EXPECT_EQ(document->Store().GetByteAt(at), 0xAB);

    // A bookmark past 4 GiB cannot be stored in the bookmark file: the save says so.
    view->SelectRange((Offset(1) << 32) + 16, (Offset(1) << 32) + 22);
    f.Run(CommandId::SetBookmark);
    ASSERT_EQ(document->Bookmarks().Count(), 1);
    EXPECT_EQ(document->Bookmarks().At(0)->Offset, (Offset(1) << 32) + 16);
    {
        ModalAnswer answer;
        f.Run(CommandId::Save);
        EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (answer.count()) == (1); })) << "answer.count() == 1";
        EXPECT_TRUE(answer.text().contains("past 4 GiB")) << answer.text().toStdString();
    }
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->Bookmarks().Count(), 1) << "kept for the session, not cut";
    EXPECT_EQ(QFile(path).size(), size);
    EXPECT_EQ(ReadAt(path, at, 1), QByteArray(1, char(0xAB)));
    EXPECT_EQ(ReadAt(path, (Offset(1) << 32) + 16, 6), QByteArray("past4G"));
    EXPECT_EQ(ReadAt(path, size - 4, 4), QByteArray("tail"));
}

TEST(FrameLargeFiles, TextStoreFilesLoadInTheBackgroundAndCanBeCancelled)
{
    TempDir dir;
    QByteArray line("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n");
    QByteArray bytes;
    while (bytes.size() <= kBackgroundLoadAbove + 65536)
        bytes += line;
    const QString first = dir.write("first.txt", bytes);
    const QString second = dir.write("second.txt", bytes + bytes + bytes);

    ShownFrame f;
    EXPECT_EQ(f.frame.OpenDocument(first), nullptr) << "on its way";
    EXPECT_EQ(f.frame.PendingLoads(), 1);
    auto* progress = f.frame.findChild<QProgressBar*>("loadProgress");
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(f.frame.OpenDocument(first), nullptr);
    EXPECT_EQ(f.frame.PendingLoads(), 1) << "the same file is not loaded twice";
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (f.frame.Views().size()) == (1); }, 30000)) << "f.frame.Views().size() == 1";
    EXPECT_EQ(f.frame.PendingLoads(), 0);
    EXPECT_FALSE(progress->isVisible());
    CZqDocument* document = f.frame.ActiveView()->Document();
    EXPECT_EQ(document->GetPathName(), first);
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->Store().CanUndo()) << "a load is no edit";
    ASSERT_EQ(document->Store().GetLength(), bytes.size());
    EXPECT_EQ(document->Store().GetBytes(bytes.size() - 65, bytes.size()),
              std::vector<uint8_t>(line.begin(), line.end()));
    EXPECT_EQ(f.frame.ActiveView()->GetViewMode(), ViewMode::Text);
    EXPECT_TRUE(f.frame.ActiveView()->HasTextView());

    // A cancel leaves nothing: no tab, no error box.
    ModalAnswer answer;
    EXPECT_EQ(f.frame.OpenDocument(second), nullptr);
    auto* cancel = f.frame.findChild<QToolButton*>("cancelLoads");
    ASSERT_TRUE(cancel && cancel->isVisible());
    cancel->click();
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return (f.frame.PendingLoads()) == (0); }, 30000)) << "f.frame.PendingLoads() == 0";
    QApplication::processEvents();
    EXPECT_EQ(f.frame.Views().size(), 1);
    EXPECT_EQ(answer.count(), 0);
}

TEST(FrameLargeFiles, RowsPastTheScrollBarsRangeStillReachTheEnd)
{
    // 40 GiB is 2.7 billion rows, more than the scroll bar's int holds.
    TempDir dir;
    const QString path = dir.file("huge.img");
    const Offset size = Offset(40) << 30;
    WriteAt(path, size - 5, "last!");

    ShownFrame f;
    CZqDocument* document = f.frame.OpenDocument(path);
    ASSERT_TRUE(document);
    CZqByteControl* hex = f.frame.ActiveView()->HexControl();
    hex->setFocus();
    QTest::keyClick(hex, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(hex->CaretOffset(), size);
    EXPECT_EQ(hex->TopRow() + hex->VisibleRows(), size / 16 + 2) << "the caret's row is shown";
    QScrollBar* bar = hex->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(hex, Qt::Key_Up);
    hex->viewport()->repaint();
    EXPECT_EQ(hex->CaretOffset(), size - 16);

    // The bar moves the rows in steps of several; the keys move them one by one.
    bar->setValue(bar->maximum() / 2);
    const int64_t middle = hex->TopRow();
    EXPECT_NEAR(double(middle), double(size / 32), double(size / 16) / 1e6);
    ASSERT_GT(hex->VisibleRows(), 3);
    hex->MoveCaret(middle * 16 + 16, true);
    EXPECT_EQ(hex->TopRow(), middle) << "a caret on a shown row does not scroll";
    QTest::keyClick(hex, Qt::Key_Down);
    EXPECT_EQ(hex->CaretOffset(), middle * 16 + 32);
    EXPECT_EQ(hex->TopRow(), middle);
    EXPECT_EQ(document->Store().GetBytes(size - 5, size), (std::vector<uint8_t>{'l', 'a', 's', 't', '!'}));
}
