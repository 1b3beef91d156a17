// The bookmark, decode and calculator panes on a real view.
#include "decode/DecodeOperation.h"
#include "document/BookmarkList.h"
#include "docview/CZqView.h"
#include "panes/CZqBookmarkDialog.h"
#include "panes/CZqBookmarkPane.h"
#include "panes/CZqCalculatorPane.h"
#include "panes/CZqDecodePane.h"
#include "textview/CZqTextControl.h"
#include "textview/ScintillaByteStore.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orbvane;

namespace {

// Keeps write protection, gives no save path and swallows errors, so nothing waits for a user
// while a test runs.
struct SilentPrompts : IDocumentPrompts {
    bool AskRemoveWriteProtection(const QString&) override { return false; }
    QString AskSaveAsPath(const QString&) override { return {}; }
    void ShowError(const QString&) override {}
};

// Byte i holds char(i), so a byte's value tells where it sits; in the fixture's 200 bytes, offset
// 40 holds 0x28, which is '('.
QByteArray Counting(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char(i));
    return bytes;
}

// Each test gets a new document with a shown 800x400 view over Counting(200) in hex mode; the
// document is declared before the view, so the view is destroyed first.
struct PaneFixture : ::testing::Test {
    SilentPrompts prompts;
    std::unique_ptr<CZqDocument> document = std::make_unique<CZqDocument>(CreateScintillaByteStore());
    std::unique_ptr<CZqView> view;

    void SetUp() override
    {
        document->SetPrompts(&prompts);
        view = std::make_unique<CZqView>(*document);
        view->resize(800, 400);
        view->show();
        Load(Counting(200));
    }
    // Replaces the store contents, then resets the view and applies the mode; tests call it again
    // to swap in their own bytes.
    void Load(const QByteArray& bytes, ViewMode mode = ViewMode::Hex)
    {
        document->Store().LoadBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
        view->ResetAfterLoad();
        view->SetViewMode(mode);
    }
    // Selects [start, end) and bookmarks it, handing back what SetBookmark gives, which is -1 when
    // that range is already marked.
    int Mark(int64_t start, int64_t end)
    {
        view->SelectRange(start, end);
        return view->SetBookmark();
    }
    // Copies the whole store into a QByteArray so tests can compare the document with literal
    // strings.
    QByteArray Bytes()
    {
        const auto b = document->Store().GetBytes(0, document->Store().GetLength());
        return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size()));
    }
};

}  // namespace

TEST_F(PaneFixture, SetBookmarkTakesTheSelectionOrTheCaretByteAndRefusesTheSameRangeTwice)
{
    // The first call marks 10..20; the second, on the same selection, is refused with -1.
    view->SelectRange(10, 20);
    EXPECT_EQ(view->SetBookmark(), 0);
    EXPECT_EQ(view->SetBookmark(), -1);
    // An empty selection at 5 marks the single byte there (Length 1). The list is kept in offset
    // order, so that mark is At(0) and 10..20 moves to At(1).
    view->SelectRange(5, 5);
    EXPECT_EQ(view->SetBookmark(), 0);
    const BookmarkList& list = view->Bookmarks();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0)->Length, 1u);
    EXPECT_EQ(list.At(1)->Offset, 10u);
    EXPECT_EQ(list.At(1)->Length, 10u);
    EXPECT_EQ(list.At(1)->Name, "Bookmark");
}

TEST_F(PaneFixture, TextControlMarksBookmarkedBytesInTheirColour)
{
    // Reads indicator 30's value at a text-control position: 0 means unmarked, and a marked byte
    // carries SC_INDICVALUEBIT together with its colour.
    auto value = [&](long position) {
        return view->TextControl()->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, 30, position);
    };
    Mark(40, 45);
    // The mark covers 40..44 only: 39 lies before it and the end offset 45 is exclusive.
    EXPECT_EQ(value(39), 0);
    EXPECT_EQ(value(40), long(QsciScintillaBase::SC_INDICVALUEBIT | 0xE8C8B3));
    EXPECT_EQ(value(44), long(QsciScintillaBase::SC_INDICVALUEBIT | 0xE8C8B3));
    EXPECT_EQ(value(45), 0);
    // Removing every bookmark clears the indicator as well.
    view->ExecuteCommand(CommandId::RemoveAllBookmarks);
    EXPECT_EQ(value(40), 0);
}

TEST_F(PaneFixture, NextWalksForwardPreviousBackwardAndBothWrap)
{
    // The marks are added out of offset order, so the walk must follow offsets rather than
    // insertion order.
    Mark(30, 32);
    Mark(10, 12);
    Mark(20, 22);
    // An empty selection at 0 puts the caret before every mark, so the first Next lands on 10.
    view->SelectRange(0, 0);
    std::vector<int64_t> starts;
    const CommandId walk[] = {CommandId::NextBookmark,     CommandId::NextBookmark,     CommandId::NextBookmark,
                              CommandId::NextBookmark,     CommandId::PreviousBookmark, CommandId::PreviousBookmark};
    for (CommandId command : walk) {
        view->ExecuteCommand(command);
        starts.push_back(view->GetSelectionRange().first);
    }
    // In offset order 10, 20, 30: forward from none, round to the first, then back round to
    // the last.
    EXPECT_EQ(starts, (std::vector<int64_t>{10, 20, 30, 10, 30, 20}));
    // The walk selects a mark's whole range, not just its start: the last step ends on 20..22.
    EXPECT_EQ(view->GetSelectionRange().second, 22);
    view->ExecuteCommand(CommandId::RemoveAllBookmarks);
    // With no bookmarks the command reports disabled, and executing it anyway just returns.
    EXPECT_FALSE(view->IsCommandEnabled(CommandId::NextBookmark));
    view->ExecuteCommand(CommandId::NextBookmark);  // nothing to walk: nothing happens
}

TEST_F(PaneFixture, BookmarkPaneListsSelectsDeletesAndFollowsTheDocument)
{
    // A pane with no target lists nothing, and Remove All is off.
    CZqBookmarkPane pane;
    pane.resize(300, 200);
    pane.show();
    pane.SetTarget(document.get(), view.get());
    EXPECT_EQ(pane.List()->count(), 0);
    EXPECT_FALSE(pane.RemoveAllAction()->isEnabled());
    // Marks made through the view appear in the pane without a manual refresh.
    Mark(40, 45);
    Mark(190, 200);
    ASSERT_EQ(pane.List()->count(), 2);
    // Rows are 24 pixels high; the wheel test below sizes its pane from this.
    EXPECT_EQ(pane.List()->visualItemRect(pane.List()->item(0)).height(), 24);
    // Delete needs a chosen item, while Remove All needs only some bookmark to exist.
    EXPECT_FALSE(pane.DeleteAction()->isEnabled());
    EXPECT_TRUE(pane.RemoveAllAction()->isEnabled());

    // Choosing an item selects its range, in hex mode and in text mode.
    QTest::mouseClick(pane.List()->viewport(), Qt::LeftButton, {}, pane.List()->visualItemRect(pane.List()->item(1)).center());
    EXPECT_EQ(view->GetSelectionRange(), std::make_pair(int64_t(190), int64_t(200)));
    EXPECT_TRUE(pane.DeleteAction()->isEnabled());
    // In text mode, choosing a row by setCurrentRow rather than a click still selects its range.
    view->SetViewMode(ViewMode::Text);
    pane.List()->setCurrentRow(0);
    EXPECT_EQ(view->GetSelectionRange(), std::make_pair(int64_t(40), int64_t(45)));
    // The preview starts at the mark's offset and runs past its 5 bytes: 15 bytes from offset 40,
    // then an ellipsis.
    EXPECT_EQ(pane.SelectedBookmark()->Preview, QByteArray("()*+,-./0123456..."));

    // An edit keeps the item selected; deleting removes it from the document.
    pane.SelectedBookmark()->Name = "renamed";
    document->NotifyBookmarksChanged();
    EXPECT_EQ(pane.SelectedBookmark()->Name, "renamed");
    // Delete removes the chosen 40..45 mark from the document itself, leaving only the mark at
    // 190.
    pane.DeleteAction()->trigger();
    ASSERT_EQ(document->Bookmarks().Count(), 1);
    EXPECT_EQ(document->Bookmarks().At(0)->Offset, 190u);
    EXPECT_EQ(pane.List()->count(), 1);
    pane.RemoveAllAction()->trigger();
    EXPECT_TRUE(document->Bookmarks().IsEmpty());
    EXPECT_EQ(pane.List()->count(), 0);

    Mark(1, 2);
    // Clearing the target empties the list even though the document still holds a mark; RefreshFor
    // with the view fills it again.
    pane.SetTarget(nullptr, nullptr);
    EXPECT_EQ(pane.List()->count(), 0);
    pane.RefreshFor(view.get());
    EXPECT_EQ(pane.List()->count(), 1);
}

TEST_F(PaneFixture, EditBookmarkDialogKeepsThirtyTwoUnitsAndSetsBlackText)
{
    // A default bookmark is named Bookmark and gets the back colour 179,200,232; its text colour
    // starts non-black so the reset to 0 shows.
    CZqBookmark bookmark;
    bookmark.TextColor = 0x123456;
    CZqBookmarkDialog dialog(bookmark);
    EXPECT_EQ(dialog.windowTitle(), "Edit Bookmark");
    EXPECT_EQ(dialog.NameEdit()->text(), "Bookmark");
    EXPECT_EQ(dialog.NameEdit()->placeholderText(), "Enter title here");
    EXPECT_EQ(dialog.BackColor(), QColor(179, 200, 232));
    // A 40-character name is cut to 32 when applied.
    dialog.NameEdit()->setText(QString(40, 'n'));
    dialog.SetBackColor(QColor(1, 2, 3));
    dialog.ApplyTo(bookmark);
    EXPECT_EQ(bookmark.Name, QString(32, 'n'));
    // Colours are stored with red in the lowest byte: QColor(1,2,3) becomes 0x030201.
    EXPECT_EQ(bookmark.BackColor, 0x030201u);
    EXPECT_EQ(bookmark.TextColor, 0u);
}

TEST(DecodePane, ButtonEnabling)
{
    // Each row gives an operation, the key text, whether a view exists and whether bytes are
    // selected, and whether Decode should be on.
    struct Case {
        int operation;
        const char* key;
        bool view, selection;
        bool enabled;
    } const cases[] = {
        {DecodeXor, "0x20", false, false, false},   // no document
        {DecodeXor, "", true, true, false},         // a keyed operation without its key
        {DecodeXor, "0x20", true, true, true},
        {DecodeXor, "0x20", true, false, false},    // nothing selected
        {DecodeBase64, "", true, true, true},       // key-less operations need only bytes
        {DecodeBase64, "", true, false, false},
        {DecodeInvert, "", true, true, true},
        {DecodeComputeMd5, "", false, true, false},
        {DecodeAdd, "1", true, true, true},
        {-1, "1", true, true, false},               // a heading is no operation
    };
    // A failure prints the whole row, so the failing case can be found.
    for (const Case& c : cases)
        EXPECT_EQ(CZqDecodePane::CanDecode(c.operation, c.key, c.view, c.selection), c.enabled)
            << c.operation << " '" << c.key << "' " << c.view << c.selection;
}

TEST_F(PaneFixture, DecodePaneFollowsTheSelectionAndDecodesAsOneUndoStep)
{
    CZqDecodePane pane;
    pane.show();
    // Xor is the default operation; with nothing selected, the button asks for a selection and
    // stays disabled.
    EXPECT_EQ(pane.Operation(), int(DecodeXor));
    EXPECT_EQ(pane.DecodeButton()->text(), "Select area to decode");
    EXPECT_FALSE(pane.DecodeButton()->isEnabled());
    EXPECT_FALSE(pane.KeyEdit()->isReadOnly());
    EXPECT_EQ(pane.KeyEdit()->placeholderText(), "Enter key here, for example 0xA8.");

    // Headings cannot be chosen, whatever the way in.
    const int heading = pane.MethodBox()->findText("Shift");
    ASSERT_GE(heading, 0);
    EXPECT_FALSE(pane.MethodBox()->model()->flags(pane.MethodBox()->model()->index(heading, 0)) & Qt::ItemIsEnabled);
    pane.MethodBox()->setCurrentIndex(heading);
    EXPECT_EQ(pane.Operation(), int(DecodeXor));
    EXPECT_FALSE(pane.SetOperation(-1));

    // The first 8 bytes decode from Base64 to "hello", as the check below expects, and "tail" must
    // come through untouched.
    Load("aGVsbG8=tail");
    pane.SetTarget(document.get(), view.get());
    view->SelectRange(0, 8);
    EXPECT_FALSE(pane.DecodeButton()->isEnabled());  // Xor without a key
    pane.KeyEdit()->setText("0x20");
    EXPECT_TRUE(pane.DecodeButton()->isEnabled());
    EXPECT_EQ(pane.DecodeButton()->text(), "Decode");

    // Base64 takes no key, so the key field turns read-only and the button stays on without one.
    ASSERT_TRUE(pane.SetOperation(DecodeBase64));
    EXPECT_TRUE(pane.KeyEdit()->isReadOnly());
    QTest::mouseClick(pane.DecodeButton(), Qt::LeftButton);
    // The 8 selected bytes are replaced by the 5 decoded ones, and exactly those 5 end up
    // selected.
    EXPECT_EQ(Bytes(), QByteArray("hellotail"));
    EXPECT_EQ(view->GetSelectionRange(), std::make_pair(int64_t(0), int64_t(5)));

    // The result is selected: Xor with 0x20 now works on "hello".
    pane.SetOperation(DecodeXor);
    // Xor with 0x20 flips the case bit of each letter. Each decode is one undo step, so two Undo
    // calls bring back the original.
    pane.Decode();
    EXPECT_EQ(Bytes(), QByteArray("HELLOtail"));
    document->Store().Undo();
    EXPECT_EQ(Bytes(), QByteArray("hellotail"));
    document->Store().Undo();
    EXPECT_EQ(Bytes(), QByteArray("aGVsbG8=tail"));

    // An empty selection turns Decode off after RefreshFor, and so does clearing the target.
    view->SelectRange(3, 3);
    pane.RefreshFor(view.get());
    EXPECT_FALSE(pane.DecodeButton()->isEnabled());
    pane.SetTarget(nullptr, nullptr);
    EXPECT_FALSE(pane.DecodeButton()->isEnabled());
}

// The key bytes are shown as the key is typed, and they are the bytes the decode uses.
TEST_F(PaneFixture, DecodePaneShowsTheKeyBytesAsTheKeyIsTyped)
{
    CZqDecodePane pane;
    pane.show();
    Load("aG");
    pane.SetTarget(document.get(), view.get());
    view->SelectRange(0, 2);
    // Before anything is typed, the label says none yet.
    EXPECT_EQ(pane.KeyBytesLabel()->text(), "Key bytes: none yet");
    const struct {
        const char* typed;
        const char* shown;
    } steps[] = {{"5", "Key bytes: 35"}, {"A", "Key bytes: 41 35"}};
    for (const auto& step : steps) {
        QTest::keyClicks(pane.KeyEdit(), step.typed);
        EXPECT_EQ(pane.KeyBytesLabel()->text(), step.shown) << step.typed;
    }
    pane.Decode();
    // 'a' ^ 0x41 = 0x20, 'G' ^ 0x35 = 0x72 ('r'): the bytes shown, in the order shown.
    EXPECT_EQ(Bytes(), QByteArray(" r"));
    // A 0x-prefixed key is read as a number and shown lowest byte first: 0x0102 gives 02 01.
    pane.KeyEdit()->setText("0x0102");
    EXPECT_EQ(pane.KeyBytesLabel()->text(), "Key bytes: 02 01");
    // Bad hex gives "none" with a reason in parentheses; only the prefix is checked.
    pane.KeyEdit()->setText("0xZZ");
    EXPECT_TRUE(pane.KeyBytesLabel()->text().startsWith("Key bytes: none ("));
    pane.SetOperation(DecodeBase64);
    // A key-less method says so instead of listing bytes.
    EXPECT_EQ(pane.KeyBytesLabel()->text(), "This method takes no key.");
}

TEST(CalculatorPane, KeyboardAndMouseGiveTheSameResults)
{
    // The pane gets focus so the keyClicks below reach it.
    CZqCalculatorPane pane;
    pane.show();
    pane.setFocus();
    EXPECT_EQ(pane.DisplayText(), "0");
    // "6+" then Return: the missing second operand is the 6 itself, so the result is 12.
    QTest::keyClicks(&pane, "6+");
    QTest::keyClick(&pane, Qt::Key_Return);
    EXPECT_EQ(pane.DisplayText(), "12");
    QTest::keyClick(&pane, Qt::Key_Escape);
    // Each further = repeats the last operation: 5+3 gives 8, and the next = adds 3 again for 11.
    QTest::keyClicks(&pane, "5+3==");
    EXPECT_EQ(pane.DisplayText(), "11");
    QTest::keyClick(&pane, Qt::Key_Escape);
    QTest::keyClicks(&pane, "123");
    QTest::keyClick(&pane, Qt::Key_Backspace);
    EXPECT_EQ(pane.DisplayText(), "12");

    QTest::keyClick(&pane, Qt::Key_Escape);
    // Digit0 + 8 is the 8 key. The clicked 0 is a real operand, so this divides 8 by zero.
    for (int key : {int(CalcKey::Digit0) + 8, int(CalcKey::Divide), int(CalcKey::Digit0), int(CalcKey::Equals)})
        QTest::mouseClick(pane.Key(key), Qt::LeftButton);
    EXPECT_EQ(pane.DisplayText(), "Division by Zero");  // the 0 clicked is an operand

    // Hex mode: A-F on, the decimal-only keys off, from the mouse and from the keyboard.
    EXPECT_FALSE(pane.Key(CalcKey::HexA)->isEnabled());
    pane.HexModeAction()->trigger();
    EXPECT_TRUE(pane.Key(CalcKey::HexA)->isEnabled());
    EXPECT_FALSE(pane.Key(CalcKey::Sqrt)->isEnabled());
    QTest::keyClick(&pane, Qt::Key_Escape);
    // Letters typed in hex mode show in upper case, and leaving hex mode shows FF as 255.
    QTest::keyClicks(&pane, "ff");
    EXPECT_EQ(pane.DisplayText(), "FF");
    pane.HexModeAction()->trigger();
    EXPECT_EQ(pane.DisplayText(), "255");
    QTest::keyClick(&pane, Qt::Key_Escape);
    // 1 shifted left by 4 is 16. ToggleHex through CalculatorKey shows it as 10, and the second
    // call returns to decimal mode.
    QTest::mouseClick(pane.Key(CalcKey::Digit0 + 1), Qt::LeftButton);
    QTest::mouseClick(pane.Key(CalcKey::ShiftLeft), Qt::LeftButton);
    QTest::mouseClick(pane.Key(CalcKey::Digit0 + 4), Qt::LeftButton);
    QTest::mouseClick(pane.Key(CalcKey::Equals), Qt::LeftButton);
    EXPECT_EQ(pane.DisplayText(), "16");
    pane.CalculatorKey(CalcKey::ToggleHex);
    EXPECT_EQ(pane.DisplayText(), "10");
    pane.CalculatorKey(CalcKey::ToggleHex);
}

TEST(CalculatorPane, CopyAndPasteGoThroughTheClipboard)
{
    CZqCalculatorPane pane;
    pane.show();
    QClipboard* clipboard = QApplication::clipboard();
    // Paste is on only while the clipboard holds a number the current mode accepts.
    clipboard->setText("not a number");
    EXPECT_FALSE(pane.Key(CalcKey::Paste)->isEnabled());
    pane.CalculatorKey(CalcKey::Digit0 + 4);
    pane.CalculatorKey(CalcKey::Digit0 + 2);
    // Copy puts the display, 42, on the clipboard, which makes Paste available at once.
    QTest::mouseClick(pane.Key(CalcKey::Copy), Qt::LeftButton);
    EXPECT_EQ(clipboard->text(), "42");
    EXPECT_TRUE(pane.Key(CalcKey::Paste)->isEnabled());
    pane.CalculatorKey(CalcKey::ClearAll);
    EXPECT_EQ(pane.DisplayText(), "0");
    QTest::mouseClick(pane.Key(CalcKey::Paste), Qt::LeftButton);
    EXPECT_EQ(pane.DisplayText(), "42");
    // "1.2.3" has two points, so decimal mode refuses it, but hex mode takes any text.
    clipboard->setText("1.2.3");
    EXPECT_FALSE(pane.Key(CalcKey::Paste)->isEnabled());
    pane.HexModeAction()->trigger();
    EXPECT_TRUE(pane.Key(CalcKey::Paste)->isEnabled());  // any text in hex mode
}

TEST_F(PaneFixture, BookmarkListScrollsThreeItemsPerWheelMessageWithinItsItems)
{
    CZqBookmarkPane pane;
    // Room for about five 24-pixel rows, so twelve marks overflow and the list scrolls.
    pane.resize(300, 24 * 5 + 40);
    pane.show();
    pane.SetTarget(document.get(), view.get());
    // Twelve one-byte marks at 0, 10, ..., 110.
    for (int i = 0; i < 12; ++i)
        Mark(i * 10, i * 10 + 1);
    QApplication::processEvents();
    QScrollBar* bar = pane.List()->verticalScrollBar();
    // Sends a wheel event straight to the list's viewport; a negative angle delta scrolls down.
    auto wheel = [&](int delta) {
        const QPointF at(10, 10);
        QWheelEvent event(at, pane.List()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pane.List()->viewport(), &event);
    };
    // Each wheel event moves three items whatever its size: -120 and -480 both add 3.
    wheel(-120);
    EXPECT_EQ(bar->value(), 3);
    wheel(-480);  // the distance does not matter
    EXPECT_EQ(bar->value(), 6);
    // Five more steps would pass the end, so the value stops at the maximum, which stays under the
    // item count.
    for (int i = 0; i < 5; ++i)
        wheel(-120);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_LT(bar->maximum(), 12);
    // One step up from the end moves back three items.
    wheel(120);
    EXPECT_EQ(bar->value(), bar->maximum() - 3);
}

TEST_F(PaneFixture, DoubleClickEditsTheBookmarkAndThePaneShowsTheNewName)
{
    CZqBookmarkPane pane;
    pane.resize(300, 200);
    pane.show();
    pane.SetTarget(document.get(), view.get());
    Mark(40, 45);
    QListWidget* list = pane.List();
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // The first click selects the item, so the double click acts on it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);

    // The user types a name and applies it.
    int answered = 0;
    // The double click opens a modal dialog and does not return until it closes. This timer fires
    // inside that modal loop, finds the dialog, sets a name and accepts it, and answered shows it
    // ran once.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CZqBookmarkDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++answered;
        dialog->NameEdit()->setText("PE header");
        dialog->accept();
    });
    answer.start();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // Stopped as soon as the double click returns, so it cannot answer any later dialog.
    answer.stop();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(document->Bookmarks().At(0)->Name, "PE header");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "PE header");
    // After the rename, the row shows the new text and the same bookmark is still selected.
    EXPECT_EQ(pane.SelectedBookmark(), document->Bookmarks().At(0));
}
