// Keyboard navigation, Backspace/Delete, Tab and typing of the hex control.
#include "hexview/CZqByteControl.h"

#include "commands/CommandId.h"
#include "document/HexDigits.h"

#include <QKeyEvent>

namespace orbvane {

namespace {
struct ShortcutCommand {
    QKeySequence::StandardKey Key;
    CommandId Command;
};
const ShortcutCommand Shortcuts[] = {
    {QKeySequence::Copy, CommandId::Copy},   {QKeySequence::Cut, CommandId::Cut},   {QKeySequence::Paste, CommandId::Paste},
    {QKeySequence::Undo, CommandId::Undo},   {QKeySequence::Redo, CommandId::Redo}, {QKeySequence::SelectAll, CommandId::SelectAll},
};
}

bool CZqByteControl::focusNextPrevChild(bool)
{
    return false;  // Tab switches columns instead of moving the focus
}

void CZqByteControl::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Y redoes as on the program's home platform, besides the desktop's own redo key.
    const bool ctrlY = event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier;
    if (ctrlY) {
        if (IsCommandEnabled(CommandId::Redo))
            ExecuteCommand(CommandId::Redo);
        return;
    }
    for (const ShortcutCommand& s : Shortcuts) {
        if (event->matches(s.Key)) {
            if (IsCommandEnabled(s.Command))
                ExecuteCommand(s.Command);
            return;
        }
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        NavigateKey(event->key(), shift, ctrl);
        return;
    case Qt::Key_Backspace:
        EraseKey(true);
        return;
    case Qt::Key_Delete:
        EraseKey(false);
        return;
    case Qt::Key_Tab: case Qt::Key_Backtab:
        SwitchColumn();
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (!ctrl && !(event->modifiers() & Qt::AltModifier) && text.size() == 1) {
        const ushort u = text.at(0).unicode();
        if (u >= 0x20 && u <= 0x7E) {
            TypeCharacter(char(u));
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CZqByteControl::NavigateKey(int key, bool shift, bool ctrl)
{
    const int64_t length = Length();
    int64_t b = selection_.IsEmpty() ? caret_.Offset() : selection_.ActiveEnd();
    const int64_t anchorRow = selection_.Anchor / 16 * 16;
    switch (key) {
    case Qt::Key_Left: b -= 1; break;
    case Qt::Key_Right: b += 1; break;
    case Qt::Key_Up: b -= 16; break;
    case Qt::Key_Down: b += 16; break;
    case Qt::Key_PageUp: b -= 16 * int64_t(visibleRows_); break;
    case Qt::Key_PageDown: b += 16 * int64_t(visibleRows_); break;
    case Qt::Key_Home: b = ctrl ? 0 : anchorRow; break;
    case Qt::Key_End: b = ctrl ? length : anchorRow + 15; break;
    }
    b = std::max<int64_t>(b, 0);
    if (shift) {
        const bool beforeAnchor = b < selection_.Anchor;
        selection_.ExtendTo(b, length);
        ScrollRowIntoView(beforeAnchor ? selection_.Start / 16 : std::max<int64_t>(selection_.End - 1, 0) / 16);
        caretShown_ = selection_.IsEmpty();
        RebuildOutlines();
        UpdateCaret();
    } else {
        MoveCaret(std::min(b, length), true);
    }
    emit SelectionChanged(0);
}

void CZqByteControl::EraseKey(bool backspace)
{
    const int64_t length = Length();
    if (!selection_.IsEmpty()) {
        const int64_t start = selection_.Start, end = selection_.End;
        if (overwrite_) {
            // Zero the bytes in place; the caret stays at the former active end.
            const int64_t activeEnd = selection_.ActiveEnd();
            // One replacement rather than a change per byte: a large selection stays one
            // small undo step on any store.
            const std::vector<uint8_t> zeros(size_t(end - start), 0);
            store_.ReplaceRange(start, end - start, zeros.data(), end - start);
            FinishEdit(std::min(activeEnd, Length()));
        } else {
            // The bytes after the removed range move up, so the caret stays where they were.
            store_.DeleteRange(Offset(start), Offset(end - start));
            FinishEdit(start);
        }
        return;
    }
    const int64_t caret = caret_.Offset();
    if (backspace) {
        if (caret == 0 || caret > length)
            return;
        store_.DeleteRange(Offset(caret - 1), 1);
        FinishEdit(caret - 1);
    } else {
        if (caret >= length)
            return;
        store_.DeleteRange(Offset(caret), 1);
        FinishEdit(caret);
    }
}

void CZqByteControl::SwitchColumn()
{
    const int64_t offset = caret_.Offset();
    CaretHit hit = caret_;
    if (caret_.Area == AreaHex) {
        hit.Area = AreaChars;
        hit.Column = caret_.Column / 2;
    } else {
        hit.Area = AreaHex;
        hit.Column = caret_.Column * 2;
    }
    selection_.Collapse(offset);
    PlaceCaret(hit);
    ScrollCaretIntoView();
    caretShown_ = true;
    UpdateCaret();
    emit SelectionChanged(0);
}

void CZqByteControl::TypeCharacter(char c)
{
    if (!caret_.InData())
        return;
    const int digit = HexDigitValue(c);
    if (caret_.Area == AreaHex && digit < 0)
        return;  // only hex digits type into the hex column

    // The low nibble of the byte whose high nibble was just typed: that step is taken back
    // and the whole byte written as one.
    const bool lowAfterHigh = caret_.Area == AreaHex && caret_.Column % 2 == 1 && selection_.IsEmpty() &&
                              typedHigh_.offset == caret_.Offset() && typedHigh_.changeCount == changeCount_ &&
                              store_.CanUndo();
    if (lowAfterHigh) {
        const uint8_t high = store_.GetByteAt(Offset(typedHigh_.offset)) & 0xF0;
        const TypedHighNibble typed = typedHigh_;
        typedHigh_ = {};
        store_.Undo();
        store_.BeginUndoGroup();
        if (typed.deletedLength > 0)
            store_.DeleteRange(Offset(typed.deletedStart), Offset(typed.deletedLength));
        const uint8_t value = uint8_t(high | digit);
        if (typed.inserted)
            store_.InsertBytes(Offset(typed.offset), &value, 1);
        else
            store_.OverwriteByte(Offset(typed.offset), value);
        store_.EndUndoGroup();
        CaretHit at = caret_;
        at.Column += 1;
        if (at.Column >= 32) {
            at.Column = 0;
            at.Row += 1;
        }
        // The caret went on to the next byte; the selection (which the status bar and the
        // panes read) goes with it.
        selection_.Collapse(at.Offset());
        caret_ = at;
        RecomputeRows();
        ScrollCaretIntoView();
        caretShown_ = true;
        UpdateCaret();
        emit SelectionChanged(0);
        return;
    }
    typedHigh_ = {};

    store_.BeginUndoGroup();
    CaretHit at = caret_;
    const int64_t deletedStart = selection_.Start;
    const int64_t deletedLength = selection_.IsEmpty() ? 0 : selection_.End - selection_.Start;
    // A typed byte replaces a selection at its start, so it is inserted there in either mode
    // rather than overwriting the first byte after the selection.
    const bool insert = !overwrite_ || !selection_.IsEmpty();
    if (!selection_.IsEmpty()) {
        const int64_t start = selection_.Start;
        store_.DeleteRange(Offset(start), Offset(selection_.End - start));
        at.Row = start / 16;
        at.Column = int32_t(start % 16) * (at.Area == AreaHex ? 2 : 1);
    }
    const int64_t e = at.Offset();
    const bool atEnd = e >= Length();
    if (at.Area == AreaHex) {
        const uint8_t old = store_.GetByteAt(Offset(e));
        const bool low = at.Column % 2 == 1;
        const uint8_t value = low ? uint8_t((old & 0xF0) | digit) : uint8_t((digit << 4) | (old & 0x0F));
        const bool inserting = atEnd || (!low && insert);
        if (inserting) {
            const uint8_t inserted = low ? value : uint8_t(digit << 4);
            store_.InsertBytes(Offset(e), &inserted, 1);
        } else {
            store_.OverwriteByte(Offset(e), value);
        }
        if (!low)
            typedHigh_ = {e, deletedStart, deletedLength, inserting, 0};
        at.Column += 1;
    } else {
        const uint8_t value = uint8_t(c);
        if (atEnd || insert)
            store_.InsertBytes(Offset(e), &value, 1);
        else
            store_.OverwriteByte(Offset(e), value);
        at.Column += 1;
    }
    const int perRow = at.Area == AreaHex ? 32 : 16;
    if (at.Column >= perRow) {
        at.Column = 0;
        at.Row += 1;
    }
    store_.EndUndoGroup();
    if (typedHigh_.offset >= 0)
        typedHigh_.changeCount = changeCount_;

    selection_.Collapse(at.Offset());
    caret_ = at;
    RecomputeRows();
    ScrollCaretIntoView();
    caretShown_ = true;
    UpdateCaret();
    emit SelectionChanged(0);
}

void CZqByteControl::FinishEdit(int64_t caretOffset)
{
    RecomputeRows();
    MoveCaret(std::min(caretOffset, Length()), true);
    emit SelectionChanged(0);
}

}  // namespace orbvane
