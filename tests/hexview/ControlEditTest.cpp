/*
 * Drives a shown byte control with simulated keys, typed text, context menus and editing commands,
 * and checks the store's bytes, the caret, the selection, the clipboard and the undo history.
 * Every test begins with the fixture's Open, which builds a fresh store, document and control, so
 * no state carries from one test to the next. A loop that calls Open again gets a new control on
 * each pass. Keys and text reach the focused control as QTest events, while commands go through
 * ExecuteCommand or straight to the store. SetCaretWidth(true) selects overwrite typing and
 * SetCaretWidth(false) selects insert typing.
 */
#include "tests/hexview/ControlFixture.h"

#include "commands/CommandId.h"

#include <QClipboard>
#include <cstdio>
#include <string>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>

using namespace orbvane;

// An empty subclass whose only job is to give these tests their own suite name.
class ControlEdit : public ControlTest {};

// Each case starts from a 100-byte counting document with the caret at 10 and sends one key. Rows
// are 16 bytes, so Shift+Down gives [10, 26) and End stops at 15, the last byte of row 0. Ctrl+End
// and PageDown both land on the length, 100.
TEST_F(ControlEdit, KeysMoveOrExtendFromTheAnchor)
{
    // Start and End are the expected selection after the key. A backward shift move keeps the
    // anchor byte, so Shift+Left gives [9, 11).
    struct Case {
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        int64_t Start, End;
        // A value of -1 skips the caret check, because with a selection the caret's position is
        // not compared.
        int64_t Caret;  // when nothing is selected
    } cases[] = {
        {Qt::Key_Right, Qt::ShiftModifier, 10, 11, -1},
        {Qt::Key_Left, Qt::ShiftModifier, 9, 11, -1},
        {Qt::Key_Down, Qt::ShiftModifier, 10, 26, -1},
        {Qt::Key_Up, Qt::ShiftModifier, 0, 0, -1},  // raised to 0, then [0, 11) backwards
        {Qt::Key_Right, Qt::NoModifier, 11, 11, 11},
        {Qt::Key_Left, Qt::NoModifier, 9, 9, 9},
        {Qt::Key_Down, Qt::NoModifier, 26, 26, 26},
        {Qt::Key_Up, Qt::NoModifier, 0, 0, 0},
        {Qt::Key_Home, Qt::NoModifier, 0, 0, 0},
        {Qt::Key_End, Qt::NoModifier, 15, 15, 15},
        {Qt::Key_End, Qt::ControlModifier, 100, 100, 100},
        {Qt::Key_PageDown, Qt::NoModifier, 100, 100, 100},  // lowered to the length
    };
    for (const Case& c : cases) {
        Open(Counting(100));
        control->MoveCaret(10, true);
        Key(c.Key, c.Mods);
        SCOPED_TRACE(testing::Message() << "key " << c.Key << " mods " << int(c.Mods));
        // Up from 10 would reach -6, which is raised to 0, and the selection then keeps the anchor
        // byte: [0, 11). The table's entry for this key is therefore bypassed.
        if (c.Key == Qt::Key_Up && c.Mods == Qt::ShiftModifier) {
            EXPECT_EQ(Sel(), std::make_pair(int64_t(0), int64_t(11)));
            continue;
        }
        EXPECT_EQ(Sel(), std::make_pair(c.Start, c.End));
        if (c.Caret >= 0) {
            EXPECT_EQ(control->CaretOffset(), c.Caret);
        }
    }
}

// Each Shift+Right moves the active end: 10 to 11, then 11 to 12. A plain Right then continues
// from that end to 13 and drops the selection.
TEST_F(ControlEdit, RepeatedShiftKeysGrowFromTheActiveEnd)
{
    Open(Counting(100));
    control->MoveCaret(10, true);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Sel(), std::make_pair(int64_t(10), int64_t(12)));
    EXPECT_TRUE(control->GetSelection().Forward);
    Key(Qt::Key_Right);
    EXPECT_EQ(control->CaretOffset(), 13);
    EXPECT_TRUE(control->GetSelection().IsEmpty());
}

// In insert mode the first digit inserts a byte and the second completes it, yet both make a
// single undo step. After the undo and the redo the caret sits at the change (3), not after the
// byte.
TEST_F(ControlEdit, TypingOneByteInTheHexColumnIsOneUndoStepThatLeavesTheCaretThere)
{
    Open({1, 2, 3, 4, 5});
    control->SetCaretWidth(false);  // insert mode
    control->MoveCaret(3, true);
    Type("07");
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{1, 2, 3, 0x07, 4, 5}));
    EXPECT_EQ(control->CaretOffset(), 4);
    control->ExecuteCommand(CommandId::Undo);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5})) << "one undo takes the whole byte back";
    EXPECT_FALSE(store->CanUndo());
    EXPECT_EQ(control->CaretOffset(), 3) << "at the change, not at the end";
    control->ExecuteCommand(CommandId::Redo);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{1, 2, 3, 0x07, 4, 5}));
    EXPECT_EQ(control->CaretOffset(), 3);

    // Overwrite mode, a typed byte replacing a selection, and a lone high nibble.
    control->SetCaretWidth(true);
    // With [1, 3) selected, even overwrite typing replaces the two bytes with one, so the length
    // falls from 6 to 5.
    control->SetSelection(1, 3, false);
    Type("ab");
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{1, 0xAB, 0x07, 4, 5}));
    // Byte 4 holds 0x05; a lone 'c' sets its high nibble to get 0xC5, and the low nibble is kept.
    control->MoveCaret(4, true);
    Type("c");
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{1, 0xAB, 0x07, 4, 0xC5}));
    control->ExecuteCommand(CommandId::Undo);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{1, 0xAB, 0x07, 4, 5}));
    // The second undo reverts the selection replacement, and the caret goes to its start, 1.
    control->ExecuteCommand(CommandId::Undo);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{1, 2, 3, 0x07, 4, 5}));
    EXPECT_EQ(control->CaretOffset(), 1);
}

// After "ab" the caret is on byte 1, so Tab moves to the character column on that byte, and "Z~"
// overwrites bytes 1 and 2.
TEST_F(ControlEdit, OverwriteTypingInBothColumnsAndAtTheEnd)
{
    Open({0x11, 0x22, 0x33});
    control->SetCaretWidth(true);
    Type("ab");  // hex column: both nibbles of byte 0
    Type("g");   // not a hex digit: ignored in the hex column
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{0xAB, 0x22, 0x33}));
    Key(Qt::Key_Tab);
    Type("Z~");
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{0xAB, 'Z', '~'}));
    Type("!");  // overwriting at the end appends
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{0xAB, 'Z', '~', '!'}));
    EXPECT_EQ(control->CaretOffset(), 4);
    // The steps are counted through the store itself: "ab", 'Z', '~' and '!' make 4.
    int steps = 0;
    while (store->CanUndo()) {
        store->Undo();
        ++steps;
    }
    EXPECT_EQ(steps, 4);  // one per typed byte: "ab" is one
}

// In the character column, the selection [1, 4) of 'b', 'c', 'd' becomes one 'X', and the caret
// ends at 2, just after it.
TEST_F(ControlEdit, TypingReplacesTheSelectionAtItsStart)
{
    Open({'a', 'b', 'c', 'd', 'e', 'f'});
    Key(Qt::Key_Tab);
    control->SetSelection(1, 4, false);  // caret at the end side
    Type("X");  // overwrite mode, yet the byte after the selection survives
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{'a', 'X', 'e', 'f'}));
    EXPECT_EQ(control->CaretOffset(), 2);
    store->Undo();
    // The second Tab toggles back to the hex column, so "5" inserts a new byte with high nibble 5:
    // 0x50.
    control->SetCaretWidth(false);
    Key(Qt::Key_Tab);
    control->SetSelection(1, 4, false);
    Type("5");  // hex column: the high nibble of a new byte
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{'a', 0x50, 'e', 'f'}));
    store->Undo();
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
}

// Counting(12) holds bytes 0 to 11. Overwrite Delete zeros [4, 8) and leaves the caret at 8.
// Insert Delete removes the range and leaves the caret at 4.
TEST_F(ControlEdit, BackspaceAndDelete)
{
    Open(Counting(12));
    control->SetCaretWidth(true);
    control->SetSelection(4, 8, false);
    Key(Qt::Key_Delete);  // overwrite mode: zeros, same length
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{0, 1, 2, 3, 0, 0, 0, 0, 8, 9, 10, 11}));
    EXPECT_EQ(control->CaretOffset(), 8);
    store->Undo();
    EXPECT_EQ(store->Bytes(), Counting(12));

    control->SetCaretWidth(false);
    control->SetSelection(4, 8, false);
    Key(Qt::Key_Delete);  // insert mode: removed
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{0, 1, 2, 3, 8, 9, 10, 11}));
    EXPECT_EQ(control->CaretOffset(), 4);

    control->MoveCaret(0, true);
    // Backspace at offset 0 has no byte before it, so the length stays 8.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(store->Bytes().size(), 8u);
    Key(Qt::Key_Delete);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{1, 2, 3, 8, 9, 10, 11}));
    control->MoveCaret(3, true);
    // With the caret at 3, Backspace removes byte 2 (value 3), and the caret steps back to 2.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{1, 2, 8, 9, 10, 11}));
    EXPECT_EQ(control->CaretOffset(), 2);
}

// Offset 21 is column 21 % 16 = 5. The character column counts one per byte (5), and the hex
// column counts per nibble, landing on the high nibble (10).
TEST_F(ControlEdit, TabEmptiesTheSelectionAndSwitchesColumnOnTheSameByte)
{
    Open(Counting(40));
    control->MoveCaret(21, true);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(control->GetSelection().IsEmpty());
    EXPECT_EQ(control->Caret().Area, AreaChars);
    EXPECT_EQ(control->Caret().Column, 5);
    EXPECT_EQ(control->CaretOffset(), 21);
    Key(Qt::Key_Tab);
    EXPECT_EQ(control->Caret().Area, AreaHex);
    EXPECT_EQ(control->Caret().Column, 10);
    EXPECT_TRUE(control->hasFocus());
}

// The hex column copies upper-case digits with one blank between bytes, while the character column
// copies raw bytes. The expected raw text holds a 0x00, so it is built with an explicit length of
// 3 rather than from a null-terminated string.
TEST_F(ControlEdit, CopyFollowsTheCaretsColumn)
{
    Open({0x4D, 0x5A, 0x90, 0x00, 0x41});
    QClipboard* clipboard = QApplication::clipboard();
    control->SetSelection(0, 3, false);
    control->ExecuteCommand(CommandId::Copy);
    EXPECT_EQ(clipboard->mimeData()->data("text/plain"), QByteArray("4D 5A 90"));
    Key(Qt::Key_Tab);
    control->SetSelection(2, 5, false);
    control->ExecuteCommand(CommandId::Copy);
    EXPECT_EQ(clipboard->mimeData()->data("text/plain"), QByteArray("\x90\x00\x41", 3));
}

TEST_F(ControlEdit, CopyOfALargeEditedRangeReadsWindowsAndGathersNothing)
{
    // 3 MiB with an insertion: the selection crosses the copy's 1 MiB windows and the runs.
    std::vector<uint8_t> bytes(size_t(3) << 20);
    // i * 13 repeats every 256 bytes, and the added i >> 16 shifts it every 64 KiB, so a copy that
    // reads from a wrong window shows a mismatch.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + (i >> 16));
    Open(bytes);
    const uint8_t inserted[] = {0xAB, 0xCD};
    // The store and the mirror vector get the same two bytes at 1 MiB, so the expected text can be
    // built from the vector.
    store->InsertBytes(1 << 20, inserted, 2);
    bytes.insert(bytes.begin() + (1 << 20), inserted, inserted + 2);
    // The run count is recorded here so that the final check can show that copying did not merge
    // the runs.
    const size_t runs = store->RunCount();
    ASSERT_GT(runs, 1u);
    // Trimming 1000 bytes from each end makes the selection start and stop inside windows rather
    // than on their edges.
    const int64_t start = 1000, end = int64_t(bytes.size()) - 1000;
    control->SetSelection(start, end, false);
    control->ExecuteCommand(CommandId::Copy);
    // By the rule: two upper-case digits per byte, one blank between bytes.
    std::string hex;
    // " %02X" writes three characters plus the terminator, which needs exactly 4 bytes.
    char digits[4];
    for (int64_t i = start; i < end; ++i) {
        std::snprintf(digits, sizeof digits, i > start ? " %02X" : "%02X", bytes[size_t(i)]);
        hex += digits;
    }
    const QByteArray copied = QApplication::clipboard()->mimeData()->data("text/plain");
    // The sizes are compared first, and the text is compared with EXPECT_TRUE, so a failure does
    // not print two multi-megabyte strings.
    EXPECT_EQ(copied.size(), qsizetype(hex.size()));
    EXPECT_TRUE(copied.toStdString() == hex);
    Key(Qt::Key_Tab);
    control->SetSelection(start, end, false);
    control->ExecuteCommand(CommandId::Copy);
    const QByteArray text = QApplication::clipboard()->mimeData()->data("text/plain");
    EXPECT_TRUE(text == QByteArray(reinterpret_cast<const char*>(bytes.data() + start), qsizetype(end - start)));
    EXPECT_EQ(store->RunCount(), runs) << "the document was gathered into one copy";
}

// Building the context menu at a character cell makes only the next copy use the character column.
// The copy after that returns to the caret's hex column.
TEST_F(ControlEdit, RightClickColumnDecidesTheNextCopyOnly)
{
    Open({0x4D, 0x5A, 0x90});
    control->SetSelection(0, 2, false);  // caret in the hex column
    control->BuildContextMenu(CharPoint(1));
    control->Copy();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("text/plain"), QByteArray("MZ"));
    control->Copy();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("text/plain"), QByteArray("4D 5A"));
}

// Cut removes [1, 3) and puts "bc" on the clipboard. Paste then replaces [2, 3), the 'e', with
// "bc" and leaves the caret after it at 4. Erase removes [0, 2) as one undoable step.
TEST_F(ControlEdit, CutPasteEraseGoThroughTheStore)
{
    Open({'a', 'b', 'c', 'd', 'e'});
    control->SetSelection(1, 3, false);
    control->ExecuteCommand(CommandId::Cut);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{'a', 'd', 'e'}));
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("text/plain"), QByteArray("bc"));
    EXPECT_EQ(control->CaretOffset(), 1);
    control->SetSelection(2, 3, false);
    control->ExecuteCommand(CommandId::Paste);  // "4D" stays text: it is not parsed as hex
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{'a', 'd', 'b', 'c'}));
    EXPECT_EQ(control->CaretOffset(), 4);
    control->SetSelection(0, 2, false);
    control->ExecuteCommand(CommandId::Erase);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{'b', 'c'}));
    control->ExecuteCommand(CommandId::Undo);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{'a', 'd', 'b', 'c'}));
    control->ExecuteCommand(CommandId::Redo);
    EXPECT_EQ(store->Bytes(), (std::vector<uint8_t>{'b', 'c'}));
}

// Copy is disabled with nothing selected, and Undo with no history. Once Ctrl+A selects [0, 30),
// Select All is disabled and Copy is enabled.
TEST_F(ControlEdit, SelectAllAndCommandEnabling)
{
    Open(Counting(30));
    EXPECT_FALSE(control->IsCommandEnabled(CommandId::Copy));
    EXPECT_FALSE(control->IsCommandEnabled(CommandId::Undo));
    EXPECT_TRUE(control->IsCommandEnabled(CommandId::SelectAll));
    QSignalSpy changed(control.get(), &CZqByteControl::SelectionChanged);
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Sel(), std::make_pair(int64_t(0), int64_t(30)));
    EXPECT_FALSE(control->IsCommandEnabled(CommandId::SelectAll));
    EXPECT_TRUE(control->IsCommandEnabled(CommandId::Copy));
    EXPECT_GE(changed.count(), 1);
}

// A bookmark covering [32, 36) is added. The menu built at offset 3 lies outside it, while the one
// built at offset 33 lies inside it.
TEST_F(ControlEdit, ContextMenuGroupsAndBookmarkItem)
{
    Open(Counting(64));
    auto mark = std::make_unique<CZqBookmark>();
    mark->Offset = 32;
    mark->Length = 4;
    document->Bookmarks().Insert(std::move(mark));

    // Each separator is reduced to "-", so that the menu's order can be compared as one list.
    auto captions = [](QMenu& menu) {
        QStringList out;
        for (QAction* a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    auto menu = control->BuildContextMenu(HexPoint(3));
    EXPECT_EQ(captions(*menu), (QStringList{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Erase", "-", "Select All",
                                            "View as Text", "-", "Set Bookmark", "Scan with YARA Rules...", "-", "Decode",
                                            "-", "Plugins"}));
    EXPECT_FALSE(menu->actions()[14]->isEnabled());  // Decode: nothing selected
    EXPECT_FALSE(menu->actions()[16]->isEnabled());  // Plugins: none loaded

    QSignalSpy bookmarks(document.get(), &CZqDocument::BookmarksChanged);
    auto over = control->BuildContextMenu(HexPoint(33));
    // Over a bookmark, entry 11 reads "Delete Bookmark" where "Set Bookmark" appears elsewhere.
    // Triggering it empties the list and emits BookmarksChanged once.
    QAction* del = over->actions()[11];
    EXPECT_EQ(del->text(), "Delete Bookmark");
    del->trigger();
    EXPECT_TRUE(document->Bookmarks().IsEmpty());
    EXPECT_EQ(bookmarks.count(), 1);
}
