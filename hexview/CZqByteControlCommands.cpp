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

#include <cstring>
#include <mutex>
#include <vector>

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
    UndoOrRedo(true);
}

void CZqByteControl::Redo()
{
    UndoOrRedo(false);
}

void CZqByteControl::UndoOrRedo(bool undo)
{
    store_.SetCurrentPosition(Offset(std::min(caret_.Offset(), Length())));
    // The caret goes where the bytes changed, whatever the store reports as its position.
    trackingChanges_ = true;
    firstChange_ = -1;
    if (undo ? store_.CanUndo() : store_.CanRedo()) {
        if (undo)
            store_.Undo();
        else
            store_.Redo();
    }
    trackingChanges_ = false;
    RecomputeRows();
    caret_.Area = AreaHex;
    const int64_t at = firstChange_ >= 0 ? firstChange_ : caret_.Offset();
    MoveCaret(std::clamp<int64_t>(at, 0, Length()), true);
    emit SelectionChanged(0);
}

void CZqByteControl::PutBytesOnClipboard(int64_t start, int64_t end, int area)
{
    // The clipboard's text is the only copy made: the bytes are read window by window into it
    // (a gathered copy of the whole document would stay until the file is reloaded).
    constexpr int64_t kWindow = int64_t(1) << 20;
    QByteArray text;
    {
        // A script thread editing under the lock cannot change the bytes while they are read.
        std::lock_guard<DocumentLock> guard(store_.Lock());
        end = std::min<int64_t>(end, store_.GetLength());
        if (start < 0 || end <= start)
            return;
        const int64_t count = end - start;
        if (area == AreaHex) {
            text.reserve(qsizetype(count * 3 - 1));  // exactly: resize alone adds room to grow
            text.resize(qsizetype(count * 3 - 1));
            std::vector<uint8_t> window(size_t(std::min(count, kWindow)));
            char* out = text.data();
            for (int64_t at = start; at < end; at += kWindow) {
                const int64_t n = std::min(kWindow, end - at);
                store_.GetBytes(Offset(at), Offset(at + n), window.data());
                const QByteArray hex = HexText(window.data(), n);
                if (at > start)
                    *out++ = ' ';
                std::memcpy(out, hex.constData(), size_t(hex.size()));
                out += hex.size();
            }
        } else {
            text.reserve(qsizetype(count));
            text.resize(qsizetype(count));
            store_.GetBytes(Offset(start), Offset(end), reinterpret_cast<uint8_t*>(text.data()));
        }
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
    document_.BookmarksEdited();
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
