// Bookmarks through the whole frame: set, save, close, reopen, walk with F2, and the panes
// that show them.
#include "app/CMainFrame.h"
#include "commands/CommandId.h"
#include "document/BookmarkList.h"
#include "document/CZqDocument.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "panes/CZqBookmarkPane.h"
#include "panes/PaneIds.h"
#include "settings/Settings.h"
#include "tests/support/TempDir.h"
#include "textview/CZqTextControl.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbvane;

// Bookmarks are set on two selections, the file is saved with one byte put in front, then closed
// and reopened. The test checks that both bookmarks moved by that byte, are listed in the pane and
// marked in the text view, and that F2 walks them in offset order.
TEST(FrameBookmarks, TwoBookmarksComeBackAfterSaveCloseAndReopenAndF2WalksThem)
{
    TempDir dir;
    QByteArray bytes;
    // Byte i holds 'A' + i % 26, so offset 50 holds 'Y' (50 % 26 = 24). That is where the second
    // bookmark's preview starts once the insert moves it to 51.
    for (int i = 0; i < 100; ++i)
        bytes.append(char('A' + i % 26));
    const QString path = dir.write("sample.bin", bytes);

    CMainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    QApplication::setActiveWindow(&frame);
    // The window must be active so that the F2 key clicks near the end reach the hex control.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // The pane is fetched once and kept across close and reopen, so its list count always shows
    // the current document's bookmarks.
    auto* pane = dynamic_cast<CZqBookmarkPane*>(frame.ViewPane(PaneBookmarks));
    ASSERT_TRUE(pane);

    CZqDocument* document = frame.OpenDocument(path);
    ASSERT_TRUE(document);
    CZqView* view = frame.ActiveView();
    view->SetViewMode(ViewMode::Hex);
    // The end is exclusive. The indicator checks below find bytes 11 through 20 marked after the
    // one-byte shift, which were bytes 10 through 19 before it.
    view->SelectRange(10, 20);
    // Refreshes the command states from the new selection before Set Bookmark is triggered.
    frame.UpdateCommandStates();
    frame.Action(CommandId::SetBookmark)->trigger();
    view->SelectRange(50, 52);
    frame.Action(CommandId::SetBookmark)->trigger();
    EXPECT_EQ(pane->List()->count(), 2);
    // A byte put in at offset 0 before the save, so every saved bookmark must come back one byte
    // later.
    document->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("!"), 1);
    ASSERT_TRUE(frame.SaveDocumentAs(document, path));
    // The bookmarks are kept in a file in the bookmarks folder, named by the document's path hash.
    EXPECT_TRUE(QFile::exists(GetSettings().BookmarksFolder + "/" + document->GetPathHash() + ".zq"));
    ASSERT_TRUE(frame.CloseView(view));
    // Closing the document's only view empties the pane.
    EXPECT_EQ(pane->List()->count(), 0);

    document = frame.OpenDocument(path);
    ASSERT_TRUE(document);
    view = frame.ActiveView();
    ASSERT_EQ(document->Bookmarks().Count(), 2);
    EXPECT_EQ(document->Bookmarks().At(0)->Offset, 11u);  // moved by the inserted byte
    ASSERT_EQ(pane->List()->count(), 2);
    // The second bookmark began at 50 and now begins at 51, which still holds 'Y'. Its preview is
    // the next 15 bytes followed by "...".
    EXPECT_EQ(document->Bookmarks().At(1)->Preview, QByteArray("YZABCDEFGHIJKLM..."));
    // The text control marks the reopened bookmarks too.
    auto marked = [&](long position) {
        // SCI_INDICATORALLONFOR gives a bitmap of the indicators on at a position, and bit 30 is
        // the one tested here.
        return (view->TextControl()->SendScintilla(QsciScintillaBase::SCI_INDICATORALLONFOR, position) >> 30) & 1;
    };
    // The positions just outside the reopened range [11, 21) must be unmarked, and its first and
    // last bytes marked.
    EXPECT_EQ(marked(10), 0);
    EXPECT_EQ(marked(11), 1);
    EXPECT_EQ(marked(20), 1);
    EXPECT_EQ(marked(21), 0);

    view->SetViewMode(ViewMode::Hex);
    // The F2 presses below go to the hex control, so it needs the focus.
    view->HexControl()->setFocus();
    frame.UpdateCommandStates();
    EXPECT_EQ(frame.Action(CommandId::NextBookmark)->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(frame.Action(CommandId::PreviousBookmark)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    std::vector<int64_t> starts;
    // Three presses: from no current bookmark to 11, on to 51, then around to 11.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(view->HexControl(), Qt::Key_F2);
        starts.push_back(view->GetSelectionRange().first);
    }
    // F2 is Next: forward in offset order from no current bookmark, round to the first.
    EXPECT_EQ(starts, (std::vector<int64_t>{11, 51, 11}));
}
