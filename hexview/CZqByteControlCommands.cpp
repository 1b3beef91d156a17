// Undo, redo, clipboard, bookmarks under the click and the context menu of the hex control.
#include "hexview/CZqByteControl.h"

#include "commands/CommandId.h"
#include "commands/CommandTable.h"
#include "decode/DecodeMenu.h"
#include "hexview/HexClipboardText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>

namespace orbvane {

namespace {
const char PlainText[] = "text/plain";

// The clipboard's text as bytes: raw 8-bit text when offered, else the text in UTF-8.
QByteArray ClipboardBytes()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return {};
    if (mime->hasFormat(PlainText))
        return mime->data(PlainText);
    return mime->hasText() ? mime->text().toUtf8() : QByteArray();
}
}

bool CZqByteControl::IsCommandEnabled(CommandId command) const
{
    const int64_t length = Length();
    switch (command) {
    case CommandId::Undo: return store_.CanUndo();
    case CommandId::Redo: return store_.CanRedo();
    case CommandId::Cut: case CommandId::Copy: case CommandId::Erase: return !selection_.IsEmpty();
    case CommandId::Paste: {
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        return hasFocus() && mime && (mime->hasText() || mime->hasFormat(PlainText));
    }
    case CommandId::SelectAll: return length > 0 && !(selection_.Start == 0 && selection_.End == length);
    case CommandId::DeleteBookmark: return contextBookmark_ != nullptr;
    default: return true;
    }
}

void CZqByteControl::ExecuteCommand(CommandId command)
{
    switch (command) {
    case CommandId::Undo: Undo(); break;
    case CommandId::Redo: Redo(); break;
    case CommandId::Cut: Cut(); break;
    case CommandId::Copy: Copy(); break;
    case CommandId::Paste: Paste(); break;
    case CommandId::Erase: Erase(); break;
    case CommandId::SelectAll: SelectAll(); break;
    case CommandId::DeleteBookmark: DeleteBookmarkUnderClick(); break;
    case CommandId::ViewAsText: emit ViewAsTextRequested(); break;
    default: emit CommandForwarded(command); break;
    }
}

void CZqByteControl::Undo()
{
    store_.SetCurrentPosition(Offset(std::min(caret_.Offset(), Length())));
    if (store_.CanUndo())
        store_.Undo();
    RecomputeRows();
    caret_.Area = AreaHex;
    MoveCaret(std::clamp<int64_t>(store_.CurrentPosition(), 0, Length()), true);
    emit SelectionChanged(0);
}

void CZqByteControl::Redo()
{
    store_.SetCurrentPosition(Offset(std::min(caret_.Offset(), Length())));
    if (store_.CanRedo())
        store_.Redo();
    RecomputeRows();
    caret_.Area = AreaHex;
    MoveCaret(std::clamp<int64_t>(store_.CurrentPosition(), 0, Length()), true);
    emit SelectionChanged(0);
}

void CZqByteControl::PutBytesOnClipboard(int64_t start, int64_t end, int area)
{
    QByteArray text;
    {
        // A script thread editing under the lock cannot move the buffer while it is read.
        LockedBuffer buffer(store_);
        end = std::min<int64_t>(end, buffer.size());
        if (!buffer.data() || end <= start)
            return;
        const uint8_t* bytes = buffer.data() + start;
        text = area == AreaHex ? HexText(bytes, end - start)
                               : QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(end - start));
    }
    auto* mime = new QMimeData;
    mime->setData(PlainText, text);
    QApplication::clipboard()->setMimeData(mime);
}

void CZqByteControl::Copy()
{
    // The column of the last right click counts once; otherwise the caret's column.
    const int area = copyArea_ != AreaNone ? copyArea_ : caret_.Area;
    copyArea_ = AreaNone;
    if (selection_.IsEmpty())
        return;
    PutBytesOnClipboard(selection_.Start, selection_.End, area);
}

void CZqByteControl::Cut()
{
    if (selection_.IsEmpty())
        return;
    const int64_t start = selection_.Start;
    PutBytesOnClipboard(start, selection_.End, AreaChars);
    store_.DeleteRange(Offset(start), Offset(selection_.End - start));
    FinishEdit(start);
}

void CZqByteControl::Paste()
{
    const QByteArray bytes = ClipboardBytes();
    const int64_t start = selection_.IsEmpty() ? std::min(caret_.Offset(), Length()) : selection_.Start;
    const int64_t count = selection_.IsEmpty() ? 0 : selection_.End - selection_.Start;
    if (bytes.isEmpty() && count == 0)
        return;
    store_.ReplaceRange(Offset(start), Offset(count), reinterpret_cast<const uint8_t*>(bytes.constData()),
                        Offset(bytes.size()));
    FinishEdit(start + bytes.size());
}

void CZqByteControl::Erase()
{
    const int64_t start = selection_.IsEmpty() ? caret_.Offset() : selection_.Start;
    const int64_t count = selection_.IsEmpty() ? 1 : selection_.End - selection_.Start;
    if (start >= Length())
        return;
    store_.DeleteRange(Offset(start), Offset(std::min(count, Length() - start)));
    FinishEdit(start);
}

void CZqByteControl::DeleteBookmarkUnderClick()
{
    if (!contextBookmark_)
        return;
    bookmarks_.Remove(contextBookmark_);
    contextBookmark_ = nullptr;
    document_.NotifyBookmarksChanged();
}

std::unique_ptr<QMenu> CZqByteControl::BuildContextMenu(const QPoint& viewportPos)
{
    const QPoint p = ContentPoint(viewportPos);
    contextHit_ = layout_.HitTest(p.x(), p.y(), topRow_);
    contextBookmark_ = contextHit_.InData() ? bookmarks_.FindBookmarkAt(contextHit_.Offset()) : nullptr;
    if (contextHit_.InData())
        copyArea_ = contextHit_.Area;

    auto menu = std::make_unique<QMenu>(this);
    auto add = [&](QMenu* into, CommandId command, const QString& caption) {
        QAction* action = into->addAction(caption);
        action->setEnabled(IsCommandEnabled(command));
        connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
        return action;
    };
    // The entries carry the captions of the command table, like the ribbon's.
    const CommandId bookmarkEntry = contextBookmark_ ? CommandId::DeleteBookmark : CommandId::SetBookmark;
    const CommandId entries[] = {CommandId::Undo,      CommandId::Redo,       CommandId(0),  CommandId::Cut,
                                 CommandId::Copy,      CommandId::Paste,      CommandId::Erase, CommandId(0),
                                 CommandId::SelectAll, CommandId::ViewAsText, CommandId(0),  bookmarkEntry,
                                 CommandId::ScanWithYara, CommandId(0)};
    for (CommandId entry : entries) {
        if (entry == CommandId(0))
            menu->addSeparator();
        else
            add(menu.get(), entry, CommandCaption(entry));
    }
    QMenu* decode = menu->addMenu(tr("Decode"));
    // The view runs these on its selection; there must be at least one byte to decode.
    for (const DecodeMenuCommand& item : DecodeMenuCommands())
        add(decode, static_cast<CommandId>(item.commandId), tr(item.menuText));
    decode->setEnabled(!selection_.IsEmpty());
    menu->addSeparator();
    QMenu* plugins = menu->addMenu(tr("Plugins"));
    if (pluginMenuFiller_)
        pluginMenuFiller_(*plugins);
    else
        plugins->setEnabled(false);
    return menu;
}

void CZqByteControl::contextMenuEvent(QContextMenuEvent* event)
{
    if (dragging_ || !viewport()->rect().contains(viewport()->mapFromGlobal(event->globalPos())))
        return;
    std::unique_ptr<QMenu> menu = BuildContextMenu(viewport()->mapFromGlobal(event->globalPos()));
    menu->exec(event->globalPos());
}

}  // namespace orbvane
