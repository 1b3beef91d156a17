#include "commands/CommandId.h"
#include "document/BookmarkList.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "tests/docview/ViewFixture.h"
#include "tests/support/TempDir.h"
#include "textview/CZqTextControl.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orbvane;

namespace {
QByteArray Counting(int n)
{
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i)
        bytes[i] = char(i);
    return bytes;
}
}

class ViewTest : public ViewFixture {};

TEST_F(ViewTest, SwitchingModesKeepsTheSelectionAndShowsOneControl)
{
    Load(Counting(64), ViewMode::Hex);
    EXPECT_TRUE(view->HexControl()->isVisible());
    EXPECT_FALSE(view->TextControl()->isVisible());
    view->SelectRange(16, 32);
    QSignalSpy modes(view.get(), &CZqView::ViewModeChanged);
    view->SetViewMode(ViewMode::Text);
    EXPECT_FALSE(view->HexControl()->isVisible());
    EXPECT_TRUE(view->TextControl()->isVisible());
    EXPECT_EQ(view->GetSelectionRange(), std::make_pair(int64_t(16), int64_t(32)));
    EXPECT_TRUE(view->HasSelection());
    view->TextControl()->SendScintilla(QsciScintillaBase::SCI_SETSEL, 3UL, 9L);
    view->SetViewMode(ViewMode::Hex);
    EXPECT_EQ(view->GetSelectionRange(), std::make_pair(int64_t(3), int64_t(9)));
    EXPECT_EQ(modes.count(), 2);
    view->SetViewMode(ViewMode::Hex);  // same mode: nothing happens
    EXPECT_EQ(modes.count(), 2);
}

TEST_F(ViewTest, CtrlTAndCtrlHSwitchModes)
{
    Load(Counting(64), ViewMode::Hex);
    view->activateWindow();
    view->HexControl()->setFocus();
    QTest::keyClick(view->HexControl(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(view->GetViewMode(), ViewMode::Text);
    QTest::keyClick(view->TextControl(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(view->GetViewMode(), ViewMode::Hex);
}

TEST_F(ViewTest, BookmarksFollowInsertionsAndDeletionsIncludingUndo)
{
    Load(Counting(200), ViewMode::Hex);
    view->SelectRange(100, 102);
    ASSERT_EQ(view->SetBookmark(), 0);
    const CZqBookmark* mark = view->Bookmarks().At(0);
    EXPECT_EQ(mark->Length, 2u);
    IByteStore* store = &Store();
    const uint8_t four[4] = {1, 2, 3, 4};
    store->InsertBytes(10, four, 4);
    EXPECT_EQ(mark->Offset, 104u);
    store->Undo();
    EXPECT_EQ(mark->Offset, 100u);
    store->Redo();
    EXPECT_EQ(mark->Offset, 104u);
    store->DeleteRange(0, 4);
    EXPECT_EQ(mark->Offset, 100u);
    EXPECT_EQ(mark->Length, 2u);
}

TEST_F(ViewTest, HexTypingGoesThroughTheTextControlsUndoHistory)
{
    Load(Counting(32), ViewMode::Hex);
    view->SetTypingModes(false, false);  // insert mode
    view->HexControl()->MoveCaret(3, true);
    QTest::keyClicks(view->HexControl(), "07");
    IByteStore* store = &Store();
    EXPECT_EQ(store->GetLength(), 33);
    EXPECT_EQ(store->GetByteAt(3), 0x07);
    EXPECT_EQ(store->GetByteAt(4), 0x03);
    view->HexControl()->ExecuteCommand(CommandId::Undo);  // the whole typed byte
    EXPECT_EQ(store->GetLength(), 32);
    EXPECT_EQ(store->GetByteAt(3), 0x03);
    EXPECT_TRUE(view->Document()->IsModified() == false);
}

TEST_F(ViewTest, CtrlWheelZoomsBothControlsOnePointPerMessage)
{
    Load(Counting(64), ViewMode::Hex);
    QWidget* target = view->HexControl()->viewport();
    QWheelEvent wheel(QPointF(50, 50), target->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    EXPECT_EQ(view->HexControl()->FontSize(), 13);
    EXPECT_EQ(view->TextControl()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 2);
}

TEST_F(ViewTest, InsertKeyIsTakenByTheViewButShiftInsertStillPastes)
{
    Load("ab", ViewMode::Text);
    view->SetTypingModes(true, false);
    CZqTextControl* text = view->TextControl();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Insert);  // the component does not toggle by itself
    EXPECT_FALSE(text->overwriteMode());
    QApplication::clipboard()->setText("xy");
    text->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 1UL);
    QTest::keyClick(text, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(text->ByteLength(), 4);
}

TEST_F(ViewTest, ClosingTheDocumentWaitsForItsLockWhileEventsRun)
{
    Load(Counting(8), ViewMode::Hex);
    std::atomic<bool> locked{false}, released{false}, timerRan{false};
    DocumentLock& lock = Store().Lock();
    // The "script" holds the lock until the user interface has served a timer, which it can
    // only do while the close waits: a handshake, whatever the machine's load.
    std::thread script([&] {
        lock.lock();
        locked = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!timerRan && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        released = true;
        lock.unlock();
    });
    while (!locked)
        std::this_thread::yield();
    QTimer::singleShot(0, [&] { timerRan = true; });
    view.reset();
    document.reset();
    EXPECT_TRUE(released);
    EXPECT_TRUE(timerRan);  // the user interface kept running meanwhile
    script.join();
}

TEST_F(ViewTest, ATallRegionSelectedInTheTextViewStartsOnTheTopLine)
{
    QByteArray text;
    for (int i = 0; i < 400; ++i)
        text += QByteArray("line ") + QByteArray::number(i) + "\n";
    Load(text, ViewMode::Text);
    CZqTextControl* control = view->TextControl();
    const auto lineStart = [&](int line) { return int64_t(text.indexOf(QByteArray("line ") + QByteArray::number(line) + "\n")); };
    view->SelectRange(lineStart(100), lineStart(300));
    EXPECT_EQ(control->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 100);
    EXPECT_EQ(view->GetSelectionRange(), std::make_pair(lineStart(100), lineStart(300)));
    // One that fits is shown whole.
    view->SelectRange(lineStart(350), lineStart(353));
    const long first = control->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long shown = control->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    EXPECT_LE(first, 350);
    EXPECT_GE(first + shown - 1, 353);
}
