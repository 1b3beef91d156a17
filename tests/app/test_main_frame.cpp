// The main window as a user drives it: opening, tabs, titles, the status bar, Insert.
#include "app/CMainFrame.h"
#include "app/TypingModes.h"
#include "document/CZqDocument.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempDir.h"
#include "textview/CZqTextControl.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbvane;

TEST(MainFrame, OpensFilesAsTabsAndActivatesOneAlreadyOpen)
{
    TempDir d;
    const QString a = d.write("a.txt", "text here\n");
    const QString b = d.write("b.bin", QByteArray("\0\1\2\3", 4));
    CMainFrame frame;
    ModalAnswer answer;
    frame.OpenDocuments({a, b, d.file("missing")});
    EXPECT_EQ(answer.count(), 1);
    EXPECT_TRUE(answer.text().startsWith("Failed to open file '" + d.file("missing") + "'"));
    ASSERT_EQ(frame.Tabs()->count(), 2);
    EXPECT_EQ(frame.Tabs()->tabText(0), "a.txt");
    EXPECT_EQ(frame.Tabs()->tabText(1), "b.bin");
    EXPECT_EQ(frame.ActiveView()->GetViewMode(), ViewMode::Hex);

    frame.OpenDocument(a);
    EXPECT_EQ(frame.Tabs()->count(), 2);
    EXPECT_EQ(frame.Tabs()->currentIndex(), 0);
    EXPECT_EQ(frame.OpenPaths(), QStringList({a, b}));
}

TEST(MainFrame, NewDocumentsAreNumberedAndMarkedWhenModified)
{
    CMainFrame frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(frame.Tabs()->count(), 2);
    EXPECT_EQ(frame.Tabs()->tabText(0), "Untitled 1");
    EXPECT_EQ(frame.Tabs()->tabText(1), "Untitled 2");

    CZqTextControl* text = frame.ActiveView()->TextControl();
    text->setFocus();
    QTest::keyClicks(text, "hi");
    EXPECT_EQ(frame.Tabs()->tabText(1), "Untitled 2*");
    EXPECT_EQ(frame.windowTitle(), "Untitled 2* - Orbvane");
    text->undo();
    EXPECT_EQ(frame.Tabs()->tabText(1), "Untitled 2");

    QTest::keyClick(&frame, Qt::Key_W, Qt::ControlModifier);
    QTest::keyClick(&frame, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(frame.Tabs()->count(), 0);
    EXPECT_EQ(frame.StatusMessage(), "Press F1 for help");
}

TEST(MainFrame, ClosingAModifiedDocumentAsksToSave)
{
    CMainFrame frame;
    CZqDocument* doc = frame.NewDocument();
    doc->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("x"), 1);
    {
        ModalAnswer cancel(QMessageBox::Cancel);
        EXPECT_FALSE(frame.CloseView(frame.ActiveView()));
        EXPECT_EQ(cancel.text(), "Save changes to Untitled 1?");
    }
    EXPECT_EQ(frame.Tabs()->count(), 1);
    ModalAnswer discard(QMessageBox::No);
    EXPECT_TRUE(frame.CloseView(frame.ActiveView()));
    EXPECT_EQ(frame.Tabs()->count(), 0);
}

TEST(MainFrame, ClosingWithoutPromptWhenScriptsSaySo)
{
    CMainFrame frame;
    CZqDocument* doc = frame.NewDocument();
    doc->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("x"), 1);
    doc->SetAskBeforeClose(false);
    EXPECT_TRUE(frame.CloseView(frame.ActiveView()));
    EXPECT_EQ(frame.Tabs()->count(), 0);
}

TEST(MainFrame, InsertSwapsTheTypingModesButShiftInsertDoesNot)
{
    TempDir d;
    CMainFrame frame;
    TypingModes modes;
    qApp->installEventFilter(&modes);
    QObject::connect(&modes, &TypingModes::Changed, &frame, &CMainFrame::ApplyTypingModes);
    frame.OpenDocument(d.write("a.bin", QByteArray("\0\0\0\0", 4)));
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    auto* indicator = frame.statusBar()->findChild<QLabel*>("statusOverwrite");
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->text(), "OVR") << "a hex view types over bytes at first";

    QWidget* focus = frame.ActiveView()->HexControl();  // the visible control of a hex document
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Insert);
    EXPECT_FALSE(modes.HexOverwrite());
    EXPECT_TRUE(modes.TextOvertype());
    EXPECT_EQ(indicator->text(), "INS");

    // Paste and Copy keys: each checked on its own, so two wrong swaps cannot cancel out.
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
        QTest::keyClick(focus, Qt::Key_Insert, modifier);
        EXPECT_FALSE(modes.HexOverwrite()) << modifier;
        EXPECT_TRUE(modes.TextOvertype()) << modifier;
        EXPECT_EQ(indicator->text(), "INS") << modifier;
    }
    qApp->removeEventFilter(&modes);
}

TEST(MainFrame, ViewKeysAndCommandsReachTheFrame)
{
    TempDir d;
    CMainFrame frame;
    frame.OpenDocument(d.write("a.bin", QByteArray("\0\1\2\3", 4)));
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    CZqView* view = frame.ActiveView();
    view->HexControl()->setFocus();

    // Ctrl+T / Ctrl+H are the frame's keys once the view is hosted: one owner, no clash.
    QTest::keyClick(view->HexControl(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(view->GetViewMode(), ViewMode::Text);
    QTest::keyClick(view->TextControl(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(view->GetViewMode(), ViewMode::Hex);

    // Closing a tab from its own menu goes through the frame's tab rules, and the view's
    // window lives until the command has returned.
    QPointer<CZqView> guard(view);
    frame.ExecuteViewCommand(view, CommandId::CloseTab);
    EXPECT_EQ(frame.Tabs()->count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}
