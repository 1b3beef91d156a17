// The user's editing paths through the frame: the Edit ribbon commands in both views, the
// redo key, where the keys go after opening and switching documents, and Ctrl+T.
#include "app/CMainFrame.h"
#include "app/CZqTabClientWnd.h"
#include "commands/CommandId.h"
#include "document/CZqDocument.h"
#include "hexview/CZqByteControl.h"
#include "docview/CZqView.h"
#include "panes/CZqOutputPane.h"
#include "panes/PaneIds.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/ShownFrame.h"
#include "tests/support/TempDir.h"
#include "textview/CZqTextControl.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QDockWidget>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// Copies the document's whole store into a QByteArray for comparison.
QByteArray Content(CZqDocument* document)
{
    const auto bytes = document->Store().GetBytes(0, document->Store().GetLength());
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace

TEST(FrameEditing, EditRibbonCommandsWorkInBothViews)
{
    TempDir dir;
    // Each mode gets a fresh frame. The same file name is written again, so each pass starts from
    // "abcdef".
    for (ViewMode mode : {ViewMode::Hex, ViewMode::Text}) {
        ShownFrame f;
        CZqDocument* document = f.frame.OpenDocument(dir.write("e.bin", "abcdef"));
        ASSERT_TRUE(document);
        CZqView* view = f.frame.ActiveView();
        view->SetViewMode(mode);
        // A freshly opened document has nothing to undo.
        EXPECT_FALSE(f.Enabled(CommandId::Undo));
        EXPECT_FALSE(f.Enabled(CommandId::Cut)) << "nothing selected";

        // The end is exclusive: this selects bytes 1 and 2, "bc".
        view->SelectRange(1, 3);
        f.Run(CommandId::Copy);
        // In the hex view, Copy gives the bytes as spaced hex pairs. In the text view it gives the
        // text.
        EXPECT_EQ(QApplication::clipboard()->text(), mode == ViewMode::Hex ? "62 63" : "bc");
        // The clipboard is set to the raw text, so that Paste puts in the same two bytes in both
        // modes. After a hex Copy it would hold "62 63".
        QApplication::clipboard()->setText("bc");
        f.Run(CommandId::Cut);
        EXPECT_EQ(Content(document), "adef");
        // An empty selection at offset 4, the end of "adef", so the paste goes at the end.
        view->SelectRange(4, 4);
        f.Run(CommandId::Paste);
        EXPECT_EQ(Content(document), "adefbc");
        f.Run(CommandId::Undo);
        EXPECT_EQ(Content(document), "adef");
        f.Run(CommandId::Redo);
        EXPECT_EQ(Content(document), "adefbc");
        f.Run(CommandId::SelectAll);
        // Select All covers the whole six bytes.
        EXPECT_EQ(view->GetSelectionRange(), std::make_pair(int64_t(0), int64_t(6))) << int(mode);
        // Undo followed by Redo leaves the document modified.
        EXPECT_TRUE(document->IsModified());
    }
}

TEST(FrameEditing, CtrlYRedoesInTheHexView)
{
    TempDir dir;
    ShownFrame f;
    CZqDocument* document = f.frame.OpenDocument(dir.write("y.bin", QByteArray("\0\1\2\3", 4)));
    CZqByteControl* hex = f.frame.ActiveView()->HexControl();
    // The control already has the focus after the open, with no click.
    ASSERT_TRUE(hex->hasFocus()) << "the opened document takes the keys";
    // The digit goes into the high nibble of the first byte: 00 becomes 70.
    QTest::keyClicks(hex, "7");
    EXPECT_EQ(Content(document).toHex(), "70010203");
    QTest::keyClick(hex, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Content(document).toHex(), "00010203");
    QTest::keyClick(hex, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Content(document).toHex(), "70010203");
}

TEST(FrameEditing, KeysGoToTheDocumentAfterOpeningATabClickAndAPrompt)
{
    TempDir dir;
    ShownFrame f;
    // Two files: the binary one at tab 0 opens in hex, the text one opens in text and takes the
    // focus.
    f.frame.OpenDocument(dir.write("one.bin", QByteArray("\0\1", 2)));
    f.frame.OpenDocument(dir.write("two.txt", "text\n"));
    EXPECT_TRUE(f.frame.ActiveView()->TextControl()->hasFocus());

    QTabBar* bar = f.frame.Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QApplication::processEvents();
    ASSERT_EQ(f.frame.Tabs()->currentIndex(), 0);
    EXPECT_TRUE(f.frame.ActiveView()->HexControl()->hasFocus());
    // The key goes to whichever widget has the focus. It must move the caret from 0 to 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(f.frame.Tabs()->currentIndex(), 0) << "arrows move the caret, not the tabs";
    EXPECT_EQ(f.frame.ActiveView()->HexControl()->CaretOffset(), 1);

    // A cancelled save prompt gives the keys back to the document.
    f.frame.ActiveView()->Document()->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("x"), 1);
    {
        ModalAnswer cancel(QMessageBox::Cancel);
        // Cancel in the prompt keeps the view, so CloseView returns false.
        EXPECT_FALSE(f.frame.CloseView(f.frame.ActiveView()));
    }
    QApplication::setActiveWindow(&f.frame);  // the window manager gives the window back
    QApplication::processEvents();
    EXPECT_TRUE(f.frame.ActiveView()->HexControl()->hasFocus());
}

TEST(FrameEditing, AfterAMessageBoxTheWindowsKeysWorkAndNothingIsTypedIntoTheFile)
{
    // As a user met it: About, then Ctrl+N (nothing happened) and the next typed text went
    // into the bytes of the open file.
    TempDir dir;
    ShownFrame f;
    // Four bytes, so a stray typed character would show as a modification.
    CZqDocument* document = f.frame.OpenDocument(dir.write("h.bin", QByteArray("MZ\x90\0", 4)));
    ASSERT_TRUE(document);
    {
        ModalAnswer ok(QMessageBox::Ok);
        f.Run(CommandId::About);
        ASSERT_EQ(ok.count(), 1);
    }
    // Waits for the frame to be active again after the box closes, before any key is sent.
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == &f.frame; }))
        << "the window has the keys again";
    ASSERT_EQ(QApplication::focusWidget(), f.frame.ActiveView()->HexControl()) << "where they were";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    // A second view means the window's shortcut ran.
    EXPECT_EQ(f.frame.Views().size(), 2) << "Ctrl+N made a new document";
    // The document was not modified, so neither the "N" nor anything else went into its bytes.
    EXPECT_FALSE(document->IsModified());
}

TEST(FrameEditing, ADocumentOpenedWhileADialogHadTheKeysGetsThemAfterwards)
{
    // The Open dialog has the keys while the file opens; when the window gets them back they go
    // to the new document, not to the pane that had them before the dialog.
    TempDir dir;
    ShownFrame f;
    // The output pane's control has the focus before the open, which is the focus the window must
    // not return to.
    QWidget* output = f.frame.OutputPane()->TextControl();
    output->setFocus();
    ASSERT_TRUE(test::WaitUntil([&] { return output->hasFocus(); }));
    QApplication::setActiveWindow(nullptr);  // the dialog is up
    QApplication::processEvents();
    CZqDocument* document = f.frame.OpenDocument(dir.write("t.txt", "line one\nline two\n"));
    ASSERT_TRUE(document);
    QApplication::setActiveWindow(&f.frame);  // the dialog closed
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == &f.frame; }));
    // The keys must go to the active view's visible control.
    ASSERT_EQ(QApplication::focusWidget(), f.frame.ActiveView()->VisibleControl());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    // "line one\n" and "line two\n" are 9 bytes each, so the end is offset 18.
    EXPECT_EQ(f.frame.ActiveView()->GetSelectionRange().first, 18) << "Ctrl+End reached the end";
}

TEST(FrameEditing, CtrlTKeepsTheCaretLineInView)
{
    TempDir dir;
    QByteArray pe("MZ\x90", 3);
    pe += QByteArray(600, '\0');  // a binary head opens in the hex view
    // Each line is 24 bytes, and 400 of them make the text view long enough to scroll.
    for (int i = 0; i < 400; ++i) pe += "line of text in a stub\r\n";
    ShownFrame f;
    f.frame.OpenDocument(dir.write("stub.exe", pe));
    CZqView* view = f.frame.ActiveView();
    ASSERT_EQ(view->GetViewMode(), ViewMode::Hex);
    // The caret is at offset 1, on the very first line.
    view->SelectRange(1, 1);
    QTest::keyClick(view->HexControl(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(view->GetViewMode(), ViewMode::Text);
    QApplication::processEvents();
    // The first visible line is still 0: the switch did not scroll away from the caret's line.
    EXPECT_EQ(view->TextControl()->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0);
    // The caret offset carries over from the hex view to the text view.
    EXPECT_EQ(view->TextControl()->CaretOffset(), 1);
    EXPECT_TRUE(view->TextControl()->hasFocus());
}

TEST(FrameEditing, CtrlSSavesTheTypedByteWithoutAClick)
{
    TempDir dir;
    // The first byte, 'M', is 0x4d. A typed "7" goes into its high nibble and gives 0x7d, as the
    // file check below expects.
    const QString path = dir.write("s.bin", QByteArray("MZ\x90\0", 4));
    ShownFrame f;
    f.frame.OpenDocument(path);
    QWidget* keys = QApplication::focusWidget();
    ASSERT_EQ(keys, f.frame.ActiveView()->HexControl());
    QTest::keyClicks(keys, "7");
    // Undo then Redo brings the typed byte back before the save.
    QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(keys, Qt::Key_Y, Qt::ControlModifier);
    // Ctrl+S goes to the hex control that has the focus, with no click on a button.
    QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toHex(), "7d5a9000");
    EXPECT_FALSE(f.frame.ActiveView()->Document()->IsModified());
}

namespace {
// A frame whose "Save as" dialog answers with a fixed path.
class FrameSavingAs : public CMainFrame {
public:
    // The path the overridden dialog returns, whatever it is asked.
    QString answer;
    QString AskSaveAsPath(const QString&) override { return answer; }
};
}  // namespace

TEST(FrameClosing, ASaveAsInTheExitPromptsReachesTheRecentList)
{
    TempDir dir;
    // A path in the temporary folder that no file has yet.
    const QString target = dir.file("kept.bin");
    {
        FrameSavingAs frame;
        frame.answer = target;
        // One byte put in a new document makes it modified, so closing the window prompts.
        frame.NewDocument()->Store().InsertBytes(0, reinterpret_cast<const uint8_t*>("x"), 1);
        // Answering Yes saves the document, through the overridden dialog, to the target path.
        ModalAnswer yes(QMessageBox::Yes);
        // close() returns true once the save has succeeded.
        EXPECT_TRUE(frame.close());
        EXPECT_EQ(yes.count(), 1);
    }
    ASSERT_TRUE(QFile::exists(target));
    CMainFrame next;  // reads the list the last one wrote
    // value(0) gives an empty string when the list is empty, so the target must be its first
    // entry.
    EXPECT_EQ(next.RecentFiles().RecentFiles().Paths().value(0), target);
}

TEST(FrameLayout, PanesComeBackWhenTheWindowGrowsAgain)
{
    CMainFrame frame;
    frame.resize(1200, 900);
    frame.show();
    QApplication::processEvents();
    QDockWidget* output = frame.Pane(PaneOutput);
    QDockWidget* navigation = frame.Pane(PaneNavigation);
    const int outputHeight = output->height();
    const int navigationWidth = navigation->width();
    // A precondition: the output pane has a real height to compare against.
    ASSERT_GT(outputHeight, 150);

    // The window shrinks to a small size, then grows back to the first size.
    frame.resize(480, 260);
    QApplication::processEvents();
    frame.resize(1200, 900);
    QApplication::processEvents();
    // Each pane must get back at least three quarters of its first size.
    EXPECT_GE(output->height(), outputHeight * 3 / 4) << "not collapsed to its title bar";
    EXPECT_GE(navigation->width(), navigationWidth * 3 / 4);
}

TEST(FrameEditing, CommandsFollowTheDocumentWithoutPolling)
{
    TempDir dir;
    ShownFrame f;
    f.frame.OpenDocument(dir.write("p.bin", QByteArray("\0\1\2\3", 4)));
    QApplication::processEvents();
    QAction* undo = f.frame.Action(CommandId::Undo);
    QAction* copy = f.frame.Action(CommandId::Copy);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(copy->isEnabled());

    // Typing "5" edits byte 0, enabling Undo. Shift+Right then selects, enabling Copy.
    QTest::keyClicks(f.frame.ActiveView()->HexControl(), "5");
    QTest::keyClick(f.frame.ActiveView()->HexControl(), Qt::Key_Right, Qt::ShiftModifier);
    QApplication::processEvents();  // one pass of the event loop, no timer interval
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(copy->isEnabled());

    // Undo goes straight to the store, not through the action, and the action must still follow
    // it.
    f.frame.ActiveView()->Document()->Store().Undo();
    QApplication::processEvents();
    EXPECT_FALSE(undo->isEnabled());
}

TEST(FrameEditing, DoubleClickOnFileLineInOutputOpensThatLine)
{
    TempDir dir;
    ShownFrame f;
    // The file's third line is the one with the raise.
    const QString script = dir.write("main.py", "import os\nx = 1\nraise ValueError(x)\nprint(x)\n");
    f.frame.SetOutputText(QDir::toNativeSeparators(script) + QStringLiteral("(3): error\nnothing here\n"));
    f.frame.Pane(PaneOutput)->show();
    f.frame.Pane(PaneOutput)->raise();
    QApplication::processEvents();
    CZqTextControl* output = f.frame.OutputPane()->TextControl();
    ASSERT_TRUE(output->isVisible());
    // The component's own double-click notification for the first line, as a real double
    // click there sends it (synthetic clicks do not pass the component's timing test).
    emit output->SCN_DOUBLECLICK(3, 0, 0);
    // The open is queued, so this waits for a view to appear.
    EXPECT_TRUE(orbvane::test::WaitUntil([&] { return bool(f.frame.ActiveView() != nullptr); }));
    emit output->SCN_DOUBLECLICK(int(script.size()) + 15, 1, 0);  // "nothing here"
    QApplication::processEvents();  // what a line without a place would do is queued, like an open

    CZqView* view = f.frame.ActiveView();
    ASSERT_TRUE(view);
    // The document is opened by the file's absolute path.
    EXPECT_EQ(view->Document()->GetPathName(), QFileInfo(script).absoluteFilePath());
    EXPECT_EQ(view->GetViewMode(), ViewMode::Text);
    CZqTextControl* text = view->TextControl();
    EXPECT_EQ(text->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(text->CaretOffset())), 2);
    EXPECT_EQ(text->MarkedLine(), 2);
    EXPECT_TRUE(text->hasFocus());
}

TEST(FrameEditing, FileLineOfAMissingFileChangesNothing)
{
    TempDir dir;
    ShownFrame f;
    // The named file does not exist.
    f.frame.SetOutputText(dir.file(QStringLiteral("missing.py")) + QStringLiteral("(3): error\n"));
    emit f.frame.OutputPane()->TextControl()->SCN_DOUBLECLICK(3, 0, 0);
    QApplication::processEvents();  // the open of a line's file is queued: let it run
    // With no file, no view opens and no box is left waiting.
    EXPECT_EQ(f.frame.ActiveView(), nullptr) << "no document, and no error box waiting";
}

// The text control's own default chords (transpose, cut or duplicate a line, change case)
// must neither shadow the window's commands nor edit bytes on their own.
TEST(FrameEditing, TheTextViewKeysRunTheWindowsCommandsAndNeverEditOnTheirOwn)
{
    TempDir dir;
    ShownFrame f;
    // CRLF line ends. "first line\r\n" is 12 bytes, so the second line starts at 12.
    const QByteArray text = "first line\r\nSecond Line\r\nthird\r\n";
    CZqDocument* document = f.frame.OpenDocument(dir.write("notes.txt", text));
    ASSERT_TRUE(document);
    CZqView* view = f.frame.ActiveView();
    view->SetViewMode(ViewMode::Text);
    CZqTextControl* edit = view->TextControl();
    edit->setFocus();
    edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 14UL);  // on the second line
    // Bytes 12 to 18 are "Second", so any case-changing chord would have something to change.
    edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, 12UL, 18L);  // "Second"

    // Ctrl+T in the text view keeps the text view.
    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(view->GetViewMode(), ViewMode::Text) << "View as Text: stays in text";
    // Each of these chords must leave the bytes as they were. The message names the chord that
    // failed.
    for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_L, Qt::ControlModifier},
             {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier},
             {Qt::Key_D, Qt::ControlModifier},
             {Qt::Key_U, Qt::ControlModifier},
             {Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier},
             {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier},
             {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier}}) {
        QTest::keyClick(edit, key, modifiers);
        EXPECT_EQ(Content(document), text) << QKeySequence(int(key) | int(modifiers)).toString().toStdString();
    }
    EXPECT_FALSE(document->IsModified());

    // Ctrl+H goes to the hex view, then Ctrl+T from there comes back to text, and Ctrl+T again
    // stays in text.
    QTest::keyClick(edit, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(view->GetViewMode(), ViewMode::Hex);
    QTest::keyClick(view->HexControl(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(view->GetViewMode(), ViewMode::Text);
    QTest::keyClick(view->TextControl(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(view->GetViewMode(), ViewMode::Text);
    EXPECT_EQ(Content(document), text);
    EXPECT_FALSE(document->IsModified());
}
